#include "ClassApi.h"

#include "ClassScript.h"
#include "RestServer.h"
#include "Seed.h"

#include <QJsonArray>

namespace fake {

namespace {

const QString kLearn = QStringLiteral("/learn/api/v1/back/");

} // namespace

void ClassApi::install(RestServer &server)
{
    // The room state of a lesson: nothing under way, hand raising closed (the demo class opens
    // it by its own event). Query: "lessionId" (sic) and "userId", both decimal texts.
    server.routeSignedIn("GET", kLearn + QStringLiteral("courseRoomInfo/select/(\\d+)"),
                         [](const HttpRequest &request, Student &user) {
        if (!RestServer::isSelf(request.queryValue(QStringLiteral("userId")), user))
            return Envelope::unauthorized();
        return Envelope::ok(QJsonObject{{QStringLiteral("handStatus"), false}, {QStringLiteral("status"), 0}});
    });

    // {"handStatus": 0, "lessonId": n, "status": 0}: the room shows nothing under way any more.
    server.routeSignedInWithBody("POST", kLearn + QStringLiteral("courseRoomInfo/updateStatus"),
                                 [](const HttpRequest &, Student &, const QJsonObject &) { return Envelope::ok(); });

    // {"lessonId": n}: whoever was on stage in the lesson's call steps down.
    server.routeSignedInWithBody("POST", QStringLiteral("/lesson/api/v1/conferenceControls/stepStage/(\\d+)"),
                                 [](const HttpRequest &, Student &, const QJsonObject &) { return Envelope::ok(); });

    // Query "lessonId": the cups awarded so far; in the running demo lesson a classmate
    // already has two. Entries carry numbers as the server sends them, the ids as text.
    server.routeSignedIn("GET", kLearn + QStringLiteral("getCupRecord/selectList"),
                         [](const HttpRequest &request, Student &) {
        qint64 lesson = 0;
        if (!Envelope::readId(request.queryValue(QStringLiteral("lessonId")), &lesson))
            return Envelope::fail(QStringLiteral("请求参数错误"));
        QJsonArray cups;
        if (lesson == seed::kLessonRunningInteractive)
            cups.append(QJsonObject{{QStringLiteral("cupCount"), 2},
                                    {QStringLiteral("userId"), QString::number(democlass::kClassmateAUserId)}});
        return Envelope::ok(cups);
    });

    // {"device": "MAC", "duration": s, "isLeave": b, "lessonId": n, "studentId": n}: the
    // attendance of one visit; the ids must be the signed-in student's.
    server.routeSignedInWithBody("POST", kLearn + QStringLiteral("studentStudy/saveStudentLesson"),
                                 [](const HttpRequest &, Student &user, const QJsonObject &body) {
        if (!RestServer::isSelf(body.value(QStringLiteral("studentId")), user))
            return Envelope::unauthorized();
        return Envelope::ok();
    });

    // A quiz answer. The demo teacher counts every answer that names at least one option or
    // some text as right, and an empty one as wrong.
    server.routeSignedInWithBody("POST", kLearn + QStringLiteral("uerQuestionAnswer/insert"),
                                 [](const HttpRequest &, Student &, const QJsonObject &body) {
        bool answered = false;
        for (auto it = body.begin(); it != body.end(); ++it) {
            const QJsonValue v = it.value();
            if (it.key().contains(QLatin1String("answer"), Qt::CaseInsensitive)
                || it.key().contains(QLatin1String("option"), Qt::CaseInsensitive)
                || it.key().contains(QLatin1String("content"), Qt::CaseInsensitive))
                answered = answered || (v.isArray() && !v.toArray().isEmpty())
                    || (v.isString() && !v.toString().trimmed().isEmpty()) || v.isDouble();
        }
        return Envelope::ok(QJsonObject{{QStringLiteral("correctStatus"), answered ? 1 : 0}});
    });
}

} // namespace fake
