#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

// One running client per user and configuration folder. The first start holds a lock and
// listens on a local socket; a later start finds the lock taken, asks the first one to show
// itself (reopenRequested) and then ends, so the student sees the running client instead of
// a second one.
//
//     KTSingleInstance instance;
//     if (!instance.tryToBecomePrimary())
//         return instance.notifyPrimary() ? 0 : 1;
class KTSingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` names the instance group; the default is made of the user's name and the
    // configuration folder, so isolated test environments never meet.
    explicit KTSingleInstance(const QString &key = defaultKey(), QObject *parent = nullptr);
    ~KTSingleInstance() override;

    static QString defaultKey();
    // The local socket's name for `key` (a hash, safe as a file name).
    static QString serverName(const QString &key);

    // True when this process is the first: it then listens for later starts until it ends.
    bool tryToBecomePrimary();
    bool isPrimary() const { return m_server != nullptr; }

    // In a later start: asks the first to show its window. Runs a local event loop (so an
    // instance of the same process can answer); true when the first acknowledged.
    bool notifyPrimary(int timeoutMs = 5000);

signals:
    void reopenRequested();

private:
    void onConnection();

    QString m_key;
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
