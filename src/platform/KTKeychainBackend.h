#pragma once

#include "KTCredentialBackend.h"

// Secrets in the desktop's Secret Service through qtkeychain, never in a plain file.
class KTKeychainBackend : public KTCredentialBackend {
public:
    explicit KTKeychainBackend(const QString &service = QStringLiteral("harborvale"));

    void read(const QString &key, ReadDone done) override;
    void write(const QString &key, const QString &value, Done done) override;
    void remove(const QString &key, Done done) override;

    // A keyring that asks the user to unlock it may take a while; past this the read gives up.
    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }

private:
    QString m_service;
    int m_readTimeoutMs = 10000;
};
