#pragma once

#include "HttpServer.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace fake {

// Replies of the REST service: every body is {"code", "data", "msg"}; "code" 1 is success.
class Envelope {
public:
    static constexpr int kSuccess = 1;
    // Business failures are answered with HTTP 200 and this code unless a handler names another.
    static constexpr int kFailure = 0;

    static QJsonObject body(int code, const QJsonValue &data, const QString &msg);
    static HttpResponse ok(const QJsonValue &data = QJsonValue::Null, const QString &msg = QStringLiteral("success"));
    static HttpResponse fail(const QString &msg, int code = kFailure);
    // HTTP 401 for a missing or unknown token.
    static HttpResponse unauthorized(const QString &msg = QStringLiteral("未登录或登录已过期"));
    static HttpResponse notFound(const QString &msg = QStringLiteral("not found"));
    // HTTP 415 when a body is not JSON.
    static HttpResponse unsupportedMediaType();

    // The JSON object of a POST or PUT body; false when the body is not a JSON object.
    static bool readObject(const HttpRequest &request, QJsonObject *object);
    // An id sent as decimal text or as a JSON number; false for anything else.
    static bool readId(const QJsonValue &value, qint64 *id);
    static bool readId(const QString &text, qint64 *id);
};

} // namespace fake
