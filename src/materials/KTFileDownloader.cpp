/*
 * Downloads one http(s) address into a temporary file beside the target and renames that file onto
 * the target only when the response succeeded, was complete and the target is still free.
 * download() builds the object, parents it to the shared network gateway and calls start().
 * start() either queues a failure or sends a GET whose readyRead and finished signals feed
 * onReadyRead() and onFinished(). finish() runs at most once, guarded by m_done, which abort()
 * also sets. It drops the temporary file, schedules the object's own deletion and then calls the
 * completion.
 */
#include "KTFileDownloader.h"

#include "platform/KTFileName.h"
#include "platform/KTNetworkGateway.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>

// The object deletes itself with deleteLater after finish() or abort(), so the returned pointer
// stays usable only until then.
KTFileDownloader *KTFileDownloader::download(const QUrl &url, const QString &targetPath, QObject *context,
                                             Completion completion)
{
    auto *downloader = new KTFileDownloader(url, targetPath, context, std::move(completion));
    downloader->start();
    return downloader;
}

KTFileDownloader::KTFileDownloader(const QUrl &url, const QString &targetPath, QObject *context,
                                   Completion completion)
    : m_url(url), m_targetPath(targetPath), m_context(context), m_hasContext(context != nullptr),
      m_completion(std::move(completion))
{
    // Outlives nothing but its own transfer; the gateway keeps it alive through the reply.
    setParent(&KTNetworkGateway::sharedInstance());
    // m_hasContext records that a context was given at all, because the QPointer m_context reads
    // null both when it was never set and when the object was destroyed.
    if (context)
        connect(context, &QObject::destroyed, this, &KTFileDownloader::abort);
}

// A reply still held here means the object was aborted mid-transfer: disconnecting first keeps its
// final signals from reaching a half-destroyed object.
KTFileDownloader::~KTFileDownloader()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

bool KTFileDownloader::isRemote(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

// Example: "C:\docs\.notes<BEL>.pdf" becomes ".notes<BEL>.pdf" after the split, ".notes.pdf" once
// the control character goes, and "notes.pdf" once leading dots go. reservedBytes is clamped to
// 0..kMaxNameBytes/2, so at least half the byte limit is always left for the name.
QString KTFileDownloader::plainFileName(const QString &name, int reservedBytes)
{
    QString last = name;
    last.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The part after the last separator, which is empty when the name ends in a separator.
    last = last.section(QLatin1Char('/'), -1);
    QString clean;
    for (qsizetype i = 0; i < last.size(); ++i) {
        const QChar c = last.at(i);
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            continue;
        // A surrogate is kept only as half of a pair; one alone is no character of a name.
        if (c.isHighSurrogate() && i + 1 < last.size() && last.at(i + 1).isLowSurrogate()) {
            clean.append(c);
            clean.append(last.at(++i));
        } else if (!c.isSurrogate()) {
            clean.append(c);
        }
    }
    // No hidden files, no "." or "..".
    qsizetype start = 0;
    // Dots and spaces are stripped together, so " . x" becomes "x" and ".." becomes empty.
    while (start < clean.size() && (clean.at(start) == QLatin1Char('.') || clean.at(start).isSpace()))
        ++start;
    clean.remove(0, start);
    clean = clean.trimmed();
    return KTFileName::fit(clean, kMaxNameBytes - std::clamp(reservedBytes, 0, kMaxNameBytes / 2));
}

QString KTFileDownloader::downloadsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    return folder;
}

// After abort the completion is gone and m_done blocks finish(), so the caller hears nothing. The
// destructor then aborts the reply, and deleting the temporary file removes it. A second call does
// nothing.
void KTFileDownloader::abort()
{
    if (m_done)
        return;
    m_done = true;
    m_completion = nullptr;
    deleteLater();
}

void KTFileDownloader::start()
{
    if (!isRemote(m_url)) {
        failLater({false, {}, Failure::NotRemote, 0, QStringLiteral("not an http(s) address")});
        return;
    }
    // The template comes from the target path, so the finished body only has to be renamed to
    // become the target.
    m_temp = std::make_unique<QTemporaryFile>(KTFileName::temporaryBeside(m_targetPath));
    // A file opened without a name it can be given is of no use: it could never become the target.
    if (!m_temp->open() || m_temp->fileName().isEmpty()) {
        failLater({false, {}, Failure::BadTarget, 0, m_temp->errorString()});
        return;
    }
    QNetworkRequest request(m_url);
    m_reply = KTNetworkGateway::sharedInstance().get(request, KTNetworkGateway::unlimitedReply);
    connect(m_reply, &QNetworkReply::readyRead, this, &KTFileDownloader::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &KTFileDownloader::onFinished);
}

