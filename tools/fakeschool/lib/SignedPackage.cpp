/*
 * Builds signed Debian packages using a gpg key made for this object alone. create() makes two
 * temporary folders: a short gpg home and a work folder. It generates and exports the key through
 * run(), then writes the policy and keyring that debsig-verify reads. package() calls create()
 * first if needed, lays out a numbered package tree in the work folder, builds it with dpkg-deb,
 * optionally signs it with debsigs, and returns the .deb bytes. Every tool goes through run(),
 * which points GNUPGHOME at the same home and starts in the work folder. The destructor stops that
 * home's gpg-agent.
 */
#include "SignedPackage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace fake {

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate drops any earlier content; a failed open or a short write both give false.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Lets every caller pass a null error pointer; the message is then simply dropped.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

SignedPackage::SignedPackage() = default;

SignedPackage::~SignedPackage()
{
    // The agent that gpg started for this home would otherwise outlive us.
    if (m_gnupgHome && m_gnupgHome->isValid()) {
        // The unique_ptr members are destroyed only after this body, so the home still exists
        // while gpgconf addresses its agent. The wait is capped at 5 s and its result is ignored.
        QProcess kill;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GNUPGHOME"), m_gnupgHome->path());
        kill.setProcessEnvironment(env);
        kill.start(QStringLiteral("gpgconf"), {QStringLiteral("--kill"), QStringLiteral("gpg-agent")});
        kill.waitForFinished(5000);
    }
}

bool SignedPackage::toolsAvailable(QString *missing)
{
    // Stops at the first tool not found on PATH and reports only that one. For example, with gpg
    // and debsigs both missing, `missing` becomes "gpg".
    for (const char *tool : {"gpg", "gpgconf", "dpkg-deb", "debsigs", "debsig-verify"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            if (missing)
                *missing = QLatin1String(tool);
            return false;
        }
    }
    return true;
}

QString SignedPackage::policiesDir() const
{
    // Empty until create() has made the work folder.
    return m_work ? m_work->filePath(QStringLiteral("policies")) : QString();
}

QString SignedPackage::keyringsDir() const
{
    return m_work ? m_work->filePath(QStringLiteral("keyrings")) : QString();
}

bool SignedPackage::run(const QString &program, const QStringList &arguments, QString *error, QByteArray *output,
                        const QByteArray &input)
{
    // Requires create() to have set both m_gnupgHome and m_work. It fails if the program does not
    // start within 10 s, runs past 60 s, crashes or exits non-zero; stderr then goes into the
    // message.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GNUPGHOME"), m_gnupgHome->path());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(m_work->path());
    p.start(program, arguments);
    if (!p.waitForStarted(10000)) {
        setError(error, QStringLiteral("%1 does not start").arg(program));
        return false;
    }
    if (!input.isEmpty())
        p.write(input);
    // Always closed, so a tool that reads stdin sees end of input instead of waiting until the
    // timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        setError(error, QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
        return false;
    }
    if (output)
        *output = p.readAllStandardOutput();
    return true;
}

