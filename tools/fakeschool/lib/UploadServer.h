#pragma once

#include "HttpServer.h"
#include "MultipartParser.h"

namespace fake {

// The upload server: POST "/api/v1/upload" (multipart/form-data) keeps every file part in
// memory and answers {"result": [{"CloudUrl": …}, …]}, one entry per file part in part
// order; GET on a CloudUrl serves the file back. Number 0 holds the seeded media.
class UploadServer : public HttpServer {
    Q_OBJECT
public:
    struct StoredFile {
        int number = 0;
        QString name;
        QByteArray contentType;
        QByteArray data;
        QUrl url;
    };
    struct Upload {
        QHash<QByteArray, QByteArray> headers; // of the request
        QList<MultipartPart> parts;            // every part, form fields included
        QList<QUrl> urls;                      // one per file part
    };

    explicit UploadServer(QObject *parent = nullptr);

    // http://127.0.0.1:PORT/files/<number>/<name, escaped>
    static QUrl fileUrl(const QUrl &base, int number, const QString &name);

    // Keeps a file under a number of our choosing (0 for seeds) and gives its address.
    QUrl store(int number, const QString &name, const QByteArray &data, const QByteArray &contentType = {});
    const StoredFile *file(int number, const QString &name) const;
    const QList<Upload> &uploads() const { return m_uploads; }
    void clearUploads() { m_uploads.clear(); }

    // Answer every upload with this HTTP status and {"msg": …} instead (0: answer normally).
    void setFailStatus(int status) { m_failStatus = status; }
    int failStatus() const { return m_failStatus; }

signals:
    void uploaded(const fake::UploadServer::Upload &upload);

private:
    HttpResponse receive(const HttpRequest &request);

    QHash<QPair<int, QString>, StoredFile> m_files;
    QList<Upload> m_uploads;
    int m_nextNumber = 1;
    int m_failStatus = 0;
};

} // namespace fake
