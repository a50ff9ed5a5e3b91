/*
 * Keeps each student's unsaved homework questions in one JSON file under a "students" array keyed
 * by user id. read() and write() both go through readStudents(). write() rewrites the whole file
 * but keeps the other students' entries. fromJson() and toJson() clean and limit the records on
 * the way in and out. tellSignedInStudent() reads the signed-in student's note, clears it and
 * shows it in an alert.
 */
#include "KTUnsavedAnswersNote.h"

#include "shell/KTAlertViewController.h"
#include "shell/KTBundle.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTUserModel.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Bounds that keep the file small whatever happens.
constexpr int kMaxStudents = 20;
constexpr int kMaxHomework = 20;
constexpr int kMaxQuestions = 200;

const QString kStudents = QStringLiteral("students");
const QString kUserId = QStringLiteral("userId");
const QString kHomework = QStringLiteral("homework");
const QString kWorkId = QStringLiteral("workId");
const QString kTitle = QStringLiteral("title");
const QString kQuestions = QStringLiteral("questions");

QJsonArray readStudents()
{
    QFile file(KTUnsavedAnswersNote::path());
    // A missing or unreadable file counts as no students.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Our own file, but read as carefully as any: a torn or edited one tells nothing.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(256 * 1024));
    // JSON that is cut off or broken gives an empty object, and so an empty list.
    return doc.object().value(kStudents).toArray();
}

QList<KTUnsavedAnswersNote::Homework> fromJson(const QJsonArray &list)
{
    QList<KTUnsavedAnswersNote::Homework> out;
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        KTUnsavedAnswersNote::Homework h;
        h.workId = o.value(kWorkId).toInteger();
        h.title = o.value(kTitle).toString();
        // Non-positive and repeated numbers are dropped: [5, 3, 5, -1] becomes [3, 5] after the
        // sort.
        for (const QJsonValue &q : o.value(kQuestions).toArray())
            if (const qint64 n = q.toInteger(); n > 0 && !h.questions.contains(n))
                h.questions << n;
        std::sort(h.questions.begin(), h.questions.end());
        // A homework with no work id, or with no usable question, is left out.
        if (h.workId != 0 && !h.questions.isEmpty())
            out << h;
    }
    return out;
}

QJsonArray toJson(const QList<KTUnsavedAnswersNote::Homework> &homework)
{
    QJsonArray list;
    // At most 20 homework, 200 questions each and 200 title characters are written; anything
    // beyond that is dropped without notice.
    for (const KTUnsavedAnswersNote::Homework &h : homework.mid(0, kMaxHomework)) {
        QJsonArray questions;
        for (qint64 n : h.questions.mid(0, kMaxQuestions))
            questions.append(n);
        list.append(QJsonObject{{kWorkId, h.workId}, {kTitle, h.title.left(200)}, {kQuestions, questions}});
    }
    return list;
}

QString numbers(const QList<qint64> &serials)
{
    QStringList out;
    for (qint64 n : serials)
        out << QString::number(n);
    return out.join(QStringLiteral(", "));
}

} // namespace

namespace KTUnsavedAnswersNote {

QString path()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/unsaved-answers.json");
}

QList<Homework> read(qint64 userId)
{
    // The first entry with this id is the one used.
    for (const QJsonValue &v : readStudents())
        if (v.toObject().value(kUserId).toInteger() == userId)
            return fromJson(v.toObject().value(kHomework).toArray());
    return {};
}

bool write(qint64 userId, const QList<Homework> &homework)
{
    QJsonArray students;
    for (const QJsonValue &v : readStudents())
        if (v.toObject().value(kUserId).toInteger() != userId)
            students.append(v);
    // The user's new entry goes last, after every other student's entry, so the trim below drops
    // entries from the front first. With 21 entries, the first one goes.
    if (!homework.isEmpty() && userId != 0)
        students.append(QJsonObject{{kUserId, userId}, {kHomework, toJson(homework)}});
    while (students.size() > kMaxStudents)
        students.removeFirst();
    // With no one left the file is deleted; a file that is already gone counts as success.
    if (students.isEmpty())
        return !QFile::exists(path()) || QFile::remove(path());
    if (!QDir().mkpath(QFileInfo(path()).absolutePath()))
        return false;
    // QSaveFile replaces the real file only on commit(), so a failed write leaves the old file
    // whole.
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Homework and question numbers of one student: not for the other users of the computer.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(QJsonObject{{kStudents, students}}).toJson(QJsonDocument::Compact));
    return file.commit();
}

QList<Homework> merged(const QList<Homework> &a, const QList<Homework> &b)
{
    QList<Homework> out;
    // Entries of `a` come first, and each work id keeps the place where it first appears.
    for (const Homework &h : a + b) {
        auto it = std::find_if(out.begin(), out.end(), [&](const Homework &o) { return o.workId == h.workId; });
        if (it == out.end())
            it = out.insert(out.end(), Homework{h.workId, h.title, {}});
        else if (!h.title.isEmpty())
            it->title = h.title;
        for (qint64 n : h.questions)
            if (!it->questions.contains(n))
                it->questions << n;
        std::sort(it->questions.begin(), it->questions.end());
    }
    return out;
}

QString describe(const QList<Homework> &homework)
{
    QStringList parts;
    for (const Homework &h : homework)
        parts << KTLocalizedString(QStringLiteral("HOMEWORK_QUESTIONS_OF")).arg(h.title, numbers(h.questions));
    return parts.join(QStringLiteral("; "));
}

QString message(const QList<Homework> &homework)
{
    return KTLocalizedString(QStringLiteral("HOMEWORK_EARLIER_NOT_SAVED")).arg(describe(homework));
}

void tellSignedInStudent()
{
    const qint64 userId = KTUserModel::sharedInstance().id();
    // Nothing is read without a positive user id and a current content view controller to show the
    // alert over.
    if (userId <= 0 || !KTCurrentWindow::contentViewController())
        return;
    const QList<Homework> noted = read(userId);
    if (noted.isEmpty())
        return;
    // The note is cleared before the alert is shown, so the student is told only once.
    write(userId, {});
    auto *alert = KTBaseViewController::create<KTAlertViewController>(
        KTLocalizedString(QStringLiteral("ANSWERS_NOT_SAVED_TITLE")), message(noted), 0u);
    alert->show();
}

} // namespace KTUnsavedAnswersNote
