#include "KTNetAPIClient.h"

#include "KTReplyDecoding.h"
#include "KTUploadTask.h"
#include "platform/KTCredentialStore.h"
#include "platform/KTDispatch.h"
#include "platform/KTNetworkGateway.h"
#include "platform/KTNotificationCenter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>

struct KTNetAPIClient::Callbacks {
    KTSuccessBlock success;
    KTFailBlock fail;
    KTDefaultBlock done;
    QPointer<QObject> context;
    bool hasContext = false;
    // The "Authorization" the request went out with: only a reply for the token still in use
    // hands over a new one, and only a 401 for it signs out.
    QByteArray sentAuthorization;

    // Checked before every callback: an earlier callback may have destroyed the context.
    bool alive() const { return !hasContext || context; }
};

namespace {

// What may stay unescaped in a path: the characters allowed in a URL's query
// (so '/', '?', '=' and '&' keep their meaning); space, '%' and non-ASCII are escaped.
const QByteArray kPathAllowed = QByteArrayLiteral("!$&'()*+,/:;=?@");
// A query key or value escapes the delimiters too, except '/' and '?'.
const QByteArray kQueryValueAllowed = QByteArrayLiteral("/?");

QByteArray escapeQueryComponent(const QString &text)
{
    return QUrl::toPercentEncoding(text, kQueryValueAllowed);
}

QString queryText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

// key=value pairs; lists as key[]=v, nested maps as key[sub]=v; keys sorted.
void appendQueryPairs(const QString &key, const QVariant &value, QList<QByteArray> &out)
{
    const int type = value.typeId();
    if (type == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            appendQueryPairs(key.isEmpty() ? it.key() : key + u'[' + it.key() + u']', it.value(), out);
    } else if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        const QVariantList list = value.toList();
        for (const QVariant &item : list)
            appendQueryPairs(key + QStringLiteral("[]"), item, out);
    } else if (!value.isValid() || value.isNull()) {
        out.append(escapeQueryComponent(key));
    } else {
        out.append(escapeQueryComponent(key) + '=' + escapeQueryComponent(queryText(value)));
    }
}

QByteArray queryString(const QVariantMap &params)
{
    QList<QByteArray> pairs;
    appendQueryPairs(QString(), params, pairs);
    return pairs.join('&');
}

} // namespace

KTNetAPIClient::KTNetAPIClient(const QUrl &baseURL, QObject *parent) : QObject(parent), m_baseURL(baseURL)
{
    m_waitingForToken = true;
    KTCredentialStore::sharedInstance().whenTokenLoaded(this, [this] { takeStoredToken(); });
}

void KTNetAPIClient::takeStoredToken()
{
    const KTCredentialStore &store = KTCredentialStore::sharedInstance();
    const QString token = store.token();
    if (!token.isEmpty())
        m_authorization = token.toUtf8();
    m_tokenUnreadable = m_authorization.isEmpty() && store.isTokenUnreadable();
    m_waitingForToken = false;
    // A request sent from a callback below waits behind the ones already held.
    while (!m_waiting.empty()) {
        const std::function<void()> sendHeld = std::move(m_waiting.front());
        m_waiting.pop_front();
        sendHeld();
    }
}

void KTNetAPIClient::takeLateStoredToken()
{
    const QString token = KTCredentialStore::sharedInstance().token();
    if (!m_tokenUnreadable || !m_authorization.isEmpty() || token.isEmpty())
        return;
    m_authorization = token.toUtf8();
    m_tokenUnreadable = false;
}

KTNetAPIClient::~KTNetAPIClient() = default;

void KTNetAPIClient::GET(const QString &path, const QVariantMap &params, KTSuccessBlock success,
                         KTFailBlock fail, KTDefaultBlock done, QObject *context)
{
    requestDataWithPath(path, params, MethodGET, std::move(success), std::move(fail), std::move(done), context);
}

void KTNetAPIClient::POST(const QString &path, const QVariantMap &params, KTSuccessBlock success,
                          KTFailBlock fail, KTDefaultBlock done, QObject *context)
{
    requestDataWithPath(path, params, MethodPOST, std::move(success), std::move(fail), std::move(done), context);
}

