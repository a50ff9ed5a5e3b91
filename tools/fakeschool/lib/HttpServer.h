#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

namespace fake {

struct HttpRequest {
    QByteArray method;
    QByteArray target;          // as sent: path and query, still escaped
    QString path;               // decoded path
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
    QRegularExpressionMatch match; // of the route that took it

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;        // answer this much later
    bool hangUp = false;    // close the connection without answering

    static HttpResponse json(const QByteArray &body, int status = 200);
    HttpResponse &withHeader(const QByteArray &name, const QByteArray &value)
    {
        headers.append(qMakePair(name, value));
        return *this;
    }
};

// A small HTTP/1.1 server on loopback for the demo school and the tests.
// Routes are matched in the order they were added against the decoded path; the method
// "*" matches any method. Every request is kept so tests can read what the client sent.
class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;

    explicit HttpServer(QObject *parent = nullptr);

    bool listen(quint16 port = 0);
    quint16 port() const;
    QUrl baseUrl() const; // http://127.0.0.1:PORT

    void route(const QByteArray &method, const QString &pathRegex, Handler handler);
    // A route added with `prepend` wins over the ones added before it (tests override replies).
    void routeFirst(const QByteArray &method, const QString &pathRegex, Handler handler);
    void clearRoutes();

    const QList<HttpRequest> &requests() const { return m_requests; }
    QList<HttpRequest> requestsTo(const QString &pathRegex) const;
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived(const fake::HttpRequest &request);

private:
    struct Route {
        QByteArray method;
        QRegularExpression path;
        Handler handler;
    };
    void onConnection();
    void serve(class QTcpSocket *socket);
    HttpResponse dispatch(HttpRequest &request);

    QTcpServer m_server;
    QList<Route> m_routes;
    QList<HttpRequest> m_requests;
};

} // namespace fake
