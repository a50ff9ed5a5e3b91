#pragma once

#include <QString>
#include <functional>

// Where the credential store keeps its secrets. The client uses the Secret Service;
// tests swap in memory.
class KTCredentialBackend {
public:
    enum class Status {
        Ok,
        NotFound,
        Failed,      // this operation failed, the service is still there (a locked keyring, an
                     // unlock the user declined): a secret may be stored that could not be read
        Unavailable, // no secret service to talk to: give up for the run
    };
    struct ReadResult {
        Status status = Status::Unavailable;
        QString value;
    };
    using Done = std::function<void(Status)>;
    using ReadDone = std::function<void(const ReadResult &)>;

    virtual ~KTCredentialBackend() = default;

    // All asynchronous; `done` runs once, on the calling thread's event loop. A read may take
    // as long as the keyring's unlock prompt stays open: the store bounds the wait.
    virtual void read(const QString &key, ReadDone done) = 0;
    virtual void write(const QString &key, const QString &value, Done done) = 0;
    virtual void remove(const QString &key, Done done) = 0;
};
