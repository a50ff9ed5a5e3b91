// The student on stage: the on-stage list and its player ids, calling the own video or another
// student's onto the stage, the band of stage tile and main view, and leaving the stage.
#include "KTMeetingViewController.h"

#include "classroom/views/KTParticipantVideoView.h"
#include "classroom/views/KTUpPlatformVideoView.h"
#include "classroom/views/KTVideoView.h"
#include "platform/KTPlacement.h"
#include "shell/KTUserModel.h"
#include "shell/XYLinkUtil.h"
#include "shell/views/KTRoundedView.h"

#include <algorithm>

namespace {

qint64 remoteIdOf(const KTVideoModelPtr &model)
{
    return model && model->layoutInfo() ? model->layoutInfo()->remoteID : 0;
}

QList<KTVideoArrangement::StageEntry> stageEntries(const QList<KTUpPlatformEntry> &entries)
{
    QList<KTVideoArrangement::StageEntry> list;
    for (const KTUpPlatformEntry &entry : entries)
        list.append({entry.isPlayerId, entry.playerId});
    return list;
}

} // namespace

QList<qint64> KTMeetingViewController::convertUpPlatformArrToPlayerIdArr(const QList<KTUpPlatformEntry> &entries)
{
    return KTVideoArrangement::playerIdsOnStage(stageEntries(entries), members());
}

bool KTMeetingViewController::isSamePerson(const KTUpPlatformEntry &a, const KTUpPlatformEntry &b) const
{
    if (a.isPlayerId == b.isPlayerId)
        return a.playerId == b.playerId;
    // A player id and an account id: the same person when the member list links them.
    const qint64 player = a.isPlayerId ? a.playerId : b.playerId;
    const qint64 account = a.isPlayerId ? b.playerId : a.playerId;
    return std::any_of(m_userListArray.cbegin(), m_userListArray.cend(), [&](const auto &member) {
        return member->UserId() == account && member->PlayId() == player;
    });
}

void KTMeetingViewController::restoreStage(qint64 userId, RoomStateUse use)
{
    const KTVideoModelPtr own = localVideoModel();
    if (userId == KTUserModel::sharedInstance().id()) {
        // Coming back after leaving, the room still shows the student on stage: reset it.
        // After a reconnection the student is on stage now (put there meanwhile, or still).
        if (use == RoomStateUse::Entry)
            resetOwnStage();
        else if (!own->isUpPlatform())
            layoutUpPlatform(remoteIdOf(own));
        return;
    }
    // One person on stage, however we learnt of them: a classmate called live and named again
    // by the room state is not added twice (a second entry would outlast their leaving the
    // stage and keep everybody after them off it).
    const KTUpPlatformEntry entry{false, userId};
    const bool staged = !m_upPlatformUserArray.isEmpty()
        && std::all_of(m_upPlatformUserArray.cbegin(), m_upPlatformUserArray.cend(),
                       [&](const KTUpPlatformEntry &e) { return isSamePerson(e, entry); });
    XYLinkUtil &link = XYLinkUtil::sharedInstance();
    if (use == RoomStateUse::Reconnection) {
        if (staged && !own->isUpPlatform())
            return;
        // Somebody else was called while the connection was down.
        clearStage();
    } else if (staged) {
        link.setHasUpPlatformer(true);
        return;
    }
    m_upPlatformUserArray.append(entry);
    link.setHasUpPlatformer(true);
    if (use == RoomStateUse::Reconnection) {
        // The call goes on unchanged, so no roster change will ask for the student: ask now,
        // as a call on stage does.
        link.obtainUpplatformModel();
        link.refreshCurrentVideos();
    }
}

void KTMeetingViewController::clearStage()
{
    const KTVideoModelPtr own = localVideoModel();
    if (own->isUpPlatform())
        downPlatform(remoteIdOf(own));
    if (const KTVideoModelPtr staged = upPlatformVideoModel())
        downPlatform(remoteIdOf(staged));
    while (!m_upPlatformUserArray.isEmpty()) {
        const KTUpPlatformEntry last = m_upPlatformUserArray.constLast();
        downPlatform(last.isPlayerId ? last.playerId : 0);
    }
}

qint64 KTMeetingViewController::obtainUpPlatformPlayerId()
{
    const QList<qint64> ids = convertUpPlatformArrToPlayerIdArr(m_upPlatformUserArray);
    return ids.isEmpty() ? 0 : ids.constLast();
}

KTVideoModelPtr KTMeetingViewController::upPlatformVideoModel() const
{
    return m_upPlatformVideoView ? m_upPlatformVideoView->model() : nullptr;
}

void KTMeetingViewController::reloadUpPlatformVideoView()
{
    if (m_upPlatformVideoView)
        m_upPlatformVideoView->setModel(m_upPlatformVideoView->model());
}

KTVideoModelPtr KTMeetingViewController::makeStageModel(const KTVideoModelPtr &from) const
{
    // The same layout info: the stage tile shows the same stream and the same device states.
    auto model = std::make_shared<KTVideoModel>();
    model->setLayoutInfo(from->layoutInfo());
    model->setParticipantId(from->participantId());
    model->setWidth(from->width());
    model->setHeight(from->height());
    model->setCallNumber(from->callNumber());
    model->setIsSpeaker(from->isSpeaker());
    model->setIsMainUpPlatform(true);
    return model;
}

