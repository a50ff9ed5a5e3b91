#include "KTUploadTask.h"

#include "platform/KTSettings.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

// A file name inside a quoted header parameter: quotes and line breaks would end the header.
QByteArray quotedHeaderValue(const QString &text)
{
    QByteArray out = text.toUtf8();
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return out;
}

bool isRemote(const QString &url)
{
    return url.contains(QLatin1String("http://"), Qt::CaseInsensitive)
        || url.contains(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString localPathOf(QString address)
{
    return address.remove(QLatin1String("file://"));
}

} // namespace

QUrl KTUploadTask::uploadUrl()
{
    QString base = KTSettings::sharedInstance().uploadBaseUrl.toString(QUrl::FullyEncoded);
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

    auto *task = new KTUploadTask(params, std::move(success), std::move(fail), context, timeoutMs);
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
    task->sendWhenReady();
}

KTUploadTask::KTUploadTask(const QVariantMap &params, KTSuccessBlock success, KTFailBlock fail,
                           QObject *context, int timeoutMs)
    : m_manager(new QNetworkAccessManager(this)),
      m_params(params),
      m_timeoutMs(timeoutMs),
      m_success(std::move(success)),
      m_fail(std::move(fail)),
      m_context(context),
      m_hasContext(context != nullptr)
{
}

void KTUploadTask::addLocalPart(const QString &fileName, const QString &path)
{
    // An unreadable file still yields its (empty) part, so the reply's list keeps the
    // caller's order.
    Part part{fileName, nullptr, {}};
    auto *file = new QFile(path, this);
    if (file->open(QIODevice::ReadOnly))
        part.file = file;
    else
        delete file;
    m_parts.append(part);
}

void KTUploadTask::addRemotePart(const QString &fileName, const QUrl &url)
{
    const qsizetype index = m_parts.size();
    m_parts.append(Part{fileName, nullptr, {}});
    ++m_downloadsLeft;
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = m_manager->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, index] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
            m_parts[index].data = reply->readAll();
        --m_downloadsLeft;
        sendWhenReady();
    });
}

void KTUploadTask::sendWhenReady()
{
    if (m_downloadsLeft == 0)
        send();
}

void KTUploadTask::send()
{
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it) {
        QHttpPart field;
        field.setRawHeader("Content-Disposition", "form-data; name=\"" + quotedHeaderValue(it.key()) + '"');
        field.setBody(it.value().toString().toUtf8());
        multiPart->append(field);
    }
    for (Part &part : m_parts) {
        QHttpPart filePart;
        filePart.setRawHeader("Content-Disposition",
                              "form-data; name=\"upload\"; filename=\"" + quotedHeaderValue(part.fileName) + '"');
        filePart.setRawHeader("Content-Type", "application/octet-stream");
        if (part.file) {
            part.file->setParent(multiPart);
            filePart.setBodyDevice(part.file);
        } else {
            filePart.setBody(part.data);
        }
        multiPart->append(filePart);
    }

    QNetworkRequest request(uploadUrl());
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = m_manager->post(request, multiPart);
    multiPart->setParent(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void KTUploadTask::finish(QNetworkReply *reply)
{
    deleteLater(); // takes the manager and the reply with it
    const bool alive = !m_hasContext || m_context;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray(); // closed after an abort
    const QString failMessage = QStringLiteral("上传失败");

    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
        if (body.isEmpty() || parseError.error != QJsonParseError::NoError) {
            if (m_fail && alive)
                m_fail(status, failMessage, KTError::cannotParseResponse());
            return;
        }
        const QJsonValue value = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        if (m_success && alive)
            m_success(value);
        return;
    }
    if (m_fail && alive)
        m_fail(status, failMessage, KTError::fromReply(reply));
}
