#pragma once

#include "KTCredentialBackend.h"

// Secrets in the desktop's Secret Service through qtkeychain, never in a plain file.
class KTKeychainBackend : public KTCredentialBackend {
public:
    explicit KTKeychainBackend(const QString &service = QStringLiteral("harborvale"));

    void read(const QString &key, ReadDone done) override;
    void write(const QString &key, const QString &value, Done done) override;
    void remove(const QString &key, Done done) override;

private:
    QString m_service;
};
