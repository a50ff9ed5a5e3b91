/*
 * Implements the homework answering routes by editing each Homework's JSON record in SchoolData in
 * place. Every answer request first passes readAnswerTarget, which checks the six common keys and
 * resolves the homework and question. insert builds or extends the work record through workOf,
 * grades the answer with correctStatus, and numbers the answer and its files with nextAnswerId and
 * readFiles. update rewrites one saved comprehensive answer, and updateStatus finishes the work
 * only when finishCount covers every question. Nothing reaches the record until storeWork runs, so
 * a refused request leaves it unchanged.
 */
#include "HomeworkApi.h"

#include "RestServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSet>

namespace fake {

namespace {

const QString kBase = QStringLiteral("/learn/api/v1/back/");
const HttpResponse kBadRequest = Envelope::fail(QStringLiteral("请求参数错误"));

// A JSON integer; text is refused, as the service's typed bodies do.
bool readNumber(const QJsonObject &body, const QString &key, qint64 *value)
{
    // Only JSON numbers pass; "12" sent as text is refused here before readId sees it.
    const QJsonValue v = body.value(key);
    return v.isDouble() && Envelope::readId(v, value);
}

QJsonArray questionsOf(const Homework &h)
{
    return h.record.value(QStringLiteral("qmsQuestionList")).toArray();
}

QJsonObject questionOf(const Homework &h, qint64 questionId)
{
    // Ids are compared as integers. When no question matches, the empty object is returned, and
    // callers treat that as not found.
    for (const QJsonValue &q : questionsOf(h))
        if (q.toObject().value(QStringLiteral("id")).toInteger() == questionId)
            return q.toObject();
    return {};
}

// Choices are right when exactly the right options are chosen; a fill-in answer when it
// equals what follows the last "=" of the question's analysis (the seeds write it so);
// comprehensive answers wait for the teacher.
int correctStatus(const QJsonObject &question, const QString &optionIds, const QString &optionText)
{
    const qint64 type = question.value(QStringLiteral("type")).toInteger();
    // Types 0, 1 and 2 are graded as choices and type 3 as fill-in. Any other type, such as 8 for
    // comprehensive answers, scores 0.
    if (type == 0 || type == 1 || type == 2) {
        QSet<qint64> chosen;
        // "12, 14" becomes {12, 14}. Empty parts are skipped, spaces are trimmed and duplicates
        // collapse, so "12,12,14" counts the same.
        for (const QString &part : optionIds.split(QLatin1Char(','), Qt::SkipEmptyParts))
            chosen.insert(part.trimmed().toLongLong());
        QSet<qint64> right;
        for (const QJsonValue &o : question.value(QStringLiteral("optionList")).toArray())
            if (o.toObject().value(QStringLiteral("correctStatus")).toInteger() == 1)
                right.insert(o.toObject().value(QStringLiteral("id")).toInteger());
        // Grading needs set equality: with right options {12, 14}, choosing only 12, or 12, 14 and
        // 15, scores 0. An empty choice never scores, even when the question has no right option.
        return !chosen.isEmpty() && chosen == right ? 1 : 0;
    }
    if (type == 3) {
        const QString analysis = question.value(QStringLiteral("analysis")).toString();
        const int eq = analysis.lastIndexOf(QLatin1Char('='));
        // With the analysis "2 + 3 = 5" the key is "5", so the answer " 5 " matches after
        // trimming. The comparison is case-sensitive, and an analysis without "=" never matches.
        return eq >= 0 && analysis.mid(eq + 1).trimmed() == optionText.trimmed() ? 1 : 0;
    }
    return 0;
}

// The files of a comprehensive answer; false when an entry is not {"path", "type", "name"}.
bool readFiles(const QJsonObject &body, qint64 answerId, qint64 *nextId, const QString &now, QJsonArray *files)
{
    const QJsonValue list = body.value(QStringLiteral("attachFileList"));
    // An absent list means no files. An update without the list therefore leaves the answer with
    // no files.
    if (list.isUndefined())
        return true;
    if (!list.isArray())
        return false;
    for (const QJsonValue &v : list.toArray()) {
        // toObject of a non-object gives an empty object, and the isObject test in the next
        // condition refuses that entry.
        const QJsonObject f = v.toObject();
        if (!v.isObject() || !f.value(QStringLiteral("path")).isString() || !f.value(QStringLiteral("type")).isString()
            || !f.value(QStringLiteral("name")).isString())
            return false;
        // Each file takes the next id from the shared counter, so the ids follow the answer's:
        // answer 10170 gets files 10171 and 10172.
        files->append(QJsonObject{{QStringLiteral("createTime"), now},
                                  {QStringLiteral("description"), QString()},
                                  {QStringLiteral("id"), (*nextId)++},
                                  {QStringLiteral("name"), f.value(QStringLiteral("name"))},
                                  {QStringLiteral("path"), f.value(QStringLiteral("path"))},
                                  {QStringLiteral("type"), f.value(QStringLiteral("type"))},
                                  {QStringLiteral("updateTime"), now},
                                  {QStringLiteral("userAnswerId"), answerId}});
    }
    return true;
}

// The work record of the homework, made on the first answer when the homework has none yet.
QJsonObject workOf(Homework &h, const Student &user, const QString &now)
{
    QJsonObject work = h.record.value(QStringLiteral("userWork")).toObject();
    // A record that already exists is returned unchanged, with its answers and counts.
    if (!work.isEmpty())
        return work;
    // The new record's id is workId + 1000, so work 7 gets 1007. The record is only returned; it
    // reaches the homework through storeWork. updateStatus later requires the teacherId set here.
    const qint64 workId = h.workId;
    return QJsonObject{{QStringLiteral("comment"), QString()},
                       {QStringLiteral("correctCount"), 0},
                       {QStringLiteral("createTime"), now},
                       {QStringLiteral("finishCount"), 0},
                       {QStringLiteral("id"), workId + 1000},
                       {QStringLiteral("nickname"), user.nickname},
                       {QStringLiteral("questionCount"), questionsOf(h).size()},
                       {QStringLiteral("score"), 0.0},
                       {QStringLiteral("status"), h.record.value(QStringLiteral("finishStatus")).toInteger()},
                       {QStringLiteral("subjectAvgScore"), 0.0},
                       {QStringLiteral("teacherIcon"), h.record.value(QStringLiteral("teacherAvatar"))},
                       {QStringLiteral("teacherId"), 31},
                       {QStringLiteral("teacherName"), h.record.value(QStringLiteral("teacherName"))},
                       {QStringLiteral("userAnswerList"), QJsonArray{}},
                       {QStringLiteral("userCheckList"), QJsonArray{}},
                       {QStringLiteral("userId"), user.id},
                       {QStringLiteral("userName"), user.account},
                       {QStringLiteral("workId"), workId},
                       {QStringLiteral("wrongCount"), 0}};
}

void storeWork(Homework &h, QJsonObject work)
{
    // finishCount counts distinct question ids among the answers, not the number of answers.
    QSet<qint64> answered;
    for (const QJsonValue &a : work.value(QStringLiteral("userAnswerList")).toArray())
        answered.insert(a.toObject().value(QStringLiteral("questionId")).toInteger());
    work.insert(QStringLiteral("finishCount"), answered.size());
    h.record.insert(QStringLiteral("userWork"), work);
    // userWorkList holds the record as its only element, so both fields agree after every store.
    h.record.insert(QStringLiteral("userWorkList"), QJsonArray{work});
}

qint64 nextAnswerId(const QJsonObject &work)
{
    // Answer ids and file ids share one counter. It starts at record id * 10 + 100 (1007 gives
    // 10170) and then moves above the highest answer or file id already stored, so a new id never
    // repeats one in this record.
    qint64 id = work.value(QStringLiteral("id")).toInteger() * 10 + 100;
    for (const QJsonValue &a : work.value(QStringLiteral("userAnswerList")).toArray()) {
        const QJsonObject answer = a.toObject();
        id = std::max(id, answer.value(QStringLiteral("id")).toInteger() + 1);
        for (const QJsonValue &f : answer.value(QStringLiteral("attachFileList")).toArray())
            id = std::max(id, f.toObject().value(QStringLiteral("id")).toInteger() + 1);
    }
    return id;
}

// The six keys every answer carries; the homework and question they name, or a refusal.
struct AnswerTarget {
    Homework *homework = nullptr;
    QJsonObject question;
    qint64 userWorkId = 0;
};

bool readAnswerTarget(SchoolData &data, const Student &user, const QJsonObject &body, AnswerTarget *target,
                      HttpResponse *refusal)
{
    qint64 userId = 0, workId = 0, questionId = 0, type = 0, userWorkId = 0;
    // A request that names another student is refused as unauthorized before the other keys are
    // checked.
    if (!readNumber(body, QStringLiteral("userId"), &userId) || userId != user.id) {
        *refusal = Envelope::unauthorized();
        return false;
    }
    // username must be text, but its value is never compared.
    if (!readNumber(body, QStringLiteral("workId"), &workId) || !readNumber(body, QStringLiteral("questionId"), &questionId)
        || !readNumber(body, QStringLiteral("questionType"), &type)
        || !readNumber(body, QStringLiteral("userWorkId"), &userWorkId)
        || !body.value(QStringLiteral("username")).isString()) {
        *refusal = kBadRequest;
        return false;
    }
    Homework *h = data.homeworkById(workId);
    // Another student's homework is refused the same way as a missing one.
    if (!h || h->userId != user.id) {
        *refusal = Envelope::fail(QStringLiteral("作业不存在"));
        return false;
    }
    const QJsonObject question = questionOf(*h, questionId);
    // questionType must equal the stored type, so a fill-in question cannot be submitted and
    // graded as a choice.
    if (question.isEmpty() || question.value(QStringLiteral("type")).toInteger() != type) {
        *refusal = Envelope::fail(QStringLiteral("题目不存在"));
        return false;
    }
    // Before the first answer there is no work record and the client can only send 0.
    const QJsonObject work = h->record.value(QStringLiteral("userWork")).toObject();
    const qint64 known = work.value(QStringLiteral("id")).toInteger();
    // Once the record exists the client must send its id; before that, known is 0 and only 0
    // passes.
    if (userWorkId != known && !(userWorkId == 0 && work.isEmpty())) {
        *refusal = Envelope::fail(QStringLiteral("作答记录不存在"));
        return false;
    }
    *target = AnswerTarget{h, question, userWorkId};
    return true;
}

} // namespace

void HomeworkApi::install(RestServer &server)
{
    SchoolData &data = server.data();

    // The first save of an answer: {"optionIds"} for choices, {"optionText"} for fill-in,
    // {"content", "attachFileList"?} for comprehensive answers, with the six common keys.
    // Answers {"id", "correctStatus"}. A question already answered is refused.
    server.routeSignedInWithBody("POST", kBase + QStringLiteral("userAnswer/insert"),
                                 [&data](const HttpRequest &, Student &user, const QJsonObject &body) {
        AnswerTarget target;
        HttpResponse refusal;
        if (!readAnswerTarget(data, user, body, &target, &refusal))
            return refusal;
        const qint64 type = target.question.value(QStringLiteral("type")).toInteger();
        const bool choice = type == 0 || type == 1 || type == 2;
        const QJsonValue optionIds = body.value(QStringLiteral("optionIds"));
        const QJsonValue optionText = body.value(QStringLiteral("optionText"));
        const QJsonValue content = body.value(QStringLiteral("content"));
        // Each kind needs its own field: non-empty optionIds for choices, non-empty optionText for
        // fill-in, and content as text (empty allowed) for type 8. Other types pass without any of
        // them.
        if ((choice && (!optionIds.isString() || optionIds.toString().isEmpty()))
            || (type == 3 && (!optionText.isString() || optionText.toString().isEmpty()))
            || (type == 8 && !content.isString()))
            return kBadRequest;

        const QString now = serverDateTime(QDateTime::currentDateTime());
        QJsonObject work = workOf(*target.homework, user, now);
        QJsonArray answers = work.value(QStringLiteral("userAnswerList")).toArray();
        const qint64 questionId = target.question.value(QStringLiteral("id")).toInteger();
        // One answer is allowed per question; later changes to a comprehensive answer go through
        // update.
        for (const QJsonValue &a : answers)
            if (a.toObject().value(QStringLiteral("questionId")).toInteger() == questionId)
                return Envelope::fail(QStringLiteral("该题已作答"));
        qint64 nextId = nextAnswerId(work);
        // The answer id is taken first, so readFiles numbers the files after it.
        const qint64 answerId = nextId++;
        QJsonArray files;
        // Only comprehensive answers take files; an attachFileList sent with another type is
        // ignored.
        if (type == 8 && !readFiles(body, answerId, &nextId, now, &files))
            return kBadRequest;
        const int correct = correctStatus(target.question, optionIds.toString(), optionText.toString());
        // The stored userWorkId comes from the record, so the first answer carries the new
        // record's id even though the client sent 0.
        answers.append(QJsonObject{{QStringLiteral("attachFileList"), files},
                                   {QStringLiteral("audioUrl"), QString()},
                                   {QStringLiteral("content"), content.toString()},
                                   {QStringLiteral("correctStatus"), correct},
                                   {QStringLiteral("createMan"), QString::number(user.id)},
                                   {QStringLiteral("createTime"), now},
                                   {QStringLiteral("id"), answerId},
                                   {QStringLiteral("imageUrls"), QString()},
                                   {QStringLiteral("optionIds"), optionIds.toString()},
                                   {QStringLiteral("optionText"), optionText.toString()},
                                   {QStringLiteral("questionId"), questionId},
                                   {QStringLiteral("questionType"), type},
                                   {QStringLiteral("updateTime"), now},
                                   {QStringLiteral("userId"), user.id},
                                   {QStringLiteral("userWorkId"), work.value(QStringLiteral("id"))},
                                   {QStringLiteral("videoUrl"), QString()}});
        work.insert(QStringLiteral("userAnswerList"), answers);
        storeWork(*target.homework, work);
        // correctStatus is returned so the client can show the result at once.
        return Envelope::ok(QJsonObject{{QStringLiteral("id"), answerId}, {QStringLiteral("correctStatus"), correct}});
    });

    // A comprehensive answer saved again: {"id" (the answer), "content", "attachFileList"?} with
    // the six common keys; the text and the files replace the saved ones.
    server.routeSignedInWithBody("POST", kBase + QStringLiteral("userAnswer/update"),
                                 [&data](const HttpRequest &, Student &user, const QJsonObject &body) {
        AnswerTarget target;
        HttpResponse refusal;
        if (!readAnswerTarget(data, user, body, &target, &refusal))
            return refusal;
        qint64 answerId = 0;
        if (!readNumber(body, QStringLiteral("id"), &answerId) || !body.value(QStringLiteral("content")).isString())
            return kBadRequest;
        const QString now = serverDateTime(QDateTime::currentDateTime());
        // With no record yet, answers is empty and the loop falls through to the refusal below.
        QJsonObject work = target.homework->record.value(QStringLiteral("userWork")).toObject();
        QJsonArray answers = work.value(QStringLiteral("userAnswerList")).toArray();
        const qint64 questionId = target.question.value(QStringLiteral("id")).toInteger();
        for (int i = 0; i < answers.size(); ++i) {
            QJsonObject answer = answers.at(i).toObject();
            // Both the answer id and the question must match, so an answer id given with a
            // different question is refused.
            if (answer.value(QStringLiteral("id")).toInteger() != answerId
                || answer.value(QStringLiteral("questionId")).toInteger() != questionId)
                continue;
            // The counter is computed while the record still holds this answer's old files, so the
            // replacement files get ids above them.
            qint64 nextId = nextAnswerId(work);
            QJsonArray files;
            if (!readFiles(body, answerId, &nextId, now, &files))
                return kBadRequest;
            // Only content, files and updateTime change; correctStatus and the other saved fields
            // keep their values, whatever the question's type.
            answer.insert(QStringLiteral("content"), body.value(QStringLiteral("content")));
            answer.insert(QStringLiteral("attachFileList"), files);
            answer.insert(QStringLiteral("updateTime"), now);
            answers.replace(i, answer);
            work.insert(QStringLiteral("userAnswerList"), answers);
            storeWork(*target.homework, work);
            return Envelope::ok(QJsonObject{{QStringLiteral("id"), answerId},
                                            {QStringLiteral("correctStatus"), answer.value(QStringLiteral("correctStatus"))}});
        }
        return Envelope::fail(QStringLiteral("作答记录不存在"));
    });

    // {"id" (the work record), "status" 0 started or 1 finished, "teacherId", "workId"}. A work
    // is finished only once every question has an answer.
    server.routeSignedInWithBody("POST", kBase + QStringLiteral("userWork/updateStatus"),
                                 [&data](const HttpRequest &, Student &user, const QJsonObject &body) {
        qint64 id = 0, status = 0, teacherId = 0, workId = 0;
        // Any status other than 0 or 1 is refused along with missing or non-numeric keys.
        if (!readNumber(body, QStringLiteral("id"), &id) || !readNumber(body, QStringLiteral("status"), &status)
            || !readNumber(body, QStringLiteral("teacherId"), &teacherId)
            || !readNumber(body, QStringLiteral("workId"), &workId) || (status != 0 && status != 1))
            return kBadRequest;
        Homework *h = data.homeworkById(workId);
        if (!h || h->userId != user.id)
            return Envelope::fail(QStringLiteral("作业不存在"));
        QJsonObject work = h->record.value(QStringLiteral("userWork")).toObject();
        // The client must send both the record's id and its teacherId, which workOf sets when it
        // creates the record.
        if (work.isEmpty() || work.value(QStringLiteral("id")).toInteger() != id
            || work.value(QStringLiteral("teacherId")).toInteger() != teacherId)
            return Envelope::fail(QStringLiteral("作答记录不存在"));
        // A homework of 5 questions with 4 answered cannot be finished. Status 0 passes at any
        // time, and a finishTime once written stays.
        if (status == 1 && work.value(QStringLiteral("finishCount")).toInteger() < questionsOf(*h).size())
            return Envelope::fail(QStringLiteral("作业未完成"));
        work.insert(QStringLiteral("status"), status);
        if (status == 1)
            work.insert(QStringLiteral("finishTime"), serverDateTime(QDateTime::currentDateTime()));
        // storeWork recounts finishCount and refreshes userWorkList before the homework's own
        // fields are updated.
        storeWork(*h, work);
        // The status is copied to finishStatus and to workLessonRelation.workFinishStatus, so the
        // homework's fields agree with the record.
        h->record.insert(QStringLiteral("finishStatus"), status);
        QJsonObject relation = h->record.value(QStringLiteral("workLessonRelation")).toObject();
        relation.insert(QStringLiteral("workFinishStatus"), status);
        h->record.insert(QStringLiteral("workLessonRelation"), relation);
        return Envelope::ok();
    });
}

} // namespace fake
