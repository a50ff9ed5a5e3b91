#pragma once

#include <QObject>
#include <QString>

// Saving the signed-in student's nickname. The request outlives whoever asked: a nickname
// saved after the student left the personal centre still becomes the shared user's, and the
// video-meeting login follows it. One save at a time.
class KTNicknameFlow : public QObject {
    Q_OBJECT
public:
    explicit KTNicknameFlow(QObject *parent = nullptr);

    // Sends `nickname` (not empty); false when nothing could be sent (no REST client, or a
    // save still on its way).
    bool save(const QString &nickname);
    bool isSaving() const { return m_saving; }

signals:
    // The save has ended; when `saved`, the shared user holds the new nickname.
    void finished(bool saved);

private:
    bool m_saving = false;
};
