#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// The voice recordings on disk and what still names them. A recording stays in the recordings
// folder while something names it: the answer a question's number button holds, or an answer
// on its way to the school; it is removed once the last of them lets go. Files outside the
// folder (clips and files the student picked) are the student's own and are never removed.
class KTRecordingFiles : public QObject {
    Q_OBJECT
public:
    static KTRecordingFiles &sharedInstance();
    // Where the recorder writes.
    static QString folder();

    // One more name for the file at `path`; each is let go once.
    void hold(const QString &path);
    void letGo(const QString &path);
    // `holder` names the file until it lets go or is destroyed; naming it again counts once.
    void holdFor(const QString &path, QObject *holder);
    void letGoFor(const QString &path, QObject *holder);
    // Removes a recording nothing names; one still named goes when the last name is let go.
    void discard(const QString &path);

private:
    explicit KTRecordingFiles(QObject *parent) : QObject(parent) {}
    struct Names {
        int count = 0;
        QHash<QObject *, QMetaObject::Connection> holders;
        bool isEmpty() const { return count == 0 && holders.isEmpty(); }
    };
    static QString key(const QString &path);
    void release(const QString &key);

    QHash<QString, Names> m_names; // by absolute path
};