void KTNetAPIClient::PUT(const QString &path, const QVariantMap &params, KTSuccessBlock success,
                         KTFailBlock fail, KTDefaultBlock done, QObject *context)
{
    requestDataWithPath(path, params, MethodPUT, std::move(success), std::move(fail), std::move(done), context);
}

QUrl KTNetAPIClient::urlForPath(const QString &path) const
{
    // Resolving "x" against "http://h/api" would drop "api": the base must end with '/'.
    QUrl base = m_baseURL;
    if (!base.path().endsWith(u'/'))
        base.setPath(base.path() + u'/');
    const QUrl relative = QUrl::fromEncoded(QUrl::toPercentEncoding(path, kPathAllowed), QUrl::StrictMode);
    const QUrl url = base.resolved(relative);
    // "http://elsewhere/x" and "//elsewhere/x" would carry the token to another host.
    if (!relative.scheme().isEmpty() || relative.toString(QUrl::FullyEncoded).startsWith(QLatin1String("//"))
        || url.scheme() != base.scheme() || url.host() != base.host() || url.port() != base.port())
        return {};
    return url;
}

void KTNetAPIClient::applyHeaders(QNetworkRequest &request) const
{
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("X-Platform", "PC");
    if (!m_authorization.isEmpty())
        request.setRawHeader("Authorization", m_authorization);
    request.setRawHeader("Referer", m_baseURL.toString(QUrl::FullyEncoded).toUtf8());
    request.setTransferTimeout(m_timeoutMs);
    // Even without a token: a sign-in's password must not follow a redirect elsewhere either.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
}

void KTNetAPIClient::requestDataWithPath(const QString &path, const QVariantMap &params, int methodType,
                                         KTSuccessBlock success, KTFailBlock fail, KTDefaultBlock done,
                                         QObject *context)
{
    if (path.isEmpty() || methodType < MethodGET || methodType > MethodDELETE)
        return;

    ++m_pending;
    Callbacks callbacks{std::move(success), std::move(fail), std::move(done), QPointer<QObject>(context),
                        context != nullptr, {}};
    const QUrl url = urlForPath(path);
    if (url.isEmpty()) {
        // Failing later, as a reply would, keeps the caller's code after this call first.
        KTDispatch::async(this, [this, callbacks = std::move(callbacks)] { refuse(callbacks); });
        return;
    }
    if (m_waitingForToken) {
        m_waiting.push_back([this, url, params, methodType, callbacks = std::move(callbacks)] {
            if (callbacks.alive())
                send(url, params, methodType, callbacks);
            else
                requestEnded(); // nobody is left to hear the answer
        });
        return;
    }
    send(url, params, methodType, callbacks);
}

void KTNetAPIClient::send(const QUrl &target, const QVariantMap &params, int methodType, const Callbacks &sent)
{
    Callbacks callbacks = sent;
    callbacks.sentAuthorization = m_authorization;
    QUrl url = target;
    const bool paramsInQuery = methodType == MethodGET || methodType == MethodDELETE;
    if (paramsInQuery && !params.isEmpty()) {
        const QByteArray query = queryString(params);
        const QByteArray existing = url.query(QUrl::FullyEncoded).toUtf8();
        url.setQuery(QString::fromUtf8(url.hasQuery() ? existing + '&' + query : query), QUrl::StrictMode);
    }
    QNetworkRequest request(url);
    applyHeaders(request);

    static const QByteArray verbs[] = {"GET", "POST", "PUT", "DELETE"};
    const QByteArray body = paramsInQuery
        ? QByteArray()
        : QJsonDocument(QJsonObject::fromVariantMap(params)).toJson(QJsonDocument::Compact);
    QNetworkReply *reply = KTNetworkGateway::sharedInstance().send(verbs[methodType], request, body);
    KTNetworkGateway::abortWith(reply, this);
    connect(reply, &QNetworkReply::finished, this, [this, reply, callbacks] { finishRequest(reply, callbacks); });
}

void KTNetAPIClient::refuse(const Callbacks &cb)
{
    requestEnded();
    if (cb.fail && cb.alive())
        cb.fail(0, QString(), KTError::badURL());
    if (cb.done && cb.alive())
        cb.done();
}

void KTNetAPIClient::requestEnded()
{
    --m_pending;
    if (m_deleteWhenIdle && m_pending == 0)
        deleteLater();
}

