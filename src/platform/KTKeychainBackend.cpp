#include "KTKeychainBackend.h"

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
        // No session bus, no Secret Service, or a write the keyring refused: the token lives
        // in memory for the rest of the run.
        return KTCredentialBackend::Status::Unavailable;
    }
}

// A locked keyring, or an unlock the user declined, still holds the token: it is unknown
// now, not gone, and may be read at the next start.
KTCredentialBackend::Status readStatusOf(QKeychain::Error error)
{
    if (error == QKeychain::AccessDenied || error == QKeychain::AccessDeniedByUser)
        return KTCredentialBackend::Status::Failed;
    return statusOf(error);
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
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job *j) {
        ReadResult result;
        result.status = readStatusOf(j->error());
        if (result.status == Status::Ok)
            result.value = static_cast<QKeychain::ReadPasswordJob *>(j)->textData();
        if (done)
            done(result);
    });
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
