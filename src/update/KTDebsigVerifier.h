#pragma once

#include "KTInstallerVerifier.h"

// Debian packages checked with the system's debsig-verify against the trust folders of the
// settings (policies and keyrings); every other file type counts as unsigned. The program
// runs by its absolute path (a debsig-verify earlier in PATH must not be able to answer
// "verified"), without a shell, its arguments as a list; exit code 0 alone means verified.
class KTDebsigVerifier : public KTInstallerVerifier {
public:
    static constexpr int defaultTimeoutMs = 60000;
    static constexpr const char *defaultProgram = "/usr/bin/debsig-verify";

    // Empty folders take the settings' values at the time of each check.
    explicit KTDebsigVerifier(const QString &policiesDir = {}, const QString &keyringsDir = {});

    void verify(const QString &filePath, const QString &fileName, QObject *context,
                std::function<void(Outcome)> done) override;

    void setProgram(const QString &program) { m_program = program; }
    void setTimeout(int ms) { m_timeoutMs = ms; }

    // debsig-verify's exit code as an outcome.
    static Outcome outcomeOfExitCode(int exitCode);
    static bool isDebianPackageName(const QString &fileName);

private:
    QString m_policiesDir;
    QString m_keyringsDir;
    QString m_program = QString::fromLatin1(defaultProgram);
    int m_timeoutMs = defaultTimeoutMs;
};