// Queued, so even an immediate failure reaches the completion after download() has returned.
void KTFileDownloader::failLater(const Result &result)
{
    // The caller hears of it after download() has returned, as of any other outcome.
    QMetaObject::invokeMethod(this, [this, result] { finish(result); }, Qt::QueuedConnection);
}

void KTFileDownloader::onReadyRead()
{
    if (!m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body is drained even when it is discarded, so an error response does not pile up in the
    // reply's buffer.
    const QByteArray chunk = m_reply->readAll();
    // An error page is never written: it would end up under the document's name.
    if (status < 200 || status > 299 || m_writeFailed)
        return;
    // After a failed write, later chunks are dropped unread into the file, and onFinished reports
    // BadTarget.
    if (m_temp->write(chunk) != chunk.size())
        m_writeFailed = true;
    m_received += chunk.size();
}

void KTFileDownloader::onFinished()
{
    if (!m_reply || m_done)
        return;
    // Reads any bytes still buffered before the outcome is judged, so the length check counts
    // them.
    onReadyRead();
    QNetworkReply *reply = m_reply;
    // Cleared before anything else so that neither the destructor nor a late signal touches the
    // reply again.
    m_reply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    Result result;
    result.httpStatus = status;
    // Order of the checks: an error carrying a real non-2xx status (404 gives "HTTP 404") counts
    // as HttpStatus. An error with status 0 or 2xx counts as Network. A non-2xx status without an
    // error also counts as HttpStatus. Then write or flush trouble counts as BadTarget.
    if (reply->error() != QNetworkReply::NoError && (status < 200 || status > 299) && status != 0) {
        result.failure = Failure::HttpStatus;
        result.message = QStringLiteral("HTTP %1").arg(status);
    } else if (reply->error() != QNetworkReply::NoError) {
        result.failure = Failure::Network;
        result.message = reply->errorString();
    } else if (status < 200 || status > 299) {
        result.failure = Failure::HttpStatus;
        result.message = QStringLiteral("HTTP %1").arg(status);
    } else if (m_writeFailed || !m_temp->flush()) {
        result.failure = Failure::BadTarget;
        result.message = m_temp->errorString();
    } else {
        bool hasLength = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&hasLength);
        // Example: a Content-Length of 1000 with 600 bytes received gives Incomplete, "600 of 1000
        // bytes". Without the header no length is checked.
        if (hasLength && announced != m_received) {
            result.failure = Failure::Incomplete;
            result.message = QStringLiteral("%1 of %2 bytes").arg(m_received).arg(announced);
        }
    }
    if (result.failure == Failure::None) {
        m_temp->close();
        // A plain rename refuses an existing target, so nothing the user has is replaced.
        if (QFileInfo::exists(m_targetPath)) {
            result.failure = Failure::Exists;
            result.message = QStringLiteral("%1 exists").arg(m_targetPath);
        } else if (!QFile::rename(m_temp->fileName(), m_targetPath)) {
            // Checked again because a file may have appeared between the existence test and the
            // rename.
            result.failure = QFileInfo::exists(m_targetPath) ? Failure::Exists : Failure::BadTarget;
            result.message = QStringLiteral("%1 cannot be stored").arg(m_targetPath);
        } else {
            // The temporary name no longer exists after the rename. Turning off auto-removal keeps
            // m_temp.reset() in finish() from acting on it.
            m_temp->setAutoRemove(false);
            // Widens the owner-only permissions a temporary file is created with to the usual ones
            // for a downloaded document.
            QFile::setPermissions(m_targetPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                    | QFile::ReadOther);
            result.ok = true;
            result.path = m_targetPath;
        }
    }
    finish(result);
}

// The completion is moved out before deleteLater and called last. The object is only deleted back
// in the event loop, so it is still valid during the call.
void KTFileDownloader::finish(Result result)
{
    if (m_done)
        return;
    m_done = true;
    if (!result.ok)
        qWarning("download of %s failed: %s", qPrintable(m_url.toDisplayString()), qPrintable(result.message));
    m_temp.reset(); // removes a temporary file that did not become the target
    Completion completion = std::move(m_completion);
    // True only when a context was passed and has since been destroyed, in which case the
    // completion is skipped.
    const bool contextGone = m_hasContext && !m_context;
    deleteLater();
    if (completion && !contextGone)
        completion(result);
}
