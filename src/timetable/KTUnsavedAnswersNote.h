#pragma once

#include <QList>
#include <QString>

// The answers a quit left unsaved (the client ended with them still on their way, or their
// save failed as it ended), and those of a student signed out whose save failed once another
// student had signed in, kept in a small file of the client's data folder until their student
// next signs in, who is then told once. Another student signing in on the same computer is
// told nothing of them.
namespace KTUnsavedAnswersNote {

struct Homework {
    qint64 workId = 0;
    QString title;
    QList<qint64> questions; // numbers, ascending

    bool operator==(const Homework &other) const = default;
};

// The file, in the client's data folder.
QString path();

// What is noted for `userId`.
QList<Homework> read(qint64 userId);
// Replaces what is noted for `userId` (nothing: removes it), keeping the other students'.
// False when the file could not be written.
bool write(qint64 userId, const QList<Homework> &homework);
// `a` with `b` added: questions of one homework together, each once and in order.
QList<Homework> merged(const QList<Homework> &a, const QList<Homework> &b);

// Each homework's title and its question numbers, as the messages name them.
QString describe(const QList<Homework> &homework);
// The message naming them, in the words the homework uses when it is left.
QString message(const QList<Homework> &homework);
// Tells the signed-in student what is noted for them, over the current window, and forgets it.
void tellSignedInStudent();

} // namespace KTUnsavedAnswersNote
