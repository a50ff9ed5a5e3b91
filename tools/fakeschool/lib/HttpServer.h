#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <optional>

class QTcpSocket;

namespace fake {

struct HttpRequest {
    QByteArray method;
    QByteArray target;          // as sent: path and query, still escaped
    QString path;               // decoded path
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;            // chunked bodies arrive here already joined
    QRegularExpressionMatch match; // of the route that took it

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
    // A query value fully decoded (QUrlQuery leaves some escapes in place by default).
    QString queryValue(const QString &key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }
};

struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;        // answer this much later
    bool hangUp = false;    // close the connection without answering
    bool held = false;      // made now, answered only when releaseHeld() lets it go

    static HttpResponse json(const QByteArray &body, int status = 200);
    static HttpResponse bytes(const QByteArray &body, const QByteArray &contentType, int status = 200);
    HttpResponse &withHeader(const QByteArray &name, const QByteArray &value)
    {
        headers.append(qMakePair(name, value));
        return *this;
    }
    QByteArray header(const QByteArray &name) const;
};

// A small HTTP/1.1 server on loopback for the demo school and the tests.
// Routes are matched in the order they were added against the decoded path; the method
// "*" matches any method. Every request is kept so tests can read what the client sent.
// Connections stay open between requests unless the client asks to close them; answers
// leave in the order the requests came, even when an earlier one is delayed.
class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;

    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;

    bool listen(quint16 port = 0);
    bool isListening() const { return m_server.isListening(); }
    quint16 port() const;
    QUrl baseUrl() const; // http://127.0.0.1:PORT

    void route(const QByteArray &method, const QString &pathRegex, Handler handler);
    // A route added with `routeFirst` wins over the ones added before it (tests override replies).
    void routeFirst(const QByteArray &method, const QString &pathRegex, Handler handler);
    void clearRoutes();

    // Sees every reply after its route made it and may change it (delay it, alter its body);
    // an empty function removes the hook. Tests use it to hold back or reshape real replies.
    using ResponseHook = std::function<void(const HttpRequest &, HttpResponse &)>;
    void setResponseHook(ResponseHook hook) { m_responseHook = std::move(hook); }

    const QList<HttpRequest> &requests() const { return m_requests; }
    QList<HttpRequest> requestsTo(const QString &pathRegex) const;
    // Forgets the requests and what was served.
    void clearRequests()
    {
        m_requests.clear();
        m_servedPaths.clear();
    }

    // Requests that have had their answer: written out, hung up on, or dropped because the
    // client closed the connection first (no answer can reach it any more). A test that checks
    // that the client did NOT do something waits until the reply that could have made it do
    // so has been served. Paths match the whole of `pathRegex`, as in requestsTo.
    int servedCount() const { return int(m_servedPaths.size()); }
    int servedCountTo(const QString &pathRegex) const;
    // Every request received on paths matching `pathRegex` has been served.
    bool allServed(const QString &pathRegex = QStringLiteral(".*")) const;
    // Bytes read from all clients so far (tests of partial requests wait for them).
    qint64 bytesRead() const { return m_bytesRead; }

    // Holds the requests that come on paths matching the whole of `pathRegex`: each is recorded
    // when it comes, but handled and answered only when releaseHeld() lets it go, as a service
    // that takes its time. Tests hold an upload or an answer open as long as they need.
    void holdRequestsTo(const QString &pathRegex);
    // Stops holding requests to `pathRegex` (the default: to any path) and handles those held
    // there, in the order they came; answers the replies held there (`HttpResponse::held`).
    void releaseHeld(const QString &pathRegex = QStringLiteral(".*"));
    // Handles the requests held on paths matching `pathRegex` that `which` picks, in the order
    // they came, and goes on holding the others and those still to come.
    void releaseHeldWhere(const QString &pathRegex, std::function<bool(const HttpRequest &)> which);
    // Requests and replies held now on paths matching `pathRegex`.
    int heldCount(const QString &pathRegex = QStringLiteral(".*")) const;

    // Answers the requests on paths matching the whole of `pathRegex` (those `when` picks, or
    // all) with `refusal` instead of handling them, so nothing they ask for is done, as a service
    // that turns them away; a request held there is refused when released.
    void refuseRequestsTo(const QString &pathRegex, const HttpResponse &refusal,
                          std::function<bool(const HttpRequest &)> when = {});
    // Stops refusing requests to `pathRegex` (the default: to any path).
    void acceptRequestsTo(const QString &pathRegex = QStringLiteral(".*"));

    // Open client connections (kept-alive ones included).
    int connectionCount() const { return int(m_connections.size()); }

    // Bodies larger than this are refused with 413 and the connection is closed.
    void setMaxBodySize(qsizetype bytes) { m_maxBodySize = bytes; }

signals:
    void requestReceived(const fake::HttpRequest &request);
    void served(const QString &path);

private:
    struct Route {
        QByteArray method;
        QRegularExpression path;
        Handler handler;
    };
    struct Pending {
        quint64 seq = 0;
        bool ready = false;
        bool head = false;
        bool close = false;
        HttpResponse response;
        QString path; // of the request, for servedCountTo
    };
    struct Connection {
        QByteArray buffer;
        quint64 nextSeq = 0;
        QList<Pending> pending; // in request order
        bool closing = false;   // no more requests are read
        bool continueSent = false; // "100 Continue" already sent for the request being read
    };
    enum class Parse { NeedMore, Done, Bad, TooLarge };

    void onConnection();
    void onReadyRead(QTcpSocket *socket);
    Parse parseOne(Connection &c, HttpRequest &req, QByteArray &version, bool &wantsContinue) const;
    void answer(QTcpSocket *socket, quint64 seq, const HttpResponse &response);
    void flush(QTcpSocket *socket);
    void noteServed(const QString &path);
    HttpResponse dispatch(HttpRequest &request);
    // Makes the reply of a request read off `socket` and sends it when it is due.
    void handle(QTcpSocket *socket, quint64 seq, HttpRequest &request, bool record);
    // Handles or answers the held requests on paths `re` matches that `which` picks (all without).
    void letGo(const QRegularExpression &re, const std::function<bool(const HttpRequest &)> &which);

    struct Held {
        QPointer<QTcpSocket> socket;
        quint64 seq = 0;
        HttpRequest request;
        std::optional<HttpResponse> reply; // set: handled already, only its answer waits
    };

    QTcpServer m_server;
    QList<Route> m_routes;
    QList<QRegularExpression> m_holding;
    QList<Held> m_held;
    struct Refusal {
        QRegularExpression path;
        HttpResponse reply;
        std::function<bool(const HttpRequest &)> when;
    };
    QList<Refusal> m_refusals;
    ResponseHook m_responseHook;
    QList<HttpRequest> m_requests;
    QStringList m_servedPaths;
    qint64 m_bytesRead = 0;
    QHash<QTcpSocket *, Connection> m_connections;
    qsizetype m_maxBodySize = 256 * 1024 * 1024;
};

// The reason phrase of a status line.
QByteArray httpReasonPhrase(int status);

} // namespace fake
