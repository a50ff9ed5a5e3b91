/*
 * Looks up who is in a connected call from the room server named in the settings, and hands the
 * result to the engine. callStarted sends one GET per call and tags it with a call counter.
 * callEnded, which runs on hangup, reset or course over, raises that counter, so a reply or timer
 * that finds the counter or the engine's call number changed does nothing. A usable reply replaces
 * the engine's participants, turns on layout answers and serving, and queues a roster report.
 */
#include "XYLinkSDKRoomClient.h"

#include "XYLinkSDKEngine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {
// The reason the meeting service gives when it ends a class whose course is over.
const QString kCourseOver = QStringLiteral("424");
} // namespace

XYLinkSDKRoomClient &XYLinkSDKRoomClient::instance()
{
    static XYLinkSDKRoomClient *client = new XYLinkSDKRoomClient;
    return *client;
}

XYLinkSDKRoomClient::XYLinkSDKRoomClient()
{
    // Placed on the engine's thread so that reply and timer handlers run where engine state is
    // touched.
    moveToThread(XYLinkSDKEngine::instance().thread());
}

void XYLinkSDKRoomClient::setServing(bool serving)
{
    if (m_serving == serving)
        return;
    m_serving = serving;
    emit servingChanged(serving);
}

void XYLinkSDKRoomClient::callStarted(const QString &number)
{
    auto &e = XYLinkSDKEngine::instance();
    const QString server = e.settings ? e.settings->roomServer().trimmed() : QString();
    if (server.isEmpty())
        return;
    QString base = server;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + QStringLiteral("/rooms/") + QString::fromLatin1(QUrl::toPercentEncoding(number)));
    // Only http and https pass; any other scheme is logged and no request is sent.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        e.log(QStringLiteral("room address unusable"));
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    const quint64 call = ++m_call;
    QNetworkReply *reply = m_network->get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, reply, call, number] {
        reply->deleteLater();
        auto &e = XYLinkSDKEngine::instance();
        // A reply for a call that has ended since, or a later one, changes nothing.
        if (call != m_call || e.callNumber != number)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            e.log(QStringLiteral("room service unreachable: %1").arg(reply->errorString()));
            return;
        }
        const QJsonObject room = QJsonDocument::fromJson(reply->readAll()).object();
        QList<XYLinkSDKScript::Participant> people;
        XYLinkSDKRosterInfo roster;
        for (const QJsonValue &v : room.value(QStringLiteral("participants")).toArray()) {
            const QJsonObject o = v.toObject();
            XYLinkSDKScript::Participant p;
            p.pid = o.value(QStringLiteral("pid")).toInteger();
            p.deviceAlias = o.value(QStringLiteral("deviceAlias")).toString();
            p.deviceId = o.value(QStringLiteral("deviceId")).toString();
            p.remoteID = o.value(QStringLiteral("remoteID")).toInteger();
            p.remoteName = o.value(QStringLiteral("remoteName")).toString();
            // An entry without a non-zero pid is left out of both the participants and the roster.
            if (p.pid == 0)
                continue;
            people.append(p);
            roster.elements.append({p.pid, p.deviceAlias, p.deviceId});
        }
        // Set directly rather than through the engine queue, so layout answers already queued see
        // these participants when they run.
        e.participants = people;
        e.contentSenderPid = 0;
        e.answerLayoutRequests = true;
        setServing(true);
        e.log(QStringLiteral("room %1: %2 participants").arg(number).arg(people.size()));
        e.deliver([roster](XYLinkSDKDelegate &d) { d.xyLinkSDKOnRosterChanged(roster); });

        const qint64 left = room.value(QStringLiteral("secondsLeft")).toInteger();
        if (left > 0) {
            // After secondsLeft seconds the same call ends with reason kCourseOver, unless a
            // hangup, reset or new call came first. A missing or zero value sets no timer.
            QTimer::singleShot(std::chrono::seconds(left), this, [this, call, number] {
                auto &e = XYLinkSDKEngine::instance();
                if (call != m_call || e.callNumber != number)
                    return;
                // callEnded runs first, so serving stops before the disconnect report is queued.
                callEnded();
                e.deliverCallState(XYLinkSDKCallInfo{number}, XYLinkSDKScript::CallStateDisconnected, kCourseOver);
            });
        }
    });
}

void XYLinkSDKRoomClient::callEnded()
{
    // Raised even when not serving, so a reply still in flight is dropped.
    ++m_call;
    if (!m_serving)
        return;
    auto &e = XYLinkSDKEngine::instance();
    e.participants.clear();
    e.answerLayoutRequests = false;
    setServing(false);
}
