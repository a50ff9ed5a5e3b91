/*
 * Serves HTTP/1.1 on loopback: each accepted socket gets a Connection whose byte buffer parseOne
 * turns into one request at a time, with a Content-Length or chunked body. onReadyRead gives each
 * request a sequence number and a Pending slot in request order, then either parks it as held or
 * passes it to handle. handle runs refusals and routes through dispatch, lets the response hook
 * change the reply, and answers it at once, after a delay, or when letGo releases it. answer marks
 * a slot ready, and flush writes ready slots strictly from the front of the list. Every slot that
 * ends (written, hung up on, or dropped with its connection) goes through noteServed, which the
 * served counts read.
 */
#include "HttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace fake {

namespace {

// Caps the request line plus headers; once the buffer is past this size without a blank line, the
// request is Bad and gets a 400 before the connection closes.
constexpr qsizetype kMaxHeadSize = 64 * 1024;

bool isTokenChar(char c)
{
    // Accepts visible ASCII except HTTP separators, so a method such as "GET" passes and "G(ET" is
    // refused.
    return c > 32 && c < 127 && !QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c);
}

} // namespace

QByteArray httpReasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // Codes not listed still get a phrase, so 418 goes out as "HTTP/1.1 418 Status".
    default: return "Status";
    }
}

HttpResponse HttpResponse::json(const QByteArray &body, int status)
{
    return bytes(body, "application/json; charset=utf-8", status);
}

HttpResponse HttpResponse::bytes(const QByteArray &body, const QByteArray &contentType, int status)
{
    HttpResponse r;
    r.status = status;
    r.body = body;
    // With Content-Type already set, flush does not add its application/octet-stream default.
    r.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    return r;
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    // The first header whose name matches case-insensitively wins; an absent header gives an empty
    // array.
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

HttpServer::HttpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::onConnection);
}

HttpServer::~HttpServer()
{
    // The sockets are our children; forget them before QObject deletes them so that
    // their disconnected() signals find nothing to clean up.
    const QList<QTcpSocket *> sockets = m_connections.keys();
    m_connections.clear();
    for (QTcpSocket *s : sockets)
        s->disconnect(this);
}

bool HttpServer::listen(quint16 port)
{
    // Binds only to loopback; port 0 lets the system pick one, which port() then reads back.
    return m_server.listen(QHostAddress::LocalHost, port);
}

quint16 HttpServer::port() const { return m_server.serverPort(); }

QUrl HttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void HttpServer::route(const QByteArray &method, const QString &pathRegex, Handler handler)
{
    // The anchors make a pattern match the whole path, so "/a" does not take "/ab".
    m_routes.append({method, QRegularExpression(QStringLiteral("^") + pathRegex + QStringLiteral("$")), std::move(handler)});
}

