/*
 * Streams the package from the gateway into a QTemporaryFile next to the target and hands the
 * closed file to KTInstallerVerifier. Only a verified file is renamed onto the target name.
 * start() routes readyRead and finished into onReadyRead and onFinished, and a success continues
 * in onVerified. Every failure goes through fail(), which discards the partial file and emits
 * failed. m_cancelled is never cleared: once set, start(), fail(), onFinished() and onVerified()
 * do nothing.
 */
#include "KTUpdateDownload.h"

#include "KTInstallerVerifier.h"
#include "platform/KTDispatch.h"
#include "platform/KTFileName.h"
#include "platform/KTNetworkGateway.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cstdio>

namespace {

int &stallTimeoutMs()
{
    // Shared by all downloads; a non-positive test value restores the default.
    static int ms = KTUpdateDownload::defaultStallTimeoutMs;
    return ms;
}

// Package names are cut to this many bytes of UTF-8.
constexpr int kMaxNameBytes = 200;

} // namespace

// The folder and the file name are fixed here, so every later targetPath() names the same file.
KTUpdateDownload::KTUpdateDownload(const QUrl &url, QObject *parent)
    : QObject(parent), m_url(url), m_folder(downloadsFolder()), m_fileName(targetFileName(url))
{
}

KTUpdateDownload::~KTUpdateDownload()
{
    cancel();
}

int KTUpdateDownload::stallTimeout()
{
    return stallTimeoutMs();
}

void KTUpdateDownload::setStallTimeoutForTesting(int ms)
{
    stallTimeoutMs() = ms > 0 ? ms : defaultStallTimeoutMs;
}

QString KTUpdateDownload::downloadsFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/Downloads");
    return folder;
}

QString KTUpdateDownload::targetFileName(const QUrl &url)
{
    // The last non-empty segment of the path, decoded only after splitting, so an encoded
    // slash never makes a folder.
    const QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Example: the path "/pkg/a%2Fb.deb" splits into "pkg" and "a%2Fb.deb". The last segment
    // decodes to "a/b.deb", and the loop below drops the slash, giving "ab.deb".
    QString name = segments.isEmpty() ? QString() : QUrl::fromPercentEncoding(segments.last().toUtf8());

    QString clean;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control
            || c.category() == QChar::Other_Format || c == QChar::ReplacementCharacter)
            continue;
        clean.append(c);
    }
    // No hidden files, nothing that reads as an option, no trailing dots or spaces.
    qsizetype start = 0;
    // Example: "..-setup.deb. " loses "..-" at the front and ". " at the end, giving "setup.deb".
    while (start < clean.size()
           && (clean.at(start) == QLatin1Char('.') || clean.at(start) == QLatin1Char('-') || clean.at(start).isSpace()))
        ++start;
    clean.remove(0, start);
    while (!clean.isEmpty() && (clean.back() == QLatin1Char('.') || clean.back().isSpace()))
        clean.chop(1);
    clean = KTFileName::fit(clean, kMaxNameBytes);
    // A name that ends up empty, such as one made only of dots, gets fallbackFileName().
    return clean.isEmpty() ? fallbackFileName() : clean;
}

QString KTUpdateDownload::targetPath() const
{
    return QDir(m_folder).filePath(m_fileName);
}

void KTUpdateDownload::start()
{
    // A second start() while one is running is ignored, and so is any start() after cancel().
    if (m_running || m_cancelled)
        return;
    m_running = true;
    m_writeFailed = false;

    if (!m_url.isValid() || m_url.isRelative() || !QDir().mkpath(m_folder)) {
        // The failure goes through KTDispatch::async rather than being emitted from inside
        // start().
        KTDispatch::async(this, [this] { fail(Failure::Transfer); });
        return;
    }
    // The file sits beside the target so the final rename stays within one file system.
    m_temporary = new QTemporaryFile(KTFileName::temporaryBeside(targetPath()), this);
    if (!m_temporary->open()) {
        KTDispatch::async(this, [this] { fail(Failure::Transfer); });
        return;
    }

    QNetworkRequest request(m_url);
    request.setTransferTimeout(stallTimeout());
    // Written to disk as it arrives: a package has no size bound of its own.
    m_reply = KTNetworkGateway::sharedInstance().get(request, KTNetworkGateway::unlimitedReply);
    KTNetworkGateway::abortWith(m_reply, this);
    connect(m_reply, &QNetworkReply::readyRead, this, &KTUpdateDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // Without a known total nothing is emitted; 5 MB received of 20 MB gives 25.
        if (total > 0)
            emit progressed(double(received) * 100.0 / double(total));
    });
    connect(m_reply, &QNetworkReply::finished, this, &KTUpdateDownload::onFinished);
}

void KTUpdateDownload::onReadyRead()
{
    if (!m_reply || !m_temporary)
        return;
    // Data is read even after a write failure so the reply's buffer keeps draining; that data is
    // then thrown away.
    const QByteArray chunk = m_reply->readAll();
    if (m_writeFailed)
        return;
    if (m_temporary->write(chunk) != chunk.size()) {
        m_writeFailed = true;
        // Aborting ends the reply, and onFinished then sees m_writeFailed and reports a transfer
        // failure.
        m_reply->abort();
    }
}

void KTUpdateDownload::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply || m_cancelled)
        return;
    // Takes any data that came with the finished signal but has not been read yet.
    onReadyRead();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A missing status attribute reads as 0 and fails, like any status outside 200 to 299.
    const bool ok = reply->error() == QNetworkReply::NoError && !m_writeFailed && status >= 200 && status < 300;
    // Cleared before fail() so discardTemporary() does not abort this finished reply again.
    m_reply = nullptr;
    reply->deleteLater();
    if (!ok || !m_temporary->flush()) {
        fail(Failure::Transfer);
        return;
    }
    // Closed so the verifier sees the complete file. The QTemporaryFile object still owns the
    // file, so deleting the object removes it.
    m_temporary->close();
    KTInstallerVerifier::shared()->verify(m_temporary->fileName(), m_fileName, this, [this](auto outcome) {
        onVerified(outcome == KTInstallerVerifier::Outcome::Verified);
    });
}

void KTUpdateDownload::onVerified(bool verified)
{
    if (m_cancelled || !m_temporary)
        return;
    if (!verified) {
        fail(Failure::Verification);
        return;
    }
    // rename(2) puts the whole, verified file in place in one step; a folder of that name
    // makes it fail and stays as it is.
    const QString target = targetPath();
    // QTemporaryFile creates its file readable by the owner only. The package in place gets read
    // and write for the owner and read for everyone else.
    m_temporary->setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (std::rename(QFile::encodeName(m_temporary->fileName()).constData(), QFile::encodeName(target).constData())
        != 0) {
        fail(Failure::Replace);
        return;
    }
    // After the rename the package no longer lives under the temporary name. Auto-removal is
    // turned off so deleting the object does not try to remove a file under that old name.
    m_temporary->setAutoRemove(false);
    delete m_temporary;
    m_temporary = nullptr;
    m_running = false;
    emit succeeded(target);
}

void KTUpdateDownload::fail(Failure failure)
{
    if (m_cancelled)
        return;
    discardTemporary();
    m_running = false;
    emit failed(failure);
}

void KTUpdateDownload::discardTemporary()
{
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        // Disconnected first so the finished signal that abort() raises does not reach onFinished.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    delete m_temporary; // removes the partial file
    m_temporary = nullptr;
}

void KTUpdateDownload::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_running = false;
    discardTemporary();
}