void KTMeetingViewController::layoutUpPlatform(qint64 playerId)
{
    const KTVideoModelPtr own = localVideoModel();
    for (const auto &tile : videoViewArray()) {
        const KTVideoModelPtr model = tile->model();
        if (model && model->isUpPlatform() && remoteIdOf(model) != playerId)
            downPlatform(remoteIdOf(model));
    }
    if (own->isUpPlatform() && remoteIdOf(own) != playerId)
        downPlatform(remoteIdOf(own));

    if (playerId != remoteIdOf(own)) {
        // One student at a time: a call while another is recorded waits for that one to leave.
        if (!m_upPlatformUserArray.isEmpty())
            return;
        m_upPlatformUserArray.append({true, playerId});
        XYLinkUtil &link = XYLinkUtil::sharedInstance();
        link.setHasUpPlatformer(true);
        link.obtainUpplatformModel();
        link.refreshCurrentVideos();
        return;
    }
    showOwnVideoOnStage();
    placeStageTile();
}

void KTMeetingViewController::showOwnVideoOnStage()
{
    if (m_titleContainerView)
        m_titleContainerView->hide();
    const KTVideoModelPtr own = localVideoModel();
    own->setIsUpPlatform(true);
    reloadLocalVideoView();
    if (m_upPlatformVideoView) {
        m_upPlatformVideoView->model()->setLayoutInfo(own->layoutInfo());
    } else {
        m_upPlatformVideoView = KTBaseView::create<KTUpPlatformVideoView>(
            makeStageModel(own), m_lessonModel ? m_lessonModel->name() : QString());
    }
    reloadUpPlatformVideoView();
}

void KTMeetingViewController::upPlatform(qint64 playerId)
{
    const KTVideoModelPtr own = localVideoModel();
    if (playerId == remoteIdOf(own)) {
        showOwnVideoOnStage();
    } else {
        bool handled = false;
        if (playerId == 0) {
            const qint64 account = KTUserModel::sharedInstance().id();
            const auto mine = std::count_if(m_upPlatformUserArray.cbegin(), m_upPlatformUserArray.cend(),
                                            [account](const KTUpPlatformEntry &e) { return e.playerId == account; });
            if (m_upPlatformUserArray.size() == 1 && mine == 1) {
                showOwnVideoOnStage();
                handled = true;
            } else if (m_upPlatformUserArray.size() == 1) {
                return;
            }
        }
        if (!handled) {
            for (const auto &tile : videoViewArray()) {
                const KTVideoModelPtr model = tile->model();
                if (remoteIdOf(model) != playerId)
                    continue;
                model->setIsUpPlatform(true);
                tile->setModel(model);
                if (m_upPlatformVideoView) {
                    m_upPlatformVideoView->model()->setLayoutInfo(model->layoutInfo());
                } else {
                    m_upPlatformVideoView = KTBaseView::create<KTUpPlatformVideoView>(
                        makeStageModel(model), m_lessonModel ? m_lessonModel->name() : QString());
                }
                reloadUpPlatformVideoView();
            }
        }
    }
    placeStageTile();
}

void KTMeetingViewController::placeStageTile()
{
    if (!m_upPlatformVideoView || !m_mainVideoContainerView
        || m_upPlatformVideoView->parentWidget() == m_mainVideoContainerView)
        return;
    if (m_titleContainerView)
        m_titleContainerView->hide();
    // One band across the container: the stage tile on the left half, the main view on the right.
    KTPlacement::place(m_mainVideoView, [](const QSize &c) {
        const int w = qRound(0.5 * c.width()), h = qRound(0.5625 * w);
        return QRect(c.width() - w, (c.height() - h) / 2, w, h);
    });
    m_mainVideoView->setCornerRadius(kVideoCornerRadius, KTRoundedView::TopRight | KTRoundedView::BottomRight);
    m_upPlatformVideoView->setParent(m_mainVideoContainerView);
    KTPlacement::place(m_upPlatformVideoView, [](const QSize &c) {
        const int w = qRound(0.5 * c.width()), h = qRound(0.5625 * w);
        return QRect(0, (c.height() - h) / 2, w, h);
    });
    m_upPlatformVideoView->setCornerRadius(kVideoCornerRadius, KTRoundedView::TopLeft | KTRoundedView::BottomLeft);
    m_upPlatformVideoView->show();
}

void KTMeetingViewController::downPlatform(qint64 playerId)
{
    if (m_upPlatformVideoView) {
        m_upPlatformVideoView->hide();
        m_upPlatformVideoView->deleteLater();
        m_upPlatformVideoView = nullptr;
    }
    if (!m_upPlatformUserArray.isEmpty())
        m_upPlatformUserArray.removeLast();
    if (m_mainVideoView) {
        KTPlacement::place(m_mainVideoView, KTPlacement::fill());
        // Filling the frame again, it takes the frame's four rounded corners back.
        m_mainVideoView->setCornerRadius(kVideoCornerRadius, KTRoundedView::AllCorners);
    }
    if (m_titleContainerView && !isFullScreenMode())
        m_titleContainerView->show();

    const KTVideoModelPtr own = localVideoModel();
    if (playerId == remoteIdOf(own)) {
        own->setIsUpPlatform(false);
        reloadLocalVideoView();
    } else {
        for (const auto &tile : videoViewArray()) {
            const KTVideoModelPtr model = tile->model();
            if (remoteIdOf(model) != playerId)
                continue;
            model->setIsUpPlatform(false);
            tile->setModel(model);
        }
    }
    XYLinkUtil &link = XYLinkUtil::sharedInstance();
    link.setHasUpPlatformer(false);
    link.setUpPlatformModel(nullptr);
}
