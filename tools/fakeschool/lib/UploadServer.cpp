/*
 * Accepts multipart uploads and serves the stored files back. receive() parses the body with
 * MultipartParser and hands each file part to store(). store() keeps the file in m_files, keyed by
 * number and cleaned name, and raises m_nextNumber past any number it stores. Each upload is then
 * recorded in m_uploads and announced through uploaded(). The GET route looks up files by the same
 * key and supports a single byte range.
 */
#include "UploadServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <algorithm>

namespace fake {

namespace {

// Every error reply has the same shape: {"msg": text} with the given HTTP status.
HttpResponse message(const QString &msg, int status)
{
    return HttpResponse::json(QJsonDocument(QJsonObject{{QStringLiteral("msg"), msg}}).toJson(QJsonDocument::Compact),
                              status);
}

// A stored name is a plain file name: whatever path a client puts into it is dropped.
QString plainName(const QString &name)
{
    // Backslashes are treated as slashes and everything up to the last one is dropped. For
    // example, "C:\a\b.png" gives "b.png". A name ending in a slash, ".", or ".." becomes "file".
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    n = n.mid(n.lastIndexOf(QLatin1Char('/')) + 1);
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String(".."))
        n = QStringLiteral("file");
    return n;
}

} // namespace

UploadServer::UploadServer(QObject *parent) : HttpServer(parent)
{
    route("POST", QStringLiteral("/api/v1/upload"), [this](const HttpRequest &req) { return receive(req); });
    route("GET", QStringLiteral("/files/(\\d+)/([^/]+)"), [this](const HttpRequest &req) {
        const StoredFile *f = file(req.match.captured(1).toInt(), req.match.captured(2));
        if (!f)
            return message(QStringLiteral("no such file"), 404);
        // Media players read parts of a file ("Range: bytes=FIRST-[LAST]"); one range is enough.
        static const QRegularExpression range(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
        const QRegularExpressionMatch m = range.match(QString::fromLatin1(req.header("range")).trimmed());
        const qint64 size = f->data.size();
        if (m.hasMatch()) {
            const qint64 first = m.captured(1).toLongLong();
            // For a 1000-byte file, "bytes=100-" gives 100..999 and "bytes=900-5000" clamps last
            // to 999. "bytes=1000-" gives 416. A suffix form such as "bytes=-500" does not match,
            // so the whole file is returned.
            const qint64 last = m.captured(2).isEmpty() ? size - 1 : std::min(m.captured(2).toLongLong(), size - 1);
            if (first >= size || last < first)
                return HttpResponse::bytes({}, f->contentType, 416)
                    .withHeader("Content-Range", "bytes */" + QByteArray::number(size));
            // Both ends are inclusive, hence the +1 in the length.
            return HttpResponse::bytes(f->data.mid(first, last - first + 1), f->contentType, 206)
                .withHeader("Accept-Ranges", "bytes")
                .withHeader("Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                                                 + QByteArray::number(size));
        }
        // Without a usable Range header, the whole file is sent with status 200.
        return HttpResponse::bytes(f->data, f->contentType).withHeader("Accept-Ranges", "bytes");
    });
}

QUrl UploadServer::fileUrl(const QUrl &base, int number, const QString &name)
{
    return QUrl(base.toString() + QStringLiteral("/files/%1/").arg(number)
                + QString::fromLatin1(QUrl::toPercentEncoding(plainName(name))));
}

QUrl UploadServer::store(int number, const QString &name, const QByteArray &data, const QByteArray &contentType)
{
    StoredFile f;
    f.number = number;
    f.name = plainName(name);
    f.data = data;
    f.contentType = contentType;
    // The type is guessed from the file extension only when none was given or it is the generic
    // one. Unknown extensions stay "application/octet-stream".
    if (f.contentType.isEmpty() || f.contentType == "application/octet-stream") {
        // Serve pictures and documents with their own type so that viewers take them.
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(f.name, QMimeDatabase::MatchExtension);
        f.contentType = mime.isDefault() ? QByteArray("application/octet-stream") : mime.name().toLatin1();
    }
    f.url = fileUrl(baseUrl(), number, f.name);
    // Storing the same number and name again replaces the earlier file.
    m_files.insert(qMakePair(number, f.name), f);
    // Seeding at number 0 leaves the next number at 1. Storing at 5 makes the next upload use 6.
    m_nextNumber = std::max(m_nextNumber, number + 1);
    return f.url;
}

const UploadServer::StoredFile *UploadServer::file(int number, const QString &name) const
{
    const auto it = m_files.constFind(qMakePair(number, name));
    return it == m_files.constEnd() ? nullptr : &it.value();
}

HttpResponse UploadServer::receive(const HttpRequest &req)
{
    // Checked before parsing, so refused uploads are neither recorded nor signalled.
    if (m_failStatus > 0)
        return message(QStringLiteral("upload refused (%1)").arg(m_failStatus), m_failStatus);
    const QByteArray boundary = MultipartParser::boundary(req.header("content-type"));
    if (boundary.isEmpty())
        return message(QStringLiteral("expected multipart/form-data with a boundary"), 400);
    Upload upload;
    upload.headers = req.headers;
    QString error;
    if (!MultipartParser::parse(req.body, boundary, &upload.parts, &error))
        return message(error, 400);

    QJsonArray result;
    // Each file part gets its own number, because store() advances m_nextNumber. Two files in one
    // request are stored as 1 and 2. Form fields remain only in upload.parts.
    for (const MultipartPart &part : upload.parts) {
        if (!part.isFile())
            continue;
        const QUrl url = store(m_nextNumber, part.fileName, part.data, part.contentType);
        upload.urls.append(url);
        result.append(QJsonObject{{QStringLiteral("CloudUrl"), url.toString()}});
    }
    // Recorded and signalled even when the request carried no file parts.
    m_uploads.append(upload);
    emit uploaded(upload);
    return HttpResponse::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}).toJson(QJsonDocument::Compact));
}

} // namespace fake
