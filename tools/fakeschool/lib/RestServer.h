#pragma once

#include "Envelope.h"
#include "HttpServer.h"
#include "SchoolData.h"

#include <QHash>

namespace fake {

// The REST service: routes of every family (AccountApi, LessonApi, LearnApi…) on one port,
// with the sign-in tokens it hands out in the "Authorization" reply header.
class RestServer : public HttpServer {
    Q_OBJECT
public:
    explicit RestServer(SchoolData &data, QObject *parent = nullptr);

    SchoolData &data() { return m_data; }

    // A fresh token for the user, as the sign-in hands it out; tests use it to skip signing in.
    QByteArray issueToken(qint64 userId);
    void revokeToken(const QByteArray &token) { m_tokens.remove(token); }
    void revokeAllTokens() { m_tokens.clear(); }
    // The user whose token the request carries in "Authorization"; null when none or unknown.
    Student *signedIn(const HttpRequest &request);

    using UserHandler = std::function<HttpResponse(const HttpRequest &, Student &)>;
    // A route for signed-in users only: others get HTTP 401 with {"msg": …}.
    void routeSignedIn(const QByteArray &method, const QString &pathRegex, UserHandler handler);
    // Like routeSignedIn, and the body must be a JSON object (415 or an envelope failure otherwise).
    using UserBodyHandler = std::function<HttpResponse(const HttpRequest &, Student &, const QJsonObject &)>;
    void routeSignedInWithBody(const QByteArray &method, const QString &pathRegex, UserBodyHandler handler);

    // A route open to everybody whose body must be a JSON object.
    using BodyHandler = std::function<HttpResponse(const HttpRequest &, const QJsonObject &)>;
    void routeWithBody(const QByteArray &method, const QString &pathRegex, BodyHandler handler);

    // Checks an id that the request names for the signed-in user (in its path, query or body).
    // A user asking for another user's data is treated like an unknown token.
    static bool isSelf(const QJsonValue &value, const Student &user);
    static bool isSelf(const QString &text, const Student &user);

signals:
    // A captcha was "sent" to a mobile; the demo program prints it.
    void captchaSent(const QString &mobile, const QString &captcha);

private:
    SchoolData &m_data;
    QHash<QByteArray, qint64> m_tokens;
};

} // namespace fake
