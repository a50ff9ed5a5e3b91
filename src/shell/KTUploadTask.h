#pragma once

#include "KTNetAPIClient.h"

#include <QObject>
#include <QPointer>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

// One multipart upload to the upload server, with a network manager of its own that lives
// exactly as long as the upload. Remote attachments are downloaded first; the task deletes
// itself once the reply has been handed over.
class KTUploadTask : public QObject {
    Q_OBJECT
public:
    static void start(const QVariantMap &params, const QStringList &images, const QStringList &audios,
                      const QList<KTUploadAttachment> &attaches, KTSuccessBlock success, KTFailBlock fail,
                      KTDefaultBlock done, QObject *context, int timeoutMs);

    static QUrl uploadUrl();

private:
    struct Part {
        QString fileName;
        QFile *file = nullptr; // a local file, opened when the upload was asked for
        QByteArray data;       // a downloaded attachment
    };

    KTUploadTask(const QVariantMap &params, KTSuccessBlock success, KTFailBlock fail, QObject *context,
                 int timeoutMs);
    void addLocalPart(const QString &fileName, const QString &path);
    void addRemotePart(const QString &fileName, const QUrl &url);
    void sendWhenReady();
    void send();
    void finish(QNetworkReply *reply);

    QNetworkAccessManager *m_manager;
    QVariantMap m_params;
    QList<Part> m_parts;
    int m_downloadsLeft = 0;
    int m_timeoutMs;
    KTSuccessBlock m_success;
    KTFailBlock m_fail;
    QPointer<QObject> m_context;
    bool m_hasContext;
};
