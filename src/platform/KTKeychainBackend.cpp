#include "KTKeychainBackend.h"

#include <QEventLoop>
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

KTCredentialBackend::ReadResult KTKeychainBackend::read(const QString &key)
{
    auto *job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    auto result = std::make_shared<ReadResult>();
    auto finished = std::make_shared<bool>(false);
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&loop, result, finished](QKeychain::Job *j) {
        result->status = statusOf(j->error());
        if (result->status == Status::Ok)
            result->value = static_cast<QKeychain::ReadPasswordJob *>(j)->textData();
        *finished = true;
        loop.quit();
    });
    QTimer::singleShot(m_readTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!*finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return *result; // Unavailable when the time ran out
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