void HttpServer::routeFirst(const QByteArray &method, const QString &pathRegex, Handler handler)
{
    // Prepending puts this route ahead of every route added earlier, and dispatch stops at the
    // first match.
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

int HttpServer::servedCountTo(const QString &pathRegex) const
{
    const QRegularExpression re(QStringLiteral("^") + pathRegex + QStringLiteral("$"));
    return int(std::count_if(m_servedPaths.cbegin(), m_servedPaths.cend(),
                             [&re](const QString &path) { return re.match(path).hasMatch(); }));
}

bool HttpServer::allServed(const QString &pathRegex) const
{
    // Compares counts, not requests: with two requests to a path received and two served, this is
    // true.
    return servedCountTo(pathRegex) >= requestsTo(pathRegex).size();
}

void HttpServer::holdRequestsTo(const QString &pathRegex)
{
    // Affects only requests read after this call; requests already dispatched are not held.
    m_holding.append(QRegularExpression(QStringLiteral("^") + pathRegex + QStringLiteral("$")));
}

void HttpServer::releaseHeld(const QString &pathRegex)
{
    const QRegularExpression re(QStringLiteral("^") + pathRegex + QStringLiteral("$"));
    // Every hold stops with the default pattern; a single one with its own.
    const bool all = pathRegex == QLatin1String(".*");
    // Drops only the hold whose pattern text equals this one, not holds that merely overlap it;
    // letGo then matches actual paths, so it also frees held replies that match.
    m_holding.removeIf([&](const QRegularExpression &held) { return all || held.pattern() == re.pattern(); });
    letGo(re, {});
}

void HttpServer::releaseHeldWhere(const QString &pathRegex, std::function<bool(const HttpRequest &)> which)
{
    // m_holding is left alone, so requests that come later are still held.
    letGo(QRegularExpression(QStringLiteral("^") + pathRegex + QStringLiteral("$")), which);
}

void HttpServer::letGo(const QRegularExpression &re, const std::function<bool(const HttpRequest &)> &which)
{
    QList<Held> released;
    // Held entries are taken out before any of them is handled, because handle can append new held
    // replies to m_held.
    m_held.removeIf([&](const Held &h) {
        if (!re.match(h.request.path).hasMatch() || (which && !which(h.request)))
            return false;
        released.append(h);
        return true;
    });
    for (Held &h : released) {
        // A null socket means the client disconnected; its slot was already counted as served when
        // the connection went.
        if (!h.socket)
            continue;
        // A stored reply was dispatched and recorded already; a bare request is dispatched now
        // with record false, since it was recorded when it was first held.
        if (h.reply)
            answer(h.socket, h.seq, *h.reply);
        else
            handle(h.socket, h.seq, h.request, false);
    }
}

int HttpServer::heldCount(const QString &pathRegex) const
{
    const QRegularExpression re(QStringLiteral("^") + pathRegex + QStringLiteral("$"));
    // A request whose client has gone (given up waiting) is no longer held.
    return int(std::count_if(m_held.cbegin(), m_held.cend(),
                             [&re](const Held &h) { return h.socket && re.match(h.request.path).hasMatch(); }));
}

void HttpServer::refuseRequestsTo(const QString &pathRegex, const HttpResponse &refusal,
                                  std::function<bool(const HttpRequest &)> when)
{
    // Refusals are checked in the order they were added, and all of them before any route.
    m_refusals.append({QRegularExpression(QStringLiteral("^") + pathRegex + QStringLiteral("$")), refusal, std::move(when)});
}

void HttpServer::acceptRequestsTo(const QString &pathRegex)
{
    const QString pattern = QStringLiteral("^") + pathRegex + QStringLiteral("$");
    const bool all = pathRegex == QLatin1String(".*");
    // Compares the anchored pattern text, the same way refuseRequestsTo built it.
    m_refusals.removeIf([&](const Refusal &r) { return all || r.path.pattern() == pattern; });
}

void HttpServer::noteServed(const QString &path)
{
    m_servedPaths.append(path);
    emit served(path);
}

void HttpServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Parenting ties each socket's lifetime to the server; m_connections is keyed by the raw
        // pointer.
        socket->setParent(this);
        m_connections.insert(socket, Connection{});
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            const auto it = m_connections.constFind(socket);
            if (it != m_connections.constEnd()) {
                // The copy is taken before the entry is removed; replies still pending can never
                // reach the client, so they count as served.
                const QList<Pending> dropped = it->pending;
                m_connections.remove(socket);
                for (const Pending &p : dropped)
                    noteServed(p.path);
            }
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    }
}

