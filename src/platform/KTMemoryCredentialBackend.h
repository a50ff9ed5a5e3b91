#pragma once

#include "KTCredentialBackend.h"
#include "KTDispatch.h"

#include <QCoreApplication>
#include <QHash>
#include <memory>
#include <vector>

// A credential backend held in memory, for tests and demos. `available` false behaves
// like a desktop without a Secret Service. Reads answer on a later turn of the event loop,
// or only on releaseReads() while holdReads is set (a keyring that is slow to answer, or
// whose unlock prompt is open); `failReads` makes them fail like a locked keyring.
class KTMemoryCredentialBackend : public KTCredentialBackend {
public:
    explicit KTMemoryCredentialBackend(bool available = true) : m_available(available) {}

    void read(const QString &key, ReadDone done) override
    {
        ++reads;
        m_heldReads.push_back([this, key, done = std::move(done)] {
            if (!m_available)
                done({Status::Unavailable, {}});
            else if (failReads)
                done({Status::Failed, {}});
            else if (!values.contains(key))
                done({Status::NotFound, {}});
            else
                done({Status::Ok, values.value(key)});
        });
        if (!holdReads)
            KTDispatch::async(QCoreApplication::instance(), [this, life = std::weak_ptr<char>(m_life)] {
                if (!life.expired())
                    releaseReads();
            });
    }
    // Answers the reads asked for so far.
    void releaseReads()
    {
        std::vector<std::function<void()>> reads;
        reads.swap(m_heldReads);
        for (const auto &answer : reads)
            answer();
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
    bool holdReads = false;
    bool failReads = false;

private:
    void finishLater(std::function<void()> apply, Done done)
    {
        const bool available = m_available;
        KTDispatch::async(QCoreApplication::instance(), [apply = std::move(apply), done = std::move(done), available,
                                                         life = std::weak_ptr<char>(m_life)] {
            if (life.expired())
                return; // the backend is gone, and with it whoever asked
            if (available)
                apply();
            if (done)
                done(available ? Status::Ok : Status::Unavailable);
        });
    }
    bool m_available;
    std::vector<std::function<void()>> m_heldReads;
    std::shared_ptr<char> m_life = std::make_shared<char>('\0');
};
