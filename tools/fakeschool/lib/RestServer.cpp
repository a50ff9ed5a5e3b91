/*
 * Holds the reference to SchoolData and a map from sign-in tokens to user ids. issueToken adds
 * tokens, and signedIn resolves the raw Authorization header through that map. The route helpers
 * wrap handlers in layers: routeSignedIn checks the token first, and routeSignedInWithBody then
 * requires a JSON object body, so a request without a valid token gets 401 before its body is
 * examined.
 */
#include "RestServer.h"

#include <QRandomGenerator>

namespace fake {

RestServer::RestServer(SchoolData &data, QObject *parent) : HttpServer(parent), m_data(data) {}

QByteArray RestServer::issueToken(qint64 userId)
{
    // 24 random bytes, filled as six 32-bit words, become a 48-character hex token.
    QByteArray raw(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(raw.data()),
                                         reinterpret_cast<quint32 *>(raw.data() + raw.size()));
    const QByteArray token = raw.toHex();
    // A user may hold several tokens at once; each stays valid until revoked.
    m_tokens.insert(token, userId);
    return token;
}

Student *RestServer::signedIn(const HttpRequest &request)
{
    // The whole trimmed header value is the token; no scheme prefix is stripped.
    const QByteArray token = request.header("authorization").trimmed();
    if (token.isEmpty())
        return nullptr;
    const auto it = m_tokens.constFind(token);
    if (it == m_tokens.constEnd())
        return nullptr;
    return m_data.studentById(it.value());
}

void RestServer::routeSignedIn(const QByteArray &method, const QString &pathRegex, UserHandler handler)
{
    // The handler is moved into the wrapper, and the token is looked up on every request, so
    // revoking a token takes effect on the next call.
    route(method, pathRegex, [this, handler = std::move(handler)](const HttpRequest &req) {
        Student *user = signedIn(req);
        if (!user)
            return Envelope::unauthorized();
        return handler(req, *user);
    });
}

// Bodies travel as JSON; anything else is refused the way a JSON-only service would.
static bool readJsonBody(const HttpRequest &req, QJsonObject *body, HttpResponse *refusal)
{
    // The check ignores case and only tests the prefix, so application/json; charset=utf-8 passes.
    if (!req.header("content-type").toLower().startsWith("application/json")) {
        *refusal = Envelope::unsupportedMediaType();
        return false;
    }
    if (!Envelope::readObject(req, body)) {
        *refusal = Envelope::fail(QStringLiteral("请求参数错误"));
        return false;
    }
    return true;
}

void RestServer::routeSignedInWithBody(const QByteArray &method, const QString &pathRegex, UserBodyHandler handler)
{
    // Wrapping routeSignedIn places the sign-in check before body parsing.
    routeSignedIn(method, pathRegex, [handler = std::move(handler)](const HttpRequest &req, Student &user) {
        QJsonObject body;
        HttpResponse refusal;
        if (!readJsonBody(req, &body, &refusal))
            return refusal;
        return handler(req, user, body);
    });
}

void RestServer::routeWithBody(const QByteArray &method, const QString &pathRegex, BodyHandler handler)
{
    route(method, pathRegex, [handler = std::move(handler)](const HttpRequest &req) {
        QJsonObject body;
        HttpResponse refusal;
        if (!readJsonBody(req, &body, &refusal))
            return refusal;
        return handler(req, body);
    });
}

bool RestServer::isSelf(const QJsonValue &value, const Student &user)
{
    qint64 id = 0;
    // An unreadable id counts as a mismatch, and callers answer it as unauthorized.
    return Envelope::readId(value, &id) && id == user.id;
}

bool RestServer::isSelf(const QString &text, const Student &user)
{
    qint64 id = 0;
    return Envelope::readId(text, &id) && id == user.id;
}

} // namespace fake
