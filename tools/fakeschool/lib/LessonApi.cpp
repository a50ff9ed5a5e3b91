/*
 * Installs one signed-in route that returns the student's lessons whose begin time falls inside a
 * requested window. The student id comes from the path and must be the signed-in user's. Checks
 * run in a fixed order: window, then optional tenant ids, then optional size, and the first
 * failure decides the reply. Matching lessons come from SchoolData::lessonsBeginningBetween and
 * are cut to the requested size.
 */
#include "LessonApi.h"

#include "RestServer.h"

namespace fake {

void LessonApi::install(RestServer &server)
{
    SchoolData &data = server.data();

    // GET …?begin_time=…&end_time=…&size=1000&organization_id=…&institution_id=…
    // The window is inclusive at both ends and matched against each lesson's begin time.
    // "size" caps the page ("total" still counts every match); without it the whole window
    // comes back. Tenant ids, when sent, must be the school's.
    server.routeSignedIn("GET", QStringLiteral("/lesson/api/v1/lessons/app/student/(-?\\d+)"),
                         [&data](const HttpRequest &req, Student &user) {
        // The regex lets a leading minus through routing, so isSelf decides whether the id is
        // acceptable.
        if (!RestServer::isSelf(req.match.captured(1), user))
            return Envelope::unauthorized();
        const QDateTime from = parseServerDateTime(req.queryValue(QStringLiteral("begin_time")));
        const QDateTime to = parseServerDateTime(req.queryValue(QStringLiteral("end_time")));
        if (!from.isValid() || !to.isValid())
            return Envelope::fail(QStringLiteral("时间参数错误"));
        // Each tenant id is optional; an absent key is skipped, but a present one must parse and
        // equal the school's value.
        for (const auto &[key, expected] : {std::pair{QStringLiteral("organization_id"), data.tenant.organizationId},
                                            std::pair{QStringLiteral("institution_id"), data.tenant.institutionId}}) {
            if (!req.query.hasQueryItem(key))
                continue;
            qint64 id = 0;
            if (!Envelope::readId(req.queryValue(key), &id) || id != expected)
                return Envelope::fail(QStringLiteral("机构不存在"));
        }
        // -1 means no size was sent; a sent size of 0 or less, or an unreadable one, is refused.
        qint64 size = -1;
        if (req.query.hasQueryItem(QStringLiteral("size"))
            && (!Envelope::readId(req.queryValue(QStringLiteral("size")), &size) || size < 1))
            return Envelope::fail(QStringLiteral("分页参数错误"));

        const QList<Lesson> lessons = data.lessonsBeginningBetween(from, to);
        QJsonArray records;
        for (const Lesson &l : lessons) {
            // With size 2 and five matches the reply holds two records, total 5 and size 2;
            // without size it reports 5, 5 and 5.
            if (size > 0 && records.size() >= size)
                break;
            records.append(l.toJson());
        }
        return Envelope::ok(QJsonObject{{QStringLiteral("records"), records},
                                        {QStringLiteral("total"), lessons.size()},
                                        {QStringLiteral("size"), size > 0 ? size : qint64(lessons.size())},
                                        {QStringLiteral("current"), 1}});
    });
}

} // namespace fake
