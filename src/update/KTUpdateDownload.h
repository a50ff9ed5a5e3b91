#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkReply;
class QTemporaryFile;

// One attempt to download the update package into the user's Downloads folder.
//
// The package is received into a hidden temporary file beside its target, checked with
// KTInstallerVerifier and only then moved onto the target name in one step, so a file the
// user already has under that name stays untouched until a complete, verified package
// replaces it. The target name is a plain file name taken from the last segment of the
// address's path (never a path, never the query), or a fixed name when none is usable.
// A transfer that receives nothing for stallTimeout() fails.
//
// Signals arrive on the GUI thread; after cancel() (or destruction) none arrives and
// nothing more is written.
class KTUpdateDownload : public QObject {
    Q_OBJECT
public:
    enum class Failure { Transfer, Verification, Replace };
    static constexpr int defaultStallTimeoutMs = 30000;

    explicit KTUpdateDownload(const QUrl &url, QObject *parent = nullptr);
    ~KTUpdateDownload() override;

    void start();
    void cancel();
    bool isRunning() const { return m_running; }

    QUrl url() const { return m_url; }
    QString targetPath() const;

    static QString downloadsFolder();
    // A plain, safe file name for the package at `url`.
    static QString targetFileName(const QUrl &url);
    static QString fallbackFileName() { return QStringLiteral("harborvale-update.deb"); }

    static int stallTimeout();
    static void setStallTimeoutForTesting(int ms);

signals:
    // Percent received, 0 to 100, whenever the size is known.
    void progressed(double percent);
    // The verified package is in place at `path`.
    void succeeded(const QString &path);
    void failed(KTUpdateDownload::Failure failure);

private:
    void onReadyRead();
    void onFinished();
    void onVerified(bool verified);
    void fail(Failure failure);
    void discardTemporary();

    QUrl m_url;
    QString m_folder;
    QString m_fileName;
    QPointer<QNetworkReply> m_reply;
    QTemporaryFile *m_temporary = nullptr;
    bool m_running = false;
    bool m_cancelled = false;
    bool m_writeFailed = false;
};
