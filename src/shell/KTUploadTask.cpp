/*
 * Sends one multipart POST to the upload server. start makes a task that owns itself, opens each
 * local file and fetches each remote attachment, collecting the parts in m_parts. sendWhenReady
 * posts once no fetch is pending. The first unreadable file or failed fetch sets m_failed, which
 * stops further parts and the send, and reports once through the fail block on a later turn.
 * Reports are dropped when a given context object has been destroyed. The task deletes itself
 * after reporting.
 */
#include "KTUploadTask.h"

#include "KTReplyDecoding.h"
#include "platform/KTDispatch.h"
#include "platform/KTNetworkGateway.h"
#include "platform/KTSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkReply>

namespace {

// A file name inside a quoted header parameter: quotes and line breaks would end the header.
QByteArray quotedHeaderValue(const QString &text)
{
    // Only these three characters are percent-escaped, and all other text passes as UTF-8: a"b
    // becomes a%22b.
    QByteArray out = text.toUtf8();
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return out;
}

bool isRemote(const QString &url)
{
    // The scheme is matched anywhere in the text and in any case, so HTTPS in capitals also counts
    // as remote.
    return url.contains(QLatin1String("http://"), Qt::CaseInsensitive)
        || url.contains(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString localPathOf(QString address)
{
    return address.remove(QLatin1String("file://"));
}

// The message handed to the fail block with every failure, next to the status and the error.
const QString kFailMessage = QStringLiteral("上传失败");

} // namespace

QUrl KTUploadTask::uploadUrl()
{
    QString base = KTSettings::sharedInstance().uploadBaseUrl.toString(QUrl::FullyEncoded);
    // A base ending in up// becomes up, and the joined address ends up/api/v1/upload, with no
    // doubled slash.
    while (base.endsWith(u'/'))
        base.chop(1); // the address is joined with a '/' of its own
    return QUrl(QStringLiteral("%1/%2").arg(base, QStringLiteral("api/v1/upload")));
}

void KTUploadTask::start(const QVariantMap &params, const QStringList &images, const QStringList &audios,
                         const QList<KTUploadAttachment> &attaches, KTSuccessBlock success, KTFailBlock fail,
                         KTDefaultBlock done, QObject *context, int timeoutMs)
{
    // The caller's completion belongs to the moment the body is built, not to the reply.
    if (done)
        done();

    // The task has no parent. Only its own deleteLater, after it has reported, ends it.
    auto *task = new KTUploadTask(params, std::move(success), std::move(fail), context, timeoutMs);
    // Parts go in order: audios, then images, then attachments. Each numbering starts at 0, so two
    // images become homeworkImage0.png and homeworkImage1.png.
    for (int i = 0; i < audios.size(); ++i)
        task->addLocalPart(QStringLiteral("homeworkAudio%1.mp3").arg(i), localPathOf(audios.at(i)));
    for (int i = 0; i < images.size(); ++i)
        task->addLocalPart(QStringLiteral("homeworkImage%1.png").arg(i), localPathOf(images.at(i)));
    for (const KTUploadAttachment &attach : attaches) {
        if (isRemote(attach.url))
            task->addRemotePart(attach.name, QUrl(attach.url.trimmed()));
        else
            task->addLocalPart(attach.name, localPathOf(attach.url));
    }
    // With no remote attachments this sends at once. Otherwise the last successful download calls
    // it again. After a failure nothing is sent.
    task->sendWhenReady();
}

KTUploadTask::KTUploadTask(const QVariantMap &params, KTSuccessBlock success, KTFailBlock fail,
                           QObject *context, int timeoutMs)
    : m_params(params),
      m_timeoutMs(timeoutMs),
      m_success(std::move(success)),
      m_fail(std::move(fail)),
      m_context(context),
      m_hasContext(context != nullptr)
{
}

void KTUploadTask::addLocalPart(const QString &fileName, const QString &path)
{
    // Once a part has failed, later parts are skipped, so only the first failure is reported.
    if (m_failed)
        return;
    // Parented to the task, so a file that is never sent is closed with the task. send reparents
    // it to the multipart body.
    auto *file = new QFile(path, this);
    if (!file->open(QIODevice::ReadOnly)) {
        // Existence is checked only after open fails, to choose between a permission error and a
        // missing file.
        const bool exists = QFileInfo::exists(path);
        delete file;
        failBeforeSending({exists ? KTError::NoPermissionsToReadFile : KTError::FileDoesNotExist,
                           QStringLiteral("Cannot read the file for \"%1\".").arg(fileName)});
        return;
    }
    m_parts.append(Part{fileName, file, {}});
}

void KTUploadTask::addRemotePart(const QString &fileName, const QUrl &url)
{
    if (m_failed)
        return;
    // The slot is reserved now, so the part keeps its place even when downloads finish out of
    // order. The reply fills it by this index.
    const qsizetype index = m_parts.size();
    m_parts.append(Part{fileName, nullptr, {}});
    ++m_downloadsLeft;
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = KTNetworkGateway::sharedInstance().get(request);
    KTNetworkGateway::abortWith(reply, this);
    connect(reply, &QNetworkReply::finished, this, [this, reply, index, fileName] {
        reply->deleteLater();
        // A fetch that finishes after another part failed is dropped without touching the counter.
        if (m_failed)
            return;
        if (!KTNetworkGateway::succeeded(reply)) {
            KTError error = KTError::fromReply(reply);
            error.description = QStringLiteral("Cannot fetch the attachment \"%1\": %2").arg(fileName, error.description);
            failBeforeSending(error);
            return;
        }
        // The counter drops only on success, so a failed fetch keeps it above zero and send never
        // runs.
        m_parts[index].data = reply->readAll();
        --m_downloadsLeft;
        sendWhenReady();
    });
}

void KTUploadTask::sendWhenReady()
{
    if (!m_failed && m_downloadsLeft == 0)
        send();
}

void KTUploadTask::failBeforeSending(const KTError &error)
{
    if (m_failed)
        return;
    // Set at once, so every later add and every pending download is ignored from here on.
    m_failed = true;
    // Later, as a reply would: the caller's completion has run and its code after the call too.
    KTDispatch::async(this, [this, error] {
        deleteLater(); // stops the attachments still on their way
        // The context is checked when the report is delivered, not when the failure happened. The
        // status is 0 because no request was sent.
        if (m_fail && isContextAlive())
            m_fail(0, kFailMessage, error);
    });
}

void KTUploadTask::send()
{
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // Each param becomes a text field named by its key. Its value is converted with toString, so a
    // value with no string form sends an empty body.
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it) {
        QHttpPart field;
        field.setRawHeader("Content-Disposition", "form-data; name=\"" + quotedHeaderValue(it.key()) + '"');
        field.setBody(it.value().toString().toUtf8());
        multiPart->append(field);
    }
    // Every file part uses the field name "upload" and differs only by its filename.
    for (Part &part : m_parts) {
        QHttpPart filePart;
        filePart.setRawHeader("Content-Disposition",
                              "form-data; name=\"upload\"; filename=\"" + quotedHeaderValue(part.fileName) + '"');
        filePart.setRawHeader("Content-Type", "application/octet-stream");
        if (part.file) {
            // The multipart takes the file over, so the file lives as long as the body it feeds.
            part.file->setParent(multiPart);
            filePart.setBodyDevice(part.file);
        } else {
            filePart.setBody(part.data);
        }
        multiPart->append(filePart);
    }

    QNetworkRequest request(uploadUrl());
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = KTNetworkGateway::sharedInstance().send("POST", request, multiPart);
    KTNetworkGateway::abortWith(reply, this);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void KTUploadTask::finish(QNetworkReply *reply)
{
    // Deletion is deferred, so the members used below stay valid until control returns to the
    // event loop.
    deleteLater();
    reply->deleteLater();
    const bool alive = isContextAlive();
    // This is 0 when the reply carries no HTTP status, as after a network error.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Closed after an abort; past the bound it is no answer to read.
    const QByteArray body = reply->isOpen() && !KTNetworkGateway::replyTooLarge(reply) ? reply->readAll() : QByteArray();

    // A successful transfer whose body is empty or not JSON is still a failure, reported as a
    // parse error with the HTTP status.
    if (KTNetworkGateway::succeeded(reply)) {
        const std::optional<QJsonValue> value = KTReplyDecoding::uploadReply(body);
        if (!value) {
            if (m_fail && alive)
                m_fail(status, kFailMessage, KTError::cannotParseResponse());
            return;
        }
        if (m_success && alive)
            m_success(*value);
        return;
    }
    // A transport or HTTP failure, with the error built from the reply itself.
    if (m_fail && alive)
        m_fail(status, kFailMessage, KTError::fromReply(reply));
}
