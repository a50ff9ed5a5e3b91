#include "MeetingApi.h"

#include "ClassScript.h"
#include "RestServer.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace fake {

namespace {

// The scripted class plays for about a minute; a student should have time to watch it all.
constexpr qint64 kShortestCall = 5 * 60;

QJsonObject participant(qint64 pid, const QString &alias, qint64 playerId, const QString &name)
{
    return QJsonObject{{QStringLiteral("pid"), pid},
                       {QStringLiteral("deviceAlias"), alias},
                       // The meeting service's device ids hold the player id; the client
                       // finds a student called on stage by it.
                       {QStringLiteral("deviceId"), QStringLiteral("dev-%1").arg(playerId)},
                       {QStringLiteral("remoteID"), playerId},
                       {QStringLiteral("remoteName"), name}};
}

} // namespace

void MeetingApi::install(RestServer &server)
{
    // GET /meeting/rooms/<call number>: {"participants": [{pid, deviceAlias, deviceId,
    // remoteID, remoteName}], "secondsLeft": n}. Only a running interactive lesson has people
    // in its call; any other number is an empty room with no end.
    server.route("GET", basePath() + QStringLiteral("/rooms/([^/]+)"), [this, &server](const HttpRequest &request) {
        const QString number = request.match.captured(1);
        const Lesson *found = nullptr;
        for (const Lesson &lesson : std::as_const(server.data().lessons)) {
            if (lesson.interactive && lesson.status == QLatin1String("in_class")
                && lesson.extra.value(QStringLiteral("call_number")).toString() == number) {
                found = &lesson;
                break;
            }
        }
        QJsonObject reply{{QStringLiteral("participants"), QJsonArray{}}, {QStringLiteral("secondsLeft"), 0}};
        if (found) {
            using namespace democlass;
            const QString teacherNumber = found->extra.value(QStringLiteral("teacher_call_number")).toString();
            const QString teacherName = found->extra.value(QStringLiteral("teacher_name")).toString();
            reply.insert(QStringLiteral("participants"),
                         QJsonArray{participant(11, teacherNumber, kTeacherPlayerId, teacherName),
                                    participant(12, QString::number(kClassmateAPlayerId), kClassmateAPlayerId,
                                                QStringLiteral("林小雨")),
                                    participant(13, QString::number(kClassmateBPlayerId), kClassmateBPlayerId,
                                                QStringLiteral("周子航"))});
            const qint64 left = m_callLength > 0
                                    ? m_callLength
                                    : std::max(kShortestCall, QDateTime::currentDateTime().secsTo(found->end));
            reply.insert(QStringLiteral("secondsLeft"), left);
        }
        return HttpResponse::json(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    });
}

} // namespace fake