HttpServer::Parse HttpServer::parseOne(Connection &c, HttpRequest &req, QByteArray &version, bool &wantsContinue) const
{
    wantsContinue = false;
    const qsizetype headerEnd = c.buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return c.buffer.size() > kMaxHeadSize ? Parse::Bad : Parse::NeedMore;
    if (headerEnd > kMaxHeadSize)
        return Parse::Bad;

    // Splitting on '\n' leaves a '\r' on each line, which trimmed() then strips.
    const QList<QByteArray> lines = c.buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    // The request line needs exactly three parts, as in "GET /x HTTP/1.1".
    if (first.size() != 3 || !first[2].startsWith("HTTP/1.") || first[0].isEmpty())
        return Parse::Bad;
    for (char ch : first[0])
        if (!isTokenChar(ch))
            return Parse::Bad;
    req = HttpRequest{};
    req.method = first[0];
    req.target = first[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return Parse::Bad;
        // Lower-cased names let header() and hasHeader() look headers up case-insensitively.
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // Repeated headers are joined as HTTP allows.
        if (req.headers.contains(name))
            req.headers[name] += ", " + value;
        else
            req.headers.insert(name, value);
    }
    version = first[2];

    const qsizetype bodyStart = headerEnd + 4;
    // An expected 100-continue only matters while the body is incomplete, hence wantsContinue is
    // set only on NeedMore.
    const bool expects = req.header("expect").compare("100-continue", Qt::CaseInsensitive) == 0;
    // A chunked encoding takes precedence over any Content-Length header.
    if (req.header("transfer-encoding").toLower().contains("chunked")) {
        QByteArray body;
        qsizetype pos = bodyStart;
        for (;;) {
            // Each chunk is a hex size line, its data and a CRLF; "5\r\nhello\r\n0\r\n\r\n" yields
            // the body "hello".
            const qsizetype eol = c.buffer.indexOf("\r\n", pos);
            if (eol < 0) {
                wantsContinue = expects;
                return Parse::NeedMore;
            }
            QByteArray sizeText = c.buffer.mid(pos, eol - pos);
            const qsizetype semi = sizeText.indexOf(';');
            // Chunk extensions after ';' are ignored.
            if (semi >= 0)
                sizeText.truncate(semi);
            bool ok = false;
            const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                return Parse::Bad;
            // Checks the running total from the size line alone, so an oversized chunk is refused
            // before its data arrives.
            if (body.size() + size > m_maxBodySize)
                return Parse::TooLarge;
            pos = eol + 2;
            if (size == 0) {
                // Trailers, if any, end with an empty line.
                for (;;) {
                    const qsizetype end = c.buffer.indexOf("\r\n", pos);
                    if (end < 0)
                        return Parse::NeedMore;
                    const bool empty = end == pos;
                    pos = end + 2;
                    if (empty)
                        break;
                }
                break;
            }
            if (c.buffer.size() < pos + size + 2) {
                wantsContinue = expects;
                return Parse::NeedMore;
            }
            if (c.buffer.mid(pos + size, 2) != "\r\n")
                return Parse::Bad;
            body += c.buffer.mid(pos, size);
            pos += size + 2;
        }
        req.body = body;
        // The buffer is trimmed only once the whole message is in; after NeedMore it is reparsed
        // from the start.
        c.buffer.remove(0, pos);
    } else {
        // Without a length header the body is empty.
        qlonglong length = 0;
        if (req.hasHeader("content-length")) {
            bool ok = false;
            length = req.header("content-length").toLongLong(&ok);
            if (!ok || length < 0)
                return Parse::Bad;
        }
        if (length > m_maxBodySize)
            return Parse::TooLarge;
        // With headerEnd 100 and length 10, the buffer must hold 114 bytes.
        if (c.buffer.size() < bodyStart + length) {
            wantsContinue = expects;
            return Parse::NeedMore;
        }
        req.body = c.buffer.mid(bodyStart, length);
        c.buffer.remove(0, bodyStart + length);
    }

    const QUrl url(QString::fromLatin1(req.target), QUrl::StrictMode);
    req.path = url.path(QUrl::FullyDecoded);
    req.query = QUrlQuery(url.query(QUrl::FullyEncoded));
    return Parse::Done;
}

void HttpServer::onReadyRead(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    const QByteArray bytes = socket->readAll();
    m_bytesRead += bytes.size();
    it->buffer += bytes;
    for (;;) {
        // Looked up afresh each time, because handlers, the hook and flush can remove the
        // connection.
        it = m_connections.find(socket);
        // Once closing is set, requests pipelined after a close or an error are not read.
        if (it == m_connections.end() || it->closing)
            return;
        HttpRequest req;
        QByteArray version;
        bool wantsContinue = false;
        const Parse result = parseOne(*it, req, version, wantsContinue);
        if (result == Parse::NeedMore) {
            // Sends "100 Continue" at most once per request; the flag is reset after each full
            // request.
            if (wantsContinue && !it->continueSent) {
                socket->write("HTTP/1.1 100 Continue\r\n\r\n");
                it->continueSent = true;
            }
            return;
        }
        if (result == Parse::Bad || result == Parse::TooLarge) {
            // Answered after whatever is still pending, then the connection closes.
            const int status = result == Parse::Bad ? 400 : 413;
            it->closing = true;
            it->buffer.clear();
            // The error goes in as a ready slot marked close, so flush writes it after earlier
            // replies and then disconnects.
            HttpResponse error = HttpResponse::json(R"({"code":)" + QByteArray::number(status)
                                                    + R"(,"data":null,"msg":")" + httpReasonPhrase(status) + R"("})",
                                                    status);
            it->pending.append(Pending{it->nextSeq++, true, false, true, error, {}});
            flush(socket);
            return;
        }

        it->continueSent = false;
        const QByteArray connection = req.header("connection").toLower();
        // HTTP/1.0 closes unless it asks for keep-alive; HTTP/1.1 stays open unless it asks to
        // close.
        const bool close = version == "HTTP/1.0" ? !connection.contains("keep-alive") : connection.contains("close");
        const quint64 seq = it->nextSeq++;
        it->pending.append(Pending{seq, false, req.method == "HEAD", close, {}, req.path});
        if (close)
            it->closing = true;

        // The guard shows whether the socket still exists after handle; if it is gone, the loop
        // stops.
        QPointer<QTcpSocket> guard(socket);
        const auto holds = [&req](const QRegularExpression &re) { return re.match(req.path).hasMatch(); };
        if (std::any_of(m_holding.cbegin(), m_holding.cend(), holds)) {
            // Recorded now, handled when released.
            m_requests.append(req);
            emit requestReceived(req);
            m_held.append({guard, seq, req, std::nullopt});
            continue;
        }
        handle(socket, seq, req, true);
        if (!guard)
            return;
    }
}

