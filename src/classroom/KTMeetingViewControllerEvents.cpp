// The teacher's class events: the member list, hand raising, and handing cups, countdowns,
// the stage, quizzes and web pages to the parts of the screen that show them.
#include "KTMeetingViewController.h"

#include "classroom/KTSignalValue.h"
#include "shell/KTBundle.h"
#include "shell/KTToast.h"
#include "shell/XYLinkUtil.h"
#include "shell/views/KTRoundedButton.h"

#include <QJsonArray>

using KTSignalValue::toInt64;

namespace {

qint64 instructOf(const QJsonValue &data)
{
    return toInt64(data.toObject().value(QStringLiteral("instruct")));
}

} // namespace

void KTMeetingViewController::signalSocketRecivedData(const QJsonObject &message)
{
    const QString event = message.value(QStringLiteral("event")).toString();
    const QJsonValue data = message.value(QStringLiteral("data"));
    const QJsonObject object = data.toObject();

    if (event == QLatin1String("PLAYS")) {
        if (!data.isArray())
            return;
        // The whole list again after a reconnection: it replaces the one kept meanwhile.
        if (m_membersStale) {
            m_membersStale = false;
            m_userListArray.clear();
        }
        for (const QJsonValue &member : data.toArray()) {
            if (auto model = KTJsonModel::sharedFromJson<KTUserListModel>(member))
                m_userListArray.append(model);
        }
    } else if (event == QLatin1String("JOIN")) {
        if (!data.isObject())
            return;
        const qint64 playId = toInt64(object.value(QStringLiteral("PlayId")));
        for (const auto &member : std::as_const(m_userListArray)) {
            if (member->PlayId() == playId)
                return;
        }
        if (auto model = KTJsonModel::sharedFromJson<KTUserListModel>(data))
            m_userListArray.append(model);
    } else if (event == QLatin1String("LEAVE")) {
        const qint64 playId = toInt64(data);
        const KTVideoModelPtr staged = upPlatformVideoModel();
        if (staged && staged->layoutInfo() && staged->layoutInfo()->remoteID == playId) {
            const KTUpPlatformEntry leaving{true, playId};
            m_upPlatformUserArray.removeIf([&](const KTUpPlatformEntry &e) { return isSamePerson(e, leaving); });
            XYLinkUtil &link = XYLinkUtil::sharedInstance();
            link.setHasUpPlatformer(false);
            link.setUpPlatformModel(nullptr);
        }
        m_userListArray.removeIf([playId](const auto &member) { return member->PlayId() == playId; });
    } else if (event == QLatin1String("HANDUP")) {
        showHandUpState(message);
    } else if (event == QLatin1String("CUP")) {
        showCupAnimation(message);
    } else if (event == QLatin1String("COUNTDOWN")) {
        const qint64 instruct = instructOf(data);
        if (instruct == KTAnswerModel::kOpen)
            showCountDownAnimation(toInt64(object.value(QStringLiteral("time"))));
        else if (instruct == KTAnswerModel::kClose)
            cancelCountDownAnimation();
    } else if (event == QLatin1String("PLATFORM")) {
        const qint64 instruct = instructOf(data);
        const qint64 playerId = toInt64(object.value(QStringLiteral("playerid")));
        if (instruct == KTAnswerModel::kOpen)
            layoutUpPlatform(playerId);
        else if (instruct == KTAnswerModel::kClose)
            downPlatform(playerId);
    } else if (event == QLatin1String("QUESTION")) {
        const auto model = KTAnswerModel::initWithDictionary(data);
        if (!model)
            return;
        if (model->instruct() == KTAnswerModel::kOpen)
            displayAnswerView(model);
        else if (model->instruct() == KTAnswerModel::kClose) {
            // Closed by the teacher, a quiz the room still shows after a reconnection opens again.
            m_quizId = 0;
            closeAnswerView();
        }
    } else if (event == QLatin1String("HTML")) {
        const qint64 instruct = instructOf(data);
        if (instruct == KTAnswerModel::kOpen)
            displayHTMLView(object.value(QStringLiteral("key")).toString());
        else if (instruct == KTAnswerModel::kClose) {
            // Likewise a page the teacher closed.
            m_htmlUrl.clear();
            closeHTMLView();
        }
    }
    // "FEEDBACK" and every other event change nothing.
}

void KTMeetingViewController::showHandUpState(const QJsonObject &message)
{
    leaveFullScreen();
    const QJsonObject data = message.value(QStringLiteral("data")).toObject();
    const QJsonValue playerId = data.value(QStringLiteral("playerid"));
    if (!playerId.isString() || playerId.toString() != QLatin1String("-100"))
        return;
    const qint64 instruct = toInt64(data.value(QStringLiteral("instruct")));
    if (instruct == KTAnswerModel::kOpen) {
        // Opening again while the hand is up keeps it up: the icon follows the flag, so that
        // the next press lowers a hand the student can see is raised.
        if (m_handButton) {
            m_handButton->setImageNamed(m_isHandUp ? QStringLiteral("icon_hand_highlight")
                                                   : QStringLiteral("icon_hand_normal"));
            m_handButton->setEnabled(true);
        }
    } else if (instruct == KTAnswerModel::kClose) {
        m_isHandUp = false;
        if (m_handButton) {
            m_handButton->setImageNamed(QStringLiteral("icon_hand_disable"));
            m_handButton->setEnabled(false);
        }
    }
}

void KTMeetingViewController::signalSocketConnectionLost()
{
    if (m_leaving)
        return;
    KTToast::show(KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")));
}

void KTMeetingViewController::signalSocketReconnected()
{
    if (m_leaving)
        return;
    // The server sends the whole member list again after the join: it replaces the kept one
    // rather than doubling it. Until then the kept one still links the accounts the room
    // state names to their player ids. The room state catches what was missed meanwhile.
    m_membersStale = true;
    parseCourseRoomInfo(RoomStateUse::Reconnection);
}
