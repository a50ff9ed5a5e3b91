#pragma once

#include "KTNetAPIClient.h"

#include <QObject>
#include <QPointer>

class QFile;
class QNetworkReply;

// One multipart upload to the upload server, through the network gateway. Remote attachments
// are downloaded first; the task deletes itself once the reply has been handed over. A file
// that cannot be read or an attachment that cannot be fetched fails the whole upload before
// anything is sent: a part sent empty would lose the student's work without a word.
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
    void failBeforeSending(const KTError &error);
    void finish(QNetworkReply *reply);
    bool isContextAlive() const { return !m_hasContext || m_context; }

    QVariantMap m_params;
    QList<Part> m_parts;
    int m_downloadsLeft = 0;
    bool m_failed = false;
    int m_timeoutMs;
    KTSuccessBlock m_success;
    KTFailBlock m_fail;
    QPointer<QObject> m_context;
    bool m_hasContext;
};
