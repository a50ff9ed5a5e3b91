/*
 * Sends HTTP requests to a base URL through a QNetworkAccessManager and blocks until each reply
 * arrives, returning an Exchange with status, raw body, lower-cased headers and the body parsed as
 * a JSON object. get, post and put all go through send, which builds the request, adds the stored
 * token as the Authorization header when set, and passes the reply to wait. wait runs a local
 * event loop until the reply finishes or a 10-second guard fires.
 */
#pragma once

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

// What a test needs of one HTTP exchange with the demo school.
struct Exchange {
    int status = 0;
    QByteArray body;
    // Keys are stored lower-cased, so header() lookups ignore case.
    QHash<QByteArray, QByteArray> headers; // lower-case names
    // Stays an empty object when the body is not valid JSON or is a JSON array.
    QJsonObject json;                      // the body when it is a JSON object

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

// Sends requests through QNetworkAccessManager, as the client does, and waits for the reply.
class SchoolClient {
public:
    explicit SchoolClient(const QUrl &base) : m_base(base) {}

    // Sent verbatim as the Authorization value; while empty, no Authorization header is added.
    QByteArray token;

    Exchange get(const QString &pathAndQuery) { return send("GET", pathAndQuery, {}); }
    Exchange post(const QString &path, const QJsonObject &body) { return send("POST", path, json(body)); }
    Exchange put(const QString &path, const QJsonObject &body) { return send("PUT", path, json(body)); }

    Exchange send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body,
                  const QByteArray &contentType = "application/json")
    {
        QNetworkRequest request(QUrl(m_base.toString() + pathAndQuery));
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        request.setRawHeader("Accept", "application/json");
        if (!token.isEmpty())
            request.setRawHeader("Authorization", token);
        // A stalled transfer is aborted after 5 s, before the event-loop guard in wait would end
        // the wait.
        request.setTransferTimeout(5000);
        QNetworkReply *reply = m_nam.sendCustomRequest(request, method, body);
        return wait(reply);
    }

    Exchange wait(QNetworkReply *reply)
    {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Guard in case finished never fires: the reply is then read as it stands, and a missing
        // status attribute becomes 0.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        Exchange e;
        e.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        e.body = reply->readAll();
        for (const auto &h : reply->rawHeaderPairs())
            e.headers.insert(h.first.toLower(), h.second);
        e.json = QJsonDocument::fromJson(e.body).object();
        // deleteLater rather than delete, because the reply may still be delivering signals; it is
        // freed the next time an event loop runs.
        reply->deleteLater();
        return e;
    }

    QNetworkAccessManager &nam() { return m_nam; }

private:
    static QByteArray json(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

    QUrl m_base;
    QNetworkAccessManager m_nam;
};
