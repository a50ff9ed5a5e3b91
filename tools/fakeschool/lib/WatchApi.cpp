#include "WatchApi.h"

#include "RestServer.h"

namespace fake {

void WatchApi::install(RestServer &server)
{
    SchoolData &data = server.data();

    // {"lessonId": n, "studentId": n}: the student watches the lesson. Both ids must be JSON
    // numbers; the reply carries nothing, and a lesson the school does not know is refused.
    server.routeSignedInWithBody("POST", QStringLiteral("/learn/api/v1/back/learningLesson/saveLessonObserver"),
                                 [&data](const HttpRequest &, Student &user, const QJsonObject &body) {
        const QJsonValue student = body.value(QStringLiteral("studentId"));
        if (!student.isDouble() || !RestServer::isSelf(student, user))
            return Envelope::unauthorized();
        const QJsonValue lesson = body.value(QStringLiteral("lessonId"));
        if (!lesson.isDouble())
            return Envelope::fail(QStringLiteral("请求参数错误"));
        for (const Lesson &l : data.lessons)
            if (l.id == qint64(lesson.toDouble()))
                return Envelope::ok();
        return Envelope::fail(QStringLiteral("课程不存在"));
    });
}

} // namespace fake
