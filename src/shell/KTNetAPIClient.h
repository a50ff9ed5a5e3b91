#pragma once

#include "platform/KTError.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <deque>
#include <functional>

class QNetworkReply;
class QNetworkRequest;

// The callbacks of every request. The message of a failure is a null QString when the reply
// had none.
using KTSuccessBlock = std::function<void(const QJsonValue &)>;
using KTFailBlock = std::function<void(int status, const QString &message, const KTError &error)>;
using KTDefaultBlock = std::function<void()>;

// One attachment of a homework upload: a local file ("file://" prefixes are dropped) or an
// address on the web, sent under its own file name.
struct KTUploadAttachment {
    QString url;
    QString name;
};

// The REST service's client: JSON in and out, the service's envelope {"code", "data", "msg"},
// the sign-in token handed from every successful reply into later requests (a reply to a
// request sent with a token replaced or dropped since hands over nothing), and HTTP 401
// announced through HttpUnauthorizedNotification when it refuses the token in use (a late 401
// for a token replaced since, by a sign-in or a log-out, signs nobody out). All callbacks run
// on the GUI thread.
// Requests never leave the REST service's origin: a path that names another address is
// refused, and redirects stay within the origin, so the token reaches no other host.
class KTNetAPIClient : public QObject {
    Q_OBJECT
public:
    enum MethodType { MethodGET = 0, MethodPOST = 1, MethodPUT = 2, MethodDELETE = 3 };
    static constexpr int defaultTimeoutMs = 15000;
    static constexpr int defaultUploadTimeoutMs = 120000;

    // Takes the stored sign-in token for the "Authorization" header. While the credential
    // store is still reading it, requests wait (in order) instead of going out without it.
    explicit KTNetAPIClient(const QUrl &baseURL, QObject *parent = nullptr);
    ~KTNetAPIClient() override;

    QUrl baseURL() const { return m_baseURL; }
    // The "Authorization" header of the next request (empty: none is sent).
    QByteArray authorization() const { return m_authorization; }
    // Sends no "Authorization" header any more, until a reply hands over a new token (log-out;
    // an HTTP 401 does it by itself).
    void clearAuthorization()
    {
        m_authorization.clear();
        m_tokenUnreadable = false;
    }

    // Sends one request. An empty path or a method type outside 0..3 sends nothing and calls
    // nothing. A path that is a whole address (scheme or host of its own) sends nothing and
    // fails with status 0 and KTError::BadURL. A reply body past the network gateway's bound
    // fails with KTError::DataLengthExceedsMaximum. When `context` is given and destroyed
    // before the reply, no callback runs.
    void requestDataWithPath(const QString &path, const QVariantMap &params, int methodType,
                             KTSuccessBlock success, KTFailBlock fail, KTDefaultBlock done,
                             QObject *context = nullptr);
    void GET(const QString &path, const QVariantMap &params, KTSuccessBlock success, KTFailBlock fail,
             KTDefaultBlock done, QObject *context = nullptr);
    void POST(const QString &path, const QVariantMap &params, KTSuccessBlock success, KTFailBlock fail,
              KTDefaultBlock done, QObject *context = nullptr);
    void PUT(const QString &path, const QVariantMap &params, KTSuccessBlock success, KTFailBlock fail,
             KTDefaultBlock done, QObject *context = nullptr);

    // Multipart uploads to the upload server (settings' upload base address + "api/v1/upload"),
    // without the REST headers. `done` runs once, before the call returns. Success hands over
    // the whole decoded reply; failure the HTTP status (0 without a response), "上传失败" and
    // the error. A file that cannot be read or an attachment that cannot be fetched fails the
    // upload (status 0) before anything is sent. When `context` is given and destroyed before
    // the reply, no callback runs.
    static void uploadHomeworkWithParams(const QVariantMap &params, const QStringList &images,
                                         const QStringList &audios, const QList<KTUploadAttachment> &attaches,
                                         KTSuccessBlock success, KTFailBlock fail, KTDefaultBlock done,
                                         QObject *context = nullptr);
    static void uploadImages(const QStringList &images, KTSuccessBlock success, KTFailBlock fail,
                             QObject *context = nullptr);

    int timeout() const { return m_timeoutMs; }
    void setTimeoutForTesting(int ms) { m_timeoutMs = ms; }
    static int uploadTimeout();
    static void setUploadTimeoutForTesting(int ms);

    // Requests sent or waiting for the stored token, whose callbacks have not run yet.
    int pendingRequests() const { return m_pending; }
    // Takes the token the keyring handed over after its read had given up, when the client has
    // had none since (no reply brought one, no log-out dropped it). The start-up calls it when it
    // restores the student with that token.
    void takeLateStoredToken();
    // Whether requests wait for the credential store's read of the token.
    bool isWaitingForToken() const { return m_waitingForToken; }
    // Deletes the client once its pending requests have called back (a replaced default client).
    void deleteWhenIdle();

private:
    struct Callbacks;
    // Null when the path would leave the base address's origin.
    QUrl urlForPath(const QString &path) const;
    void applyHeaders(QNetworkRequest &request) const;
    void send(const QUrl &url, const QVariantMap &params, int methodType, const Callbacks &callbacks);
    void takeStoredToken();
    void refuse(const Callbacks &callbacks);
    void requestEnded();
    void finishRequest(QNetworkReply *reply, const Callbacks &callbacks);
    static int getHttpStatusCode(QNetworkReply *reply);
    // Takes the reply's token only when the request went out with the token in use.
    void resetAuthorizationHeader(QNetworkReply *reply, const QByteArray &sentAuthorization);
    bool isForTokenInUse(const QByteArray &sentAuthorization) const;

    QUrl m_baseURL;
    QByteArray m_authorization;
    // The keyring held a token it did not hand over, and no reply has brought one since.
    bool m_tokenUnreadable = false;
    bool m_waitingForToken = false;
    std::deque<std::function<void()>> m_waiting; // requests held until the token is read
    int m_timeoutMs = defaultTimeoutMs;
    int m_pending = 0;
    bool m_deleteWhenIdle = false;
};