int KTNetAPIClient::getHttpStatusCode(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

void KTNetAPIClient::resetAuthorizationHeader(QNetworkReply *reply, const QByteArray &sentAuthorization)
{
    if (!reply->hasRawHeader("Authorization"))
        return;
    // A reply to a request sent before a sign-in, a log-out or a newer token would bring back
    // a session that has ended since, and hand it to whoever signs in next.
    if (sentAuthorization != m_authorization)
        return;
    const QByteArray token = reply->rawHeader("Authorization");
    if (token.isEmpty())
        return; // an empty header carries no token
    m_authorization = token;
    m_tokenUnreadable = false;
    KTCredentialStore &store = KTCredentialStore::sharedInstance();
    const QString text = QString::fromUtf8(token);
    if (store.token() != text)
        store.setToken(text);
}

void KTNetAPIClient::finishRequest(QNetworkReply *reply, const Callbacks &cb)
{
    reply->deleteLater();
    requestEnded();

    const int status = getHttpStatusCode(reply);
    // Closed after an abort; past the bound it is no answer to read.
    const QByteArray body = reply->isOpen() && !KTNetworkGateway::replyTooLarge(reply) ? reply->readAll() : QByteArray();
    const bool httpSuccess = KTNetworkGateway::succeeded(reply);

    auto runFail = [&cb](int failStatus, const QString &message, const KTError &error) {
        if (cb.fail && cb.alive())
            cb.fail(failStatus, message, error);
        if (cb.done && cb.alive())
            cb.done();
    };

    if (httpSuccess) {
        const KTReplyDecoding::Envelope envelope = KTReplyDecoding::envelope(body);
        if (body.isEmpty() || envelope.decoded)
            resetAuthorizationHeader(reply, cb.sentAuthorization);
        if (!envelope.decoded) {
            // An empty or unreadable body still has to end the request for the caller.
            runFail(status, QString(), KTError::cannotParseResponse());
            return;
        }
        if (envelope.succeeded) {
            if (cb.success && cb.alive())
                cb.success(envelope.data);
            if (cb.done && cb.alive())
                cb.done();
        } else {
            runFail(200, envelope.message, KTError{0, QString()});
        }
        return;
    }

    if (status == 401 && isForTokenInUse(cb.sentAuthorization)) {
        // The service refused the token: later requests must not keep sending it.
        clearAuthorization();
        // The sign-out has to happen before the caller hears of the failure.
        KTNotificationCenter::defaultCenter().post(HttpUnauthorizedNotification);
    }
    runFail(status, KTReplyDecoding::envelope(body).message, KTError::fromReply(reply));
}

bool KTNetAPIClient::isForTokenInUse(const QByteArray &sentAuthorization) const
{
    // A reply to a request sent before a sign-in, a log-out or a new token speaks of a token
    // nobody uses any more; and without the token the keyring could not hand over, the
    // service cannot tell who is signed in.
    return sentAuthorization == m_authorization && !m_tokenUnreadable;
}

void KTNetAPIClient::deleteWhenIdle()
{
    m_deleteWhenIdle = true;
    if (m_pending == 0)
        deleteLater();
}

namespace {
int g_uploadTimeoutMs = KTNetAPIClient::defaultUploadTimeoutMs;
}

int KTNetAPIClient::uploadTimeout()
{
    return g_uploadTimeoutMs;
}

void KTNetAPIClient::setUploadTimeoutForTesting(int ms)
{
    g_uploadTimeoutMs = ms;
}

void KTNetAPIClient::uploadHomeworkWithParams(const QVariantMap &params, const QStringList &images,
                                              const QStringList &audios, const QList<KTUploadAttachment> &attaches,
                                              KTSuccessBlock success, KTFailBlock fail, KTDefaultBlock done,
                                              QObject *context)
{
    KTUploadTask::start(params, images, audios, attaches, std::move(success), std::move(fail), std::move(done),
                        context, uploadTimeout());
}

void KTNetAPIClient::uploadImages(const QStringList &images, KTSuccessBlock success, KTFailBlock fail,
                                  QObject *context)
{
    KTUploadTask::start({}, images, {}, {}, std::move(success), std::move(fail), {}, context, uploadTimeout());
}
