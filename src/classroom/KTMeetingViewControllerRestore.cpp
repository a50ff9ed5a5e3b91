// The restore of a class that was already running when the student came in: the room state
// (hand raising, quiz, stage, rest countdown, web page) and the cups already awarded.
#include "KTMeetingViewController.h"

#include "classroom/KTCountDownClock.h"
#include "classroom/KTSignalValue.h"
#include "classroom/views/KTAnswerView.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTUserModel.h"
#include "shell/views/KTRoundedButton.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>
#include <QtNumeric>

#include <limits>

using KTSignalValue::toInt64;

namespace {

constexpr qint64 kNoTimeLimit = -100;

enum RoomStatus { Quiz = 1, OnStage = 3, Rest = 4, WebPage = 5 };

qint64 answerTypeOf(qint64 questionType)
{
    switch (questionType) {
    case 0:
    case 2:
        return KTAnswerModel::kSingleChoice;
    case 1:
        return KTAnswerModel::kMultipleChoice;
    case 3:
        return KTAnswerModel::kFillIn;
    default:
        return 0;
    }
}

bool isTrue(const QJsonValue &value)
{
    return value.isBool() ? value.toBool() : toInt64(value) != 0;
}

// Whole seconds left of a span of `duration` seconds that began at `start`: the exact time left
// cut toward zero, so a span with under a second left has none, and never more than the span
// itself (with the computer's clock behind the server's the start lies ahead). An unreadable
// start lies infinitely far back. Worked in milliseconds that stop at the ends of qint64, so
// no server value can overflow.
qint64 secondsLeft(qint64 duration, const QDateTime &start, const QDateTime &now)
{
    if (!start.isValid())
        return 0;
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    qint64 durationMs = 0;
    if (qMulOverflow(duration, qint64(1000), &durationMs))
        durationMs = duration > 0 ? most : least;
    const qint64 elapsedMs = start.msecsTo(now);
    qint64 leftMs = 0;
    if (qSubOverflow(durationMs, elapsedMs, &leftMs))
        leftMs = elapsedMs < 0 ? most : least;
    return qMin(leftMs, durationMs) / 1000;
}

} // namespace

QDateTime KTMeetingViewController::getLocalDateFromUTCDate(const QString &text)
{
    // "yyyy-MM-dd'T'HH:mm:ssZ" with offsets such as "+0800", "+08:00" or "Z".
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2})(?:([+-])(\\d{2}):?(\\d{2})|Z)?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    QDateTime local = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    if (!local.isValid())
        return {};
    if (match.captured(2).isEmpty() && !text.trimmed().endsWith(QLatin1Char('Z'))) {
        local.setTimeZone(QTimeZone::systemTimeZone());
        return local;
    }
    int offset = 0;
    if (!match.captured(2).isEmpty()) {
        offset = match.captured(3).toInt() * 3600 + match.captured(4).toInt() * 60;
        if (match.captured(2) == QLatin1String("-"))
            offset = -offset;
    }
    local.setTimeZone(QTimeZone(offset));
    return local;
}

void KTMeetingViewController::parseCourseRoomInfo(RoomStateUse use)
{
    if (!m_lessonModel)
        return;
    const QString lessonId = QString::number(m_lessonModel->id());
    const QVariantMap query{{QStringLiteral("lessionId"), lessonId},
                            {QStringLiteral("userId"), QString::number(KTUserModel::sharedInstance().id())}};
    KTNetAPIClientManager::sharedInstance().defaultClient()->GET(
        QString::fromLatin1(kRoomStatePath) + lessonId, query,
        [this, use](const QJsonValue &data) {
            if (!m_leaving)
                restoreRoomState(data.toObject(), use);
        },
        nullptr, nullptr, this);
}

