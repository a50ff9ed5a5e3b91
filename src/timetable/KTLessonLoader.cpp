/*
 * Loads a day's lessons in two stages. First one GET fetches the lessons, then two POSTs attach
 * the course previews and the homework to them. Each load carries a generation number, and any
 * reply whose load is no longer the latest is dropped. The strip counts go out separately as seven
 * GETs, one per calendar day, and are only shown once the whole batch has answered. Every request
 * uses the shared default REST client and the signed-in user's id.
 */
#include "KTLessonLoader.h"

#include "platform/KTJsonValue.h"
#include "platform/KTSettings.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTUserModel.h"
#include "timetable/models/KTHomeworkModel.h"
#include "timetable/models/KTPreviewModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>

namespace {

const QString kPreviewPath = QStringLiteral("/learn/api/v1/back/courseware/getPreviewResourcesByUserIdV2");
const QString kHomeworkListPath = QStringLiteral("/learn/api/v1/back/work/clientList2");

QString userIdText()
{
    return QString::number(KTUserModel::sharedInstance().id());
}

QString utcText(const QDateTime &t)
{
    return t.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

KTNetAPIClient *restClient()
{
    return KTNetAPIClientManager::sharedInstance().defaultClient();
}

} // namespace

// The state of one requestLessons call, shared by all of its reply callbacks through a shared_ptr,
// so it lives as long as any reply is still outstanding.
struct KTLessonLoader::Load {
    quint64 generation = 0;
    KTLessonList lessons;
    // The attachment POSTs not yet answered. It is set to 2 before both are sent and lowered once
    // per reply, whether the reply succeeded or failed.
    int attachmentsPending = 0;
    bool attachmentSucceeded = false;
};

KTLessonLoader::KTLessonLoader(QObject *context) : QObject(context), m_context(context) {}

KTLessonLoader::DayBounds KTLessonLoader::dayBounds(const QDateTime &date)
{
    return dayBounds(date.toLocalTime().date());
}

KTLessonLoader::DayBounds KTLessonLoader::dayBounds(const QDate &day)
{
    DayBounds bounds;
    // startOfDay copes with a zone whose clocks skip midnight.
    bounds.begin = day.startOfDay();
    bounds.beginText = utcText(bounds.begin);
    // Both bounds are local times turned into UTC text. For example, in a zone at UTC+2 the local
    // midnight becomes 22:00:00Z of the calendar day before.
    bounds.endText = utcText(QDateTime(day, QTime(23, 59, 59)));
    return bounds;
}

QString KTLessonLoader::lessonsPath()
{
    return QStringLiteral("/lesson/api/v1/lessons/app/student/%1").arg(userIdText());
}

QVariantMap KTLessonLoader::lessonQuery(const DayBounds &bounds)
{
    const KTSettings &settings = KTSettings::sharedInstance();
    return QVariantMap{
        {QStringLiteral("begin_time"), bounds.beginText},
        {QStringLiteral("end_time"), bounds.endText},
        {QStringLiteral("size"), kPageSize},
        {QStringLiteral("organization_id"), settings.organizationId},
        {QStringLiteral("institution_id"), settings.institutionId},
    };
}

bool KTLessonLoader::readId(const QJsonValue &value, qint64 *id)
{
    // On failure *id is left untouched, so callers set their variable beforehand. requestDayCounts
    // relies on this to count a missing total as 0.
    const std::optional<qint64> n = KTJsonValue::readInteger<qint64>(value);
    if (n)
        *id = *n;
    return n.has_value();
}

bool KTLessonLoader::isCurrent(const std::shared_ptr<Load> &load) const
{
    return load->generation == m_generation;
}

void KTLessonLoader::requestLessons(const QDateTime &date)
{
    KTNetAPIClient *client = restClient();
    const DayBounds bounds = dayBounds(date);
    auto load = std::make_shared<Load>();
    // The generation is raised before the client check, so even a load that cannot start silences
    // every reply of the earlier loads.
    load->generation = ++m_generation;
    m_requestedDay = bounds.begin;
    if (!client) {
        m_loading = false;
        // With no client there is no server reply: the status is 0, the message is null and the
        // error code is 0.
        emit loadFailed(0, QString(), 0);
        return;
    }
    m_loading = true;
    client->GET(
        lessonsPath(), lessonQuery(bounds),
        [this, load](const QJsonValue &data) {
            if (!isCurrent(load))
                return;
            // A reply without "records" gives an empty array and takes the empty-day path below.
            const QJsonArray records = data.toObject().value(QStringLiteral("records")).toArray();
            for (const QJsonValue &entry : records) {
                // An entry that is no object cannot be a lesson.
                if (auto lesson = KTJsonModel::sharedFromJson<KTLessonModel>(entry))
                    load->lessons.append(lesson);
            }
            emit lessonsReceived(load->lessons);
            if (load->lessons.isEmpty()) {
                m_loading = false;
                emit lessonsReady(load->lessons);
                return;
            }
            // The attachment requests are made only for a day that has lessons.
            requestAttachments(load);
        },
        [this, load](int status, const QString &message, const KTError &error) {
            if (!isCurrent(load))
                return;
            m_loading = false;
            emit loadFailed(status, message, error.code);
        },
        nullptr, m_context);
}

void KTLessonLoader::requestAttachments(const std::shared_ptr<Load> &load)
{
    KTNetAPIClient *client = restClient();
    QStringList lessonIds;
    // The same list of ids goes out as "lessonIds" to the preview request and as "meetingIds" to
    // the homework request.
    for (const auto &lesson : std::as_const(load->lessons))
        lessonIds << QString::number(lesson->id());
    const KTSettings &settings = KTSettings::sharedInstance();
    load->attachmentsPending = 2;

    client->POST(
        kPreviewPath, QVariantMap{{QStringLiteral("userId"), userIdText()}, {QStringLiteral("lessonIds"), lessonIds}},
        [this, load](const QJsonValue &data) {
            if (!isCurrent(load))
                return;
            const QJsonArray records = data.toObject().value(QStringLiteral("records")).toArray();
            for (const QJsonValue &entry : records) {
                qint64 lessonId = 0;
                // Entries without a readable lessonId are skipped.
                if (!readId(entry.toObject().value(QStringLiteral("lessonId")), &lessonId))
                    continue;
                // Every lesson with that id gets the preview. When several entries name the same
                // lesson, the last one wins.
                for (const auto &lesson : std::as_const(load->lessons)) {
                    if (lesson->id() == lessonId)
                        lesson->setPreviewModel(KTJsonModel::sharedFromJson<KTPreviewModel>(entry));
                }
            }
            attachmentFinished(load, true);
        },
        [this, load](int, const QString &, const KTError &) {
            if (isCurrent(load))
                attachmentFinished(load, false);
        },
        nullptr, m_context);

    client->POST(
        kHomeworkListPath,
        QVariantMap{{QStringLiteral("userId"), userIdText()},
                    {QStringLiteral("organizationId"), settings.organizationId},
                    {QStringLiteral("meetingIds"), lessonIds},
                    {QStringLiteral("institution_id"), settings.institutionId}},
        [this, load](const QJsonValue &data) {
            if (!isCurrent(load))
                return;
            const QJsonArray records = data.toObject().value(QStringLiteral("records")).toArray();
            for (const QJsonValue &entry : records) {
                // Homework is matched through its nested workLessonRelation.meetingId against the
                // lesson id.
                const QJsonValue relation = entry.toObject().value(QStringLiteral("workLessonRelation"));
                qint64 meetingId = 0;
                if (!readId(relation.toObject().value(QStringLiteral("meetingId")), &meetingId))
                    continue;
                for (const auto &lesson : std::as_const(load->lessons)) {
                    if (lesson->id() == meetingId)
                        lesson->setHomeworkModel(KTJsonModel::sharedFromJson<KTHomeworkModel>(entry));
                }
            }
            attachmentFinished(load, true);
        },
        [this, load](int, const QString &, const KTError &) {
            if (isCurrent(load))
                attachmentFinished(load, false);
        },
        nullptr, m_context);
}

void KTLessonLoader::attachmentFinished(const std::shared_ptr<Load> &load, bool succeeded)
{
    --load->attachmentsPending;
    load->attachmentSucceeded = load->attachmentSucceeded || succeeded;
    // isLoading stays true until both attachment replies are in. The emits add up as follows: both
    // succeed, two emits; one succeeds and one fails, one emit at the success; both fail, one emit
    // at the second failure.
    if (load->attachmentsPending == 0)
        m_loading = false;
    // Each successful reply shows what is known so far; when neither arrived, the lessons are
    // still shown, without attachments, rather than leaving the previous day's cards.
    if (succeeded || (load->attachmentsPending == 0 && !load->attachmentSucceeded))
        emit lessonsReady(load->lessons);
}

void KTLessonLoader::requestDayCounts(const QDateTime &now)
{
    KTNetAPIClient *client = restClient();
    if (!client)
        return;
    // A batch number that grows for every call, so a later batch can be told from an earlier one.
    const quint64 batch = ++m_countBatches;
    // Shared by the seven reply callbacks of this batch, which collect their counts in it.
    auto counts = std::make_shared<QList<KTDayCount>>();
    const QDate first = now.toLocalTime().date();
    for (int k = 0; k < kStripDays; ++k) {
        // addDays walks the calendar, so each query covers a whole local day.
        const DayBounds bounds = dayBounds(first.addDays(k));
        client->GET(
            lessonsPath(), lessonQuery(bounds),
            [this, counts, batch, day = bounds.begin](const QJsonValue &data) {
                qint64 total = 0;
                readId(data.toObject().value(QStringLiteral("total")), &total);
                // Counts are added in the order the replies arrive. A query that fails has no
                // error handler, so it never adds a count, and its batch never reaches seven and
                // emits nothing.
                counts->append(KTDayCount{day, total});
                if (counts->size() != kStripDays)
                    return;
                // A batch that was overtaken by a later one that already showed its counts is stale.
                if (batch < m_appliedCountBatch)
                    return;
                // Any earlier batch still completing after this point is dropped as stale.
                m_appliedCountBatch = batch;
                // Sorting by the day's midnight restores the strip's order, since the replies
                // arrive in any order.
                std::stable_sort(counts->begin(), counts->end(),
                                 [](const KTDayCount &a, const KTDayCount &b) { return a.date < b.date; });
                emit dayCountsLoaded(*counts);
            },
            nullptr, nullptr, m_context);
    }
}
