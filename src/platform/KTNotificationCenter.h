#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <vector>

// The application's default notification centre: observers are keyed by notification
// name and run synchronously, in the order they were added, on the posting thread.
struct KTNotification {
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

class KTNotificationCenter {
public:
    using Handler = std::function<void(const KTNotification &)>;

    static KTNotificationCenter &defaultCenter();

    // The observer is removed automatically when `context` is destroyed.
    void addObserver(QObject *context, const QString &name, Handler handler);
    void removeObserver(QObject *context, const QString &name = {});
    void post(const QString &name, const QVariant &object = {}, const QVariantMap &userInfo = {});

    int observerCount(const QString &name) const;

private:
    struct Entry {
        quint64 id;
        QPointer<QObject> context;
        bool hasContext;
        QString name;
        Handler handler;
    };
    std::vector<Entry> m_entries;
    quint64 m_nextId = 1;
};

// Names posted across subsystem borders.
inline const QString HttpUnauthorizedNotification = QStringLiteral("HttpUnauthorizedNotification");
// An answer of a homework was stored by the school; userInfo "workId" names the homework.
inline const QString HomeworkAnswerStoredNotification = QStringLiteral("HomeworkAnswerStoredNotification");
// The client is ending: its window has gone and it waits only for what still has to reach a
// server. userInfo "answersTold" (bool): the student chose to leave the answers on their way,
// knowing they are lost; otherwise what of them is not saved in the end is noted.
inline const QString ClientEndingNotification = QStringLiteral("ClientEndingNotification");
