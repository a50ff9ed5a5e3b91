#include "HttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace fake {

HttpResponse HttpResponse::json(const QByteArray &body, int status)
{
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    return r;
}

HttpServer::HttpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::onConnection);
}

bool HttpServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

quint16 HttpServer::port() const { return m_server.serverPort(); }

QUrl HttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void HttpServer::route(const QByteArray &method, const QString &pathRegex, Handler handler)
{
    m_routes.append({method, QRegularExpression(QStringLiteral("^") + pathRegex + QStringLiteral("$")), std::move(handler)});
}

void HttpServer::routeFirst(const QByteArray &method, const QString &pathRegex, Handler handler)
{
    m_routes.prepend({method, QRegularExpression(QStringLiteral("^") + pathRegex + QStringLiteral("$")), std::move(handler)});
}

void HttpServer::clearRoutes() { m_routes.clear(); }

QList<HttpRequest> HttpServer::requestsTo(const QString &pathRegex) const
{
    const QRegularExpression re(QStringLiteral("^") + pathRegex + QStringLiteral("$"));
    QList<HttpRequest> out;
    for (const HttpRequest &r : m_requests)
        if (re.match(r.path).hasMatch())
            out.append(r);
    return out;
}

void HttpServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
    }
}

void HttpServer::serve(QTcpSocket *socket)
{
    // One request at a time per connection; the buffer lives on the socket.
    QByteArray buffer = socket->property("hv_buffer").toByteArray() + socket->readAll();
    for (;;) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            break;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        HttpRequest req;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        req.method = first.value(0);
        req.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon > 0)
                req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const qsizetype length = req.header("content-length").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            break; // wait for the rest of the body
        req.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);

        const QUrl url(QString::fromLatin1(req.target), QUrl::StrictMode);
        req.path = url.path(QUrl::FullyDecoded);
        req.query = QUrlQuery(url.query(QUrl::FullyEncoded));
        HttpResponse resp = dispatch(req);
        m_requests.append(req);
        emit requestReceived(req);

        QPointer<QTcpSocket> guard(socket);
        auto send = [guard, resp]() {
            if (!guard)
                return;
            if (resp.hangUp) {
                guard->abort();
                return;
            }
            QByteArray out = "HTTP/1.1 " + QByteArray::number(resp.status) + " X\r\n";
            bool hasType = false;
            for (const auto &h : resp.headers) {
                out += h.first + ": " + h.second + "\r\n";
                hasType = hasType || h.first.toLower() == "content-type";
            }
            if (!hasType)
                out += "Content-Type: application/octet-stream\r\n";
            out += "Content-Length: " + QByteArray::number(resp.body.size()) + "\r\n\r\n";
            out += resp.body;
            guard->write(out);
        };
        if (resp.delayMs > 0)
            QTimer::singleShot(resp.delayMs, this, send);
        else
            send();
    }
    socket->setProperty("hv_buffer", buffer);
}

HttpResponse HttpServer::dispatch(HttpRequest &req)
{
    for (const Route &r : m_routes) {
        if (r.method != "*" && r.method != req.method)
            continue;
        QRegularExpressionMatch m = r.path.match(req.path);
        if (!m.hasMatch())
            continue;
        req.match = m;
        return r.handler(req);
    }
    return HttpResponse::json(R"({"code":404,"msg":"not found"})", 404);
}

} // namespace fake