bool SignedPackage::create(QString *error)
{
    // isCreated() depends on m_fingerprint, which is set only on full success. A failed create()
    // can therefore be retried, and the retry makes fresh folders.
    if (isCreated())
        return true;
    QString missing;
    if (!toolsAvailable(&missing)) {
        setError(error, QStringLiteral("%1 is not installed (tools/install-deps.sh installs it)").arg(missing));
        return false;
    }
    // gpg-agent's socket path must stay short: a home under /tmp, not under a deep test folder.
    m_gnupgHome = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/hvg.XXXXXX"));
    m_work = std::make_unique<QTemporaryDir>();
    if (!m_gnupgHome->isValid() || !m_work->isValid()) {
        setError(error, QStringLiteral("cannot make temporary folders"));
        return false;
    }
    // Restricts the gpg home to its owner, since gpg warns about homes that others can read.
    QFile::setPermissions(m_gnupgHome->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // ed25519: gpg signs RSA keys with SHA1 here, which debsig-verify rejects.
    if (!run(QStringLiteral("gpg"),
             {QStringLiteral("--batch"), QStringLiteral("--passphrase"), QString(), QStringLiteral("--quick-gen-key"),
              QStringLiteral("Harborvale Demo Updates <updates@example.invalid>"), QStringLiteral("ed25519"),
              QStringLiteral("sign"), QStringLiteral("never")},
             error))
        return false;
    QByteArray listing;
    if (!run(QStringLiteral("gpg"), {QStringLiteral("--batch"), QStringLiteral("--list-keys"), QStringLiteral("--with-colons")},
             error, &listing))
        return false;
    QString fingerprint;
    // The home is fresh, so the first "fpr:" record is this key's primary fingerprint. In the
    // colon format it is field 10, which is index 9 after splitting on ':'. It is uppercased to
    // name the trust folders.
    for (const QByteArray &line : listing.split('\n')) {
        if (line.startsWith("fpr:")) {
            fingerprint = QString::fromLatin1(line.split(':').value(9)).toUpper();
            break;
        }
    }
    // Also catches a listing without any "fpr:" line, because the fingerprint then stays empty.
    if (fingerprint.size() != 40) {
        setError(error, QStringLiteral("gpg made no key"));
        return false;
    }
    QByteArray key;
    // Binary export without --armor; these bytes become origin.gpg as they are.
    if (!run(QStringLiteral("gpg"), {QStringLiteral("--batch"), QStringLiteral("--export"), fingerprint}, error, &key)
        || key.isEmpty())
        return false;

    // Both trust folders are named after the fingerprint, matching the id written into the policy.
    const QString policies = policiesDir() + QLatin1Char('/') + fingerprint;
    const QString keyrings = keyringsDir() + QLatin1Char('/') + fingerprint;
    // arg() fills every %1, so all three ids are the same fingerprint. Selection and verification
    // both require an "origin" signature checked against origin.gpg.
    const QByteArray policy = QStringLiteral(
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE Policy SYSTEM \"https://www.debian.org/debsig/1.0/policy.dtd\">\n"
        "<Policy xmlns=\"https://www.debian.org/debsig/1.0/\">\n"
        "  <Origin Name=\"Harborvale demo\" id=\"%1\" Description=\"Harborvale demo updates\"/>\n"
        "  <Selection>\n"
        "    <Required Type=\"origin\" File=\"origin.gpg\" id=\"%1\"/>\n"
        "  </Selection>\n"
        "  <Verification>\n"
        "    <Required Type=\"origin\" File=\"origin.gpg\" id=\"%1\"/>\n"
        "  </Verification>\n"
        "</Policy>\n").arg(fingerprint).toUtf8();
    if (!QDir().mkpath(policies) || !QDir().mkpath(keyrings)
        || !writeFile(policies + QStringLiteral("/demo.pol"), policy)
        || !writeFile(keyrings + QStringLiteral("/origin.gpg"), key)) {
        setError(error, QStringLiteral("cannot write the trust folders"));
        return false;
    }
    // Set last, so isCreated() turns true only after the key and both trust files exist.
    m_fingerprint = fingerprint;
    return true;
}

QByteArray SignedPackage::package(const QString &version, bool sign, QString *error)
{
    if (!isCreated() && !create(error))
        return {};
    // The pre-increment gives package-1, package-2 and so on, so each call builds in its own tree
    // and never overwrites an earlier .deb.
    const QString root = m_work->filePath(QStringLiteral("package-%1").arg(++m_packages));
    const QString doc = root + QStringLiteral("/usr/share/doc/harborvale-demo-update");
    if (!QDir().mkpath(root + QStringLiteral("/DEBIAN")) || !QDir().mkpath(doc)) {
        setError(error, QStringLiteral("cannot make the package tree"));
        return {};
    }
    // `version` goes into the control file unchecked; dpkg-deb rejects a malformed one, and run()
    // reports that.
    const QByteArray control = QStringLiteral("Package: harborvale-demo-update\n"
                                              "Version: %1\n"
                                              "Architecture: all\n"
                                              "Maintainer: Harborvale Demo <updates@example.invalid>\n"
                                              "Description: Harborvale demo update\n"
                                              " A stand-in for a new version of the client; it installs one text file.\n")
                                   .arg(version)
                                   .toUtf8();
    if (!writeFile(root + QStringLiteral("/DEBIAN/control"), control)
        || !writeFile(doc + QStringLiteral("/README"), "Harborvale demo update " + version.toUtf8() + "\n")) {
        setError(error, QStringLiteral("cannot write the package tree"));
        return {};
    }
    const QString deb = root + QStringLiteral(".deb");
    // --root-owner-group records root as owner of every file in the archive, whoever runs the
    // build.
    if (!run(QStringLiteral("dpkg-deb"), {QStringLiteral("--root-owner-group"), QStringLiteral("--build"), root, deb},
             error))
        return {};
    // --sign=origin makes the signature type that the policy's "origin" entries require. With
    // `sign` false the plain .deb is returned.
    if (sign && !run(QStringLiteral("debsigs"),
                     {QStringLiteral("--sign=origin"), QStringLiteral("--default-key=") + m_fingerprint, deb}, error))
        return {};
    QFile f(deb);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read the package"));
        return {};
    }
    // The package tree and .deb stay in the work folder until the object is destroyed.
    return f.readAll();
}

} // namespace fake