void KTMeetingViewController::restoreRoomState(const QJsonObject &data, RoomStateUse use)
{
    if (isTrue(data.value(QStringLiteral("handStatus"))) && m_handButton) {
        // A hand the student raised before a reconnection stays shown as raised.
        m_handButton->setEnabled(true);
        m_handButton->setImageNamed(m_isHandUp ? QStringLiteral("icon_hand_highlight")
                                               : QStringLiteral("icon_hand_normal"));
    }
    const qint64 status = toInt64(data.value(QStringLiteral("status")));
    // The room names who is on stage, and only with that status: after a reconnection anyone
    // shown there otherwise was taken off while the connection was down.
    if (use == RoomStateUse::Reconnection && status != OnStage)
        clearStage();
    switch (status) {
    case Quiz: {
        const QJsonObject record = data.value(QStringLiteral("startQuestionRecord")).toObject();
        const QJsonObject question = record.value(QStringLiteral("question")).toObject();
        if (isTrue(question.value(QStringLiteral("hasAnswer")))) {
            closeAnsweredQuiz(toInt64(record.value(QStringLiteral("questionId"))), use);
            break;
        }
        auto model = std::make_shared<KTAnswerModel>();
        model->setAnswertype(answerTypeOf(toInt64(question.value(QStringLiteral("type")))));
        QList<qint64> ids;
        for (const QJsonValue &option : question.value(QStringLiteral("optionList")).toArray())
            ids.append(toInt64(option.toObject().value(QStringLiteral("id"))));
        model->setCount(ids.size());
        model->setOptionids(ids);
        model->setLessonid(toInt64(record.value(QStringLiteral("lessonId"))));
        model->setPaperid(toInt64(record.value(QStringLiteral("paperId"))));
        model->setQuestionid(toInt64(record.value(QStringLiteral("questionId"))));
        model->setInstruct(KTAnswerModel::kOpen);
        const qint64 limit = toInt64(question.value(QStringLiteral("limitTime")));
        qint64 left = 0;
        if (limit >= 1) {
            const QDateTime start = getLocalDateFromUTCDate(record.value(QStringLiteral("createTime")).toString());
            left = qMax<qint64>(0, secondsLeft(limit, start, now()));
        }
        model->setTime(left);
        if (model->count() > 0 && model->questionid() > 0 && model->lessonid() > 0
            && (limit == kNoTimeLimit || left > 0))
            restoreQuiz(model, use);
        break;
    }
    case OnStage:
        restoreStage(toInt64(data.value(QStringLiteral("onStageRecordDO")).toObject().value(QStringLiteral("userId"))),
                     use);
        break;
    case Rest: {
        const QJsonObject rest = data.value(QStringLiteral("takeRestRecordDO")).toObject();
        const QDateTime start = getLocalDateFromUTCDate(rest.value(QStringLiteral("createTime")).toString());
        const qint64 left = secondsLeft(toInt64(rest.value(QStringLiteral("restDuration"))), start, now());
        if (left > 0)
            restoreRestCountdown(left, use);
        break;
    }
    case WebPage: {
        const QJsonValue url = data.value(QStringLiteral("startHtmlRecordDO")).toObject().value(QStringLiteral("htmlUrl"));
        if (url.isString() && !url.toString().isEmpty())
            restoreWebPage(url.toString(), use);
        break;
    }
    default:
        break;
    }
}

void KTMeetingViewController::restoreQuiz(const std::shared_ptr<KTAnswerModel> &model, RoomStateUse use)
{
    // The quiz the screen showed last stays as the student left it: open with what was keyed
    // and its clock running on, or closed once answered or out of time.
    if (use == RoomStateUse::Reconnection && model->questionid() == m_quizId)
        return;
    displayAnswerView(model);
}

void KTMeetingViewController::closeAnsweredQuiz(qint64 questionId, RoomStateUse use)
{
    // Answered while the connection was down (its reply lost with it): the quiz is over here too.
    if (use == RoomStateUse::Reconnection && m_answerView && m_answerView->model()
        && m_answerView->model()->questionid() == questionId)
        closeAnswerView();
}

void KTMeetingViewController::restoreRestCountdown(qint64 seconds, RoomStateUse use)
{
    // A countdown under way goes on as it counts; starting it again would also take the video
    // out of full screen again.
    if (use == RoomStateUse::Reconnection && m_restClock && m_restClock->isRunning())
        return;
    showCountDownAnimation(seconds);
}

void KTMeetingViewController::restoreWebPage(const QString &url, RoomStateUse use)
{
    // The page shown now stays as it is, and one the student closed stays closed until the
    // teacher closes it or shows another.
    if (use == RoomStateUse::Reconnection && url == m_htmlUrl)
        return;
    displayHTMLView(url);
}

void KTMeetingViewController::resetOwnStage()
{
    if (!m_lessonModel)
        return;
    const qint64 lessonId = m_lessonModel->id();
    KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient();
    // The stage reset follows the status reset once that one is answered, either way, so the
    // server sees them in this order.
    client->POST(QString::fromLatin1(kRoomStatusPath),
                 {{QStringLiteral("handStatus"), 0}, {QStringLiteral("lessonId"), lessonId}, {QStringLiteral("status"), 0}},
                 nullptr, nullptr, [lessonId] {
                     KTNetAPIClientManager::sharedInstance().defaultClient()->POST(
                         QString::fromLatin1(kStageResetPath) + QString::number(lessonId),
                         {{QStringLiteral("lessonId"), lessonId}}, nullptr, nullptr, nullptr);
                 });
}

void KTMeetingViewController::parseCupRecordList()
{
    if (!m_lessonModel)
        return;
    KTNetAPIClientManager::sharedInstance().defaultClient()->GET(
        QString::fromLatin1(kCupListPath), {{QStringLiteral("lessonId"), QString::number(m_lessonModel->id())}},
        [this](const QJsonValue &data) {
            if (!m_leaving)
                applyCupRecordList(data);
        },
        nullptr, nullptr, this);
}

void KTMeetingViewController::applyCupRecordList(const QJsonValue &data)
{
    for (const QJsonValue &element : data.toArray()) {
        if (auto record = KTJsonModel::sharedFromJson<KTCupRecordModel>(element))
            m_cupRecordArray.append(record);
    }
}