void HttpServer::handle(QTcpSocket *socket, quint64 seq, HttpRequest &req, bool record)
{
    // dispatch fills req.match for the route that took the request.
    HttpResponse resp = dispatch(req);
    // The hook also sees refusals and the 404 default.
    if (m_responseHook)
        m_responseHook(req, resp);
    if (record) {
        m_requests.append(req);
        emit requestReceived(req);
    }
    QPointer<QTcpSocket> guard(socket);
    if (!guard)
        return;
    // The held flag is cleared so that letGo later answers the stored reply instead of holding it
    // again.
    if (resp.held) {
        resp.held = false;
        m_held.append({guard, seq, req, resp});
    } else if (resp.delayMs > 0) {
        // The timer belongs to the server; if the socket is gone by then, nothing is answered.
        QTimer::singleShot(resp.delayMs, this, [this, guard, seq, resp] {
            if (guard)
                answer(guard, seq, resp);
        });
    } else {
        answer(socket, seq, resp);
    }
}

void HttpServer::answer(QTcpSocket *socket, quint64 seq, const HttpResponse &response)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // If the slot was already dropped, nothing is marked and flush finds nothing new to write.
    for (Pending &p : it->pending) {
        if (p.seq == seq) {
            p.ready = true;
            p.response = response;
            break;
        }
    }
    flush(socket);
}

void HttpServer::flush(QTcpSocket *socket)
{
    for (;;) {
        auto it = m_connections.find(socket);
        // Stops at the first slot not yet ready: if seq 0 is delayed 500 ms and seq 1 is ready,
        // both leave after 500 ms, in order.
        if (it == m_connections.end() || it->pending.isEmpty() || !it->pending.first().ready)
            return;
        const Pending p = it->pending.takeFirst();
        const HttpResponse &resp = p.response;
        if (resp.hangUp) {
            // Whatever else is pending on the connection goes with it.
            const QList<Pending> dropped = std::exchange(it->pending, {});
            m_connections.remove(socket);
            noteServed(p.path);
            for (const Pending &d : dropped)
                noteServed(d.path);
            // The connection entry is already removed, so the disconnected handler counts nothing
            // twice.
            socket->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(resp.status) + ' ' + httpReasonPhrase(resp.status) + "\r\n";
        bool hasType = false;
        for (const auto &h : resp.headers) {
            const QByteArray name = h.first.toLower();
            if (name == "content-length" || name == "transfer-encoding" || name == "connection")
                continue; // framing is ours to decide
            out += h.first + ": " + h.second + "\r\n";
            hasType = hasType || name == "content-type";
        }
        if (!hasType)
            out += "Content-Type: application/octet-stream\r\n";
        // Content-Length always reflects the body, even for HEAD, where the body itself is left
        // out.
        out += "Content-Length: " + QByteArray::number(resp.body.size()) + "\r\n";
        if (p.close)
            out += "Connection: close\r\n";
        out += "\r\n";
        if (!p.head)
            out += resp.body;
        socket->write(out);
        if (p.close) {
            const QList<Pending> dropped = std::exchange(it->pending, {});
            noteServed(p.path);
            for (const Pending &d : dropped)
                noteServed(d.path);
            // A graceful disconnect lets the written bytes go out before the socket closes.
            socket->disconnectFromHost();
            return;
        }
        noteServed(p.path);
    }
}

HttpResponse HttpServer::dispatch(HttpRequest &req)
{
    // A matching refusal answers before any route is tried.
    for (const Refusal &r : std::as_const(m_refusals))
        if (r.path.match(req.path).hasMatch() && (!r.when || r.when(req)))
            return r.reply;
    for (const Route &r : m_routes) {
        // GET routes also take HEAD requests; flush then omits the body.
        if (r.method != "*" && r.method != req.method && !(r.method == "GET" && req.method == "HEAD"))
            continue;
        QRegularExpressionMatch m = r.path.match(req.path);
        if (!m.hasMatch())
            continue;
        req.match = m;
        return r.handler(req);
    }
    // No matching route gives a JSON 404 in the same shape as the 400 and 413 errors.
    return HttpResponse::json(R"({"code":404,"data":null,"msg":"not found"})", 404);
}

} // namespace fake
