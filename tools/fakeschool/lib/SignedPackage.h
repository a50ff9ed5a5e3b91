#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace fake {

// Makes Debian packages signed the way the client checks them (debsig-verify), with a
// throw-away key: an ed25519 key in a private, short GNUPGHOME under /tmp, the trust folders
// debsig-verify reads (policies/<FPR>/demo.pol, keyrings/<FPR>/origin.gpg), and tiny
// packages built with dpkg-deb and signed with debsigs. Everything is removed again, the
// key's gpg-agent stopped, when the object goes.
//
//     fake::SignedPackage signer;
//     if (!signer.create(&error)) ...;
//     QByteArray deb = signer.package("1.1.0");     // signed
//     settings: signer.policiesDir(), signer.keyringsDir()
class SignedPackage {
public:
    SignedPackage();
    ~SignedPackage();
    SignedPackage(const SignedPackage &) = delete;
    SignedPackage &operator=(const SignedPackage &) = delete;

    // Generates the key and writes the trust folders; false with a message on failure.
    bool create(QString *error = nullptr);
    bool isCreated() const { return !m_fingerprint.isEmpty(); }

    QString fingerprint() const { return m_fingerprint; }
    QString policiesDir() const;
    QString keyringsDir() const;

    // A package "harborvale-demo-update" of `version`, signed with this key unless
    // `sign` is false. Empty on failure (the message in `error`).
    QByteArray package(const QString &version, bool sign = true, QString *error = nullptr);

    // Whether the tools this needs are installed (gpg, gpgconf, dpkg-deb, debsigs).
    static bool toolsAvailable(QString *missing = nullptr);

private:
    bool run(const QString &program, const QStringList &arguments, QString *error, QByteArray *output = nullptr,
             const QByteArray &input = {});

    std::unique_ptr<QTemporaryDir> m_gnupgHome;
    std::unique_ptr<QTemporaryDir> m_work;
    QString m_fingerprint;
    int m_packages = 0;
};

} // namespace fake
