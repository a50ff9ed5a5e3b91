/*
 * Installs four signed-in routes under kBase that read and update the preview and homework records
 * held in the server's SchoolData. Each handler first checks the user id named in the request
 * against the signed-in student with isSelf and answers unauthorized on a mismatch. It then
 * validates the remaining parameters and keeps only records whose userId is that student's. List
 * replies go through page() as one complete page. saveStudentPreview edits the stored preview
 * record in place, so a later preview query returns the item with "previewed" set to 1.
 */
#include "LearnApi.h"

#include "RestServer.h"

#include <QJsonArray>
#include <QSet>

namespace fake {

namespace {

// The routes append relative paths to this prefix, so it must keep its trailing slash.
const QString kBase = QStringLiteral("/learn/api/v1/back/");

// A list of ids sent as decimal texts (numbers are taken too); false when it is not a list of ids.
bool readIdList(const QJsonValue &value, QSet<qint64> *ids)
{
    // A non-array is rejected, but an empty array is accepted and yields an empty set, so the
    // route answers with an empty page.
    if (!value.isArray())
        return false;
    for (const QJsonValue &v : value.toArray()) {
        qint64 id = 0;
        // One unreadable entry rejects the whole list; ids inserted before it stay in the set, but
        // every caller discards the set on false.
        if (!Envelope::readId(v, &id))
            return false;
        // Duplicate ids collapse in the set, so repeating a lesson id never duplicates its
        // records.
        ids->insert(id);
    }
    return true;
}

// The whole result is one page: three records give total 3, size 3 and current 1.
QJsonObject page(const QJsonArray &records)
{
    return QJsonObject{{QStringLiteral("records"), records},
                       {QStringLiteral("total"), records.size()},
                       {QStringLiteral("size"), records.size()},
                       {QStringLiteral("current"), 1}};
}

} // namespace

void LearnApi::install(RestServer &server)
{
    // The lambdas capture this SchoolData by reference, so it must outlive the installed routes.
    SchoolData &data = server.data();

    // {"userId": "…", "lessonIds": ["…", …]} → the previews of those lessons, one record each.
    server.routeSignedInWithBody("POST", kBase + QStringLiteral("courseware/getPreviewResourcesByUserIdV2"),
                                 [&data](const HttpRequest &, Student &user, const QJsonObject &body) {
        // isSelf accepts the id either as text or as a number.
        if (!RestServer::isSelf(body.value(QStringLiteral("userId")), user))
            return Envelope::unauthorized();
        QSet<qint64> lessons;
        if (!readIdList(body.value(QStringLiteral("lessonIds")), &lessons))
            return Envelope::fail(QStringLiteral("请求参数错误"));
        QJsonArray records;
        // Records follow the order of data.previews, not the order of the requested ids.
        for (const Preview &p : data.previews)
            if (p.userId == user.id && lessons.contains(p.lessonId))
                records.append(p.record);
        return Envelope::ok(page(records));
    });

    // {"lessonResourceId": n, "lessonId": n, "studentId": n, "studentName": "…"} reports that the
    // student opened a material; the material counts as previewed from then on. The ids must be
    // JSON numbers.
    server.routeSignedInWithBody("POST", kBase + QStringLiteral("studentStudy/saveStudentPreview"),
                                 [&data](const HttpRequest &, Student &user, const QJsonObject &body) {
        // Unlike userId on the other routes, studentId must be a JSON number; a textual id is
        // answered as unauthorized, not as a parameter error.
        const QJsonValue student = body.value(QStringLiteral("studentId"));
        if (!student.isDouble() || !RestServer::isSelf(student, user))
            return Envelope::unauthorized();
        const QJsonValue resource = body.value(QStringLiteral("lessonResourceId"));
        const QJsonValue lesson = body.value(QStringLiteral("lessonId"));
        // studentName only has to be a string; its value is never compared.
        if (!resource.isDouble() || !lesson.isDouble() || !body.value(QStringLiteral("studentName")).isString())
            return Envelope::fail(QStringLiteral("请求参数错误"));
        for (Preview &p : data.previews) {
            // The double is truncated toward zero, so a lessonId of 7.9 matches lesson 7.
            if (p.userId != user.id || p.lessonId != qint64(lesson.toDouble()))
                continue;
            // QJsonObject and QJsonArray are value types: the item is edited in a copy and must be
            // written back through items and p.record, or the change is lost.
            QJsonArray items = p.record.value(QStringLiteral("previewList")).toArray();
            for (int i = 0; i < items.size(); ++i) {
                QJsonObject item = items.at(i).toObject();
                if (item.value(QStringLiteral("lessonResourceId")).toInteger() != qint64(resource.toDouble()))
                    continue;
                item.insert(QStringLiteral("previewed"), 1);
                items.replace(i, item);
                p.record.insert(QStringLiteral("previewList"), items);
                // Only the first matching item is marked. Saving an already previewed item again
                // still succeeds and leaves it at 1.
                return Envelope::ok();
            }
        }
        // Reached when the student has no preview for that lesson or the lesson has no such
        // resource.
        return Envelope::fail(QStringLiteral("资料不存在"));
    });

    // {"userId", "organizationId", "meetingIds": ["…"], "institution_id"} → the homework of
    // those lessons without their questions.
    server.routeSignedInWithBody("POST", kBase + QStringLiteral("work/clientList2"),
                                 [&data](const HttpRequest &, Student &user, const QJsonObject &body) {
        if (!RestServer::isSelf(body.value(QStringLiteral("userId")), user))
            return Envelope::unauthorized();
        qint64 org = 0;
        qint64 inst = 0;
        // Both tenant ids are required here; a missing one fails the same way as a wrong one.
        if (!Envelope::readId(body.value(QStringLiteral("organizationId")), &org) || org != data.tenant.organizationId
            || !Envelope::readId(body.value(QStringLiteral("institution_id")), &inst)
            || inst != data.tenant.institutionId)
            return Envelope::fail(QStringLiteral("机构不存在"));
        QSet<qint64> lessons;
        if (!readIdList(body.value(QStringLiteral("meetingIds")), &lessons))
            return Envelope::fail(QStringLiteral("请求参数错误"));
        QJsonArray records;
        for (const Homework &h : data.homeworks)
            if (h.userId == user.id && lessons.contains(h.lessonId))
                records.append(h.listRecord());
        return Envelope::ok(page(records));
    });

    // GET …?userId=…&workId=… → the whole homework with its questions and the student's work.
    server.routeSignedIn("GET", kBase + QStringLiteral("work/clientDetail"),
                         [&data](const HttpRequest &req, Student &user) {
        // The ids arrive as query text, parsed by the QString overload of isSelf.
        if (!RestServer::isSelf(req.queryValue(QStringLiteral("userId")), user))
            return Envelope::unauthorized();
        qint64 workId = 0;
        if (!Envelope::readId(req.queryValue(QStringLiteral("workId")), &workId))
            return Envelope::fail(QStringLiteral("请求参数错误"));
        const Homework *h = data.homeworkById(workId);
        // Another student's homework is reported as missing, not as unauthorized, so the reply
        // does not reveal that the id exists.
        if (!h || h->userId != user.id)
            return Envelope::fail(QStringLiteral("作业不存在"));
        return Envelope::ok(h->record);
    });
}

} // namespace fake
