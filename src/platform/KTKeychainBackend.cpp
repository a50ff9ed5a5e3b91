#include "KTKeychainBackend.h"

#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

KTCredentialBackend::Status statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return KTCredentialBackend::Status::Ok;
    case QKeychain::EntryNotFound:
        return KTCredentialBackend::Status::NotFound;
    case QKeychain::CouldNotDeleteEntry:
        return KTCredentialBackend::Status::Failed;
    default:
        // No session bus, no Secret Service, a refused or locked keyring: none of these
        // gets better during the run.
        return KTCredentialBackend::Status::Unavailable;
    }
}

template <typename JobT>
JobT *makeJob(const QString &service, const QString &key)
{
    auto *job = new JobT(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // a secret never goes to a plain settings file
    job->setKey(key);
    return job;
}

} // namespace

KTKeychainBackend::KTKeychainBackend(const QString &service) : m_service(service) {}

void KTKeychainBackend::read(const QString &key, ReadDone done)
{
    auto *job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    // Whichever comes first, the answer or the time-out, answers; the other finds it gone.
    auto pending = std::make_shared<ReadDone>(std::move(done));
    auto answer = [pending](const ReadResult &result) {
        if (!*pending)
            return;
        const ReadDone once = std::move(*pending);
        *pending = nullptr;
        once(result);
    };
    QObject::connect(job, &QKeychain::Job::finished, job, [answer](QKeychain::Job *j) {
        ReadResult result;
        result.status = statusOf(j->error());
        if (result.status == Status::Ok)
            result.value = static_cast<QKeychain::ReadPasswordJob *>(j)->textData();
        answer(result);
    });
    QTimer::singleShot(m_readTimeoutMs, job, [answer] { answer({Status::Unavailable, {}}); });
    job->start();
}

void KTKeychainBackend::write(const QString &key, const QString &value, Done done)
{
    auto *job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job *j) {
        if (done)
            done(statusOf(j->error()));
    });
    job->start();
}

void KTKeychainBackend::remove(const QString &key, Done done)
{
    auto *job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job *j) {
        // Removing what is not there is a success.
        const Status status = statusOf(j->error());
        if (done)
            done(status == Status::NotFound ? Status::Ok : status);
    });
    job->start();
}
