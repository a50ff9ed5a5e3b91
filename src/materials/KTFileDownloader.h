#pragma once

#include "platform/KTFileName.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkReply;
class QTemporaryFile;

// Fetches one remote file onto a path of the caller's. The body is written to a temporary file
// beside the target as it arrives and becomes the target only when the transfer is complete
// and the server answered with success (2xx); a target that exists by then is never replaced.
// Any failure leaves no file behind and says why.
//
//     KTFileDownloader::download(url, path, this, [](const KTFileDownloader::Result &r) { ... });
class KTFileDownloader : public QObject {
    Q_OBJECT
public:
    enum class Failure {
        None,
        NotRemote,     // the address is not http(s)
        BadTarget,     // the target's folder cannot be written
        HttpStatus,    // the server answered with a status other than 2xx
        Network,       // the transfer broke off or timed out
        Incomplete,    // fewer bytes arrived than announced
        Exists,        // a file appeared at the target meanwhile
    };
    struct Result {
        bool ok = false;
        QString path; // the target path (set on success)
        Failure failure = Failure::None;
        int httpStatus = 0; // 0 without a response
        QString message;    // for logs, not for the student
    };
    using Completion = std::function<void(const Result &)>;

    // Starts the transfer; `completion` runs once on the main thread, unless `context` is gone
    // by then (the transfer is abandoned then and its temporary file removed).
    static KTFileDownloader *download(const QUrl &url, const QString &targetPath, QObject *context,
                                      Completion completion);

    // Whether `url` may be fetched: http or https with a host.
    static bool isRemote(const QUrl &url);

    // The longest file name most file systems take, in bytes of UTF-8.
    static constexpr int kMaxNameBytes = KTFileName::kMaxBytes;

    // A name that stays a single entry inside a folder: the last path component of `name` (either
    // separator), without control characters and leading dots or spaces, short enough that
    // `reservedBytes` more still fit (cut as KTFileName::fit cuts). Empty when nothing usable is left
    // ("..", "/", "").
    static QString plainFileName(const QString &name, int reservedBytes = 0);

    // The user's Downloads folder (created when missing); empty when there is none.
    static QString downloadsFolder();

    void abort();

private:
    KTFileDownloader(const QUrl &url, const QString &targetPath, QObject *context, Completion completion);
    ~KTFileDownloader() override;
    void start();
    void onReadyRead();
    void onFinished();
    void failLater(const Result &result);
    void finish(Result result);

    QUrl m_url;
    QString m_targetPath;
    QPointer<QObject> m_context;
    bool m_hasContext = false;
    Completion m_completion;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QTemporaryFile> m_temp;
    qint64 m_received = 0;
    bool m_writeFailed = false;
    bool m_done = false;
};
