#pragma once

#include "KTCredentialBackend.h"
#include "KTDispatch.h"

#include <QHash>
#include <QObject>

// A credential backend held in memory, for tests and demos. `available` false behaves
// like a desktop without a Secret Service.
class KTMemoryCredentialBackend : public KTCredentialBackend {
public:
    explicit KTMemoryCredentialBackend(bool available = true) : m_available(available) {}

    ReadResult read(const QString &key) override
    {
        ++reads;
        if (!m_available)
            return {Status::Unavailable, {}};
        if (!values.contains(key))
            return {Status::NotFound, {}};
        return {Status::Ok, values.value(key)};
    }
    void write(const QString &key, const QString &value, Done done) override
    {
        finishLater([this, key, value] {
            values.insert(key, value);
        }, std::move(done));
    }
    void remove(const QString &key, Done done) override
    {
        finishLater([this, key] { values.remove(key); }, std::move(done));
    }

    QHash<QString, QString> values;
    int reads = 0;

private:
    void finishLater(std::function<void()> apply, Done done)
    {
        const bool available = m_available;
        // Tied to this backend: a replaced backend finishes nothing (it is gone with its values).
        KTDispatch::async(&m_pending, [apply = std::move(apply), done = std::move(done), available] {
            if (available)
                apply();
            if (done)
                done(available ? Status::Ok : Status::Unavailable);
        });
    }
    bool m_available;
    QObject m_pending;
};
