// The student's own controls: hand, feedback choice, camera, microphone, speaker, full screen
// and Esc, the teacher's mute, and the badges that confirm a hand or feedback operation.
#include "KTMeetingViewController.h"

#include "classroom/KTSocketHandler.h"
#include "platform/KTDispatch.h"
#include "shell/AppMenu.h"
#include "shell/KTBundle.h"
#include "shell/KTUserModel.h"
#include "shell/XYLinkUtil.h"
#include "shell/views/KTRoundedButton.h"
#include "timetable/models/KTCurrentLessonModel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

// Closing the full-screen video window brings the video back to its place on the next turn
// (the window is still handling the close). The window manager's close (Alt+F4, a spontaneous
// event) is refused, so the video is not hidden; a close the client asks for itself, as every
// window gets when the application quits, goes through: refusing it would cancel the quit.
class FullScreenCloseGuard : public QObject {
public:
    // Parented to the screen, so it is deleted with it; the object name is what e__fullScreen
    // looks up among the screen's direct children, so the guard is created and installed only
    // once.
    explicit FullScreenCloseGuard(KTMeetingViewController *screen) : QObject(screen), m_screen(screen)
    {
        setObjectName(QStringLiteral("fullScreenCloseGuard"));
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // Every other event, and any close while the video is not full screen, passes through
        // untouched.
        if (event->type() != QEvent::Close || !m_screen->isFullScreenMode())
            return false;
        // The leave is queued with the screen as context, so it runs after the close handling
        // finishes and is dropped if the screen is destroyed first.
        QTimer::singleShot(0, m_screen, [screen = m_screen] { screen->leaveFullScreen(); });
        if (!event->spontaneous())
            return false;
        event->ignore();
        return true;
    }

private:
    KTMeetingViewController *m_screen;
};

// Wraps a request as {"SignalOpt": {"event": event, "req": req}} after adding the lesson id as a
// decimal string under "roomid" and "<playerId>@DESK" under "playerid"; req is taken by value, so
// the caller's object keeps its own keys, and these two overwrite any it already had.
QJsonObject signalOpt(const QString &event, QJsonObject req)
{
    req.insert(QStringLiteral("roomid"), QString::number(KTCurrentLessonModel::sharedInstance().lessonId()));
    req.insert(QStringLiteral("playerid"), QStringLiteral("%1@DESK").arg(KTUserModel::sharedInstance().playerId()));
    return {{QStringLiteral("SignalOpt"), QJsonObject{{QStringLiteral("event"), event}, {QStringLiteral("req"), req}}}};
}

// Maps a feedback button's tag to its localization key; any other tag yields an empty key.
QString feedbackKey(qint64 tag)
{
    switch (tag) {
    case 40001:
        return QStringLiteral("FEEDBACK_GET_IT");
    case 40002:
        return QStringLiteral("FEEDBACK_DONT_GET_IT");
    case 40003:
        return QStringLiteral("FEEDBACK_INTERNET_LAG");
    default:
        return {};
    }
}

} // namespace

void KTMeetingViewController::e__switchHand(QObject *)
{
    // The local state flips first; the icon, the HANDUP signal and the orange badge all follow
    // from the new value.
    m_isHandUp = !m_isHandUp;
    if (m_handButton)
        m_handButton->setImageNamed(m_isHandUp ? QStringLiteral("icon_hand_highlight")
                                               : QStringLiteral("icon_hand_normal"));
    const qint64 instruct = m_isHandUp ? KTAnswerModel::kOpen : KTAnswerModel::kClose;
    // While the connection is down the client holds the message and sends it after the join,
    // so the teacher ends up with the state the button shows.
    KTSocketHandler::shareInstance()->sendMsgToServer(
        signalOpt(QStringLiteral("HANDUP"), {{QStringLiteral("instruct"), instruct}}));
    showResponseView(KTLocalizedString(m_isHandUp ? QStringLiteral("RAISE_HAND") : QStringLiteral("CANCEL_RAISE_HAND")),
                     QColor(255, 160, 0));
}

void KTMeetingViewController::feedBack(KTRoundedButton *button)
{
    if (!button)
        return;
    // The tag comes from the button's dynamic "tag" property; a button without it reads as 0,
    // which is still sent and gets the empty key from feedbackKey.
    const qint64 tag = button->property("tag").toLongLong();
    KTSocketHandler::shareInstance()->sendMsgToServer(
        signalOpt(QStringLiteral("FEEDBACK"), {{QStringLiteral("feedbacktype"), tag}}));
    m_feedBackVC.clear();
    showResponseView(KTLocalizedString(feedbackKey(tag)), button->backgroundColor());
}

// Shows one centred confirmation badge at the top of the video and returns it, or nullptr when
// there is no video container.
QWidget *KTMeetingViewController::showResponseView(const QString &text, const QColor &color)
{
    if (!m_mainVideoContainerView)
        return nullptr;
    // The oldest badge is deleted before the new one is added, so the list holds at most one badge
    // as long as only this method appends to it.
    if (!m_arrResponseView.isEmpty()) {
        QPointer<QWidget> oldest = m_arrResponseView.takeFirst();
        delete oldest.data();
    }
    QWidget *container = m_mainVideoContainerView;
    auto *badge = new QLabel(text, container);
    badge->setObjectName(QStringLiteral("responseView"));
    badge->setAlignment(Qt::AlignCenter);
    // Badge height is 16/369 of the container's: a 369 px container gives 16 px, a 7 px font (16 ×
    // 0.4375), a corner radius of 8 and 8 px of padding on each side of the text.
    const int height = qMax(1, qRound(container->height() * 16.0 / 369.0));
    QFont font = badge->font();
    font.setPixelSize(qMax(1, qRound(height * 0.4375)));
    badge->setFont(font);
    const int width = badge->fontMetrics().horizontalAdvance(text) + 16;
    badge->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: %2px;")
                             .arg(color.name())
                             .arg(height / 2));
    // The badge is centred at 0.089 of half the container height: round(0.089 × 369 / 2) = 16, so
    // with height 16 its top sits at 8.
    const int centreY = qRound(0.089 * container->height() / 2.0);
    badge->setGeometry((container->width() - width) / 2, centreY - height / 2, width, height);
    badge->show();
    badge->raise();
    m_arrResponseView.append(badge);
    KTDispatch::after(kResponseViewMs, badge, [this, badge] { dismissResponseView(badge); });
    return badge;
}

// Removed from the list first so showResponseView never deletes it again, then deleted on a later
// event-loop turn.
void KTMeetingViewController::dismissResponseView(QWidget *badge)
{
    if (!badge)
        return;
    m_arrResponseView.removeAll(badge);
    badge->deleteLater();
}

void KTMeetingViewController::e__switchCamera(QObject *)
{
    XYLinkUtil &link = XYLinkUtil::sharedInstance();
    // The mute state lives in XYLinkUtil; it is read back after the toggle rather than assumed.
    link.setIsVideoMute(!link.isVideoMute());
    const bool off = link.isVideoMute();
    if (m_cameraButton)
        m_cameraButton->setImageNamed(off ? QStringLiteral("icon_camera_cancel") : QStringLiteral("icon_camera_normal"));
    const KTVideoModelPtr own = localVideoModel();
    // The own tile, and when it is on stage the staged copy too, get the same layout state so both
    // views agree.
    if (own->layoutInfo())
        own->layoutInfo()->layoutState = off ? 2 : 6;
    reloadLocalVideoView();
    if (own->isUpPlatform()) {
        if (const KTVideoModelPtr staged = upPlatformVideoModel(); staged && staged->layoutInfo())
            staged->layoutInfo()->layoutState = off ? 2 : 6;
        reloadUpPlatformVideoView();
    }
}

void KTMeetingViewController::e__switchMicrophone(QObject *)
{
    XYLinkUtil &link = XYLinkUtil::sharedInstance();
    link.setIsMicrophoneMute(!link.isMicrophoneMute());
    const bool muted = link.isMicrophoneMute();
    if (m_microphoneButton)
        m_microphoneButton->setImageNamed(muted ? QStringLiteral("icon_microphone_cancel")
                                                : QStringLiteral("icon_microphone_normal"));
    showOwnAudioMute(muted);
    // The MUTE signal carries kOpen when the microphone is now muted and kClose when it is live.
    KTSocketHandler::shareInstance()->sendMsgToServer(signalOpt(
        QStringLiteral("MUTE"), {{QStringLiteral("instruct"), muted ? KTAnswerModel::kOpen : KTAnswerModel::kClose}}));
}

// Applies a mute state decided elsewhere: it re-enables the button and updates the icon and tiles,
// but neither changes XYLinkUtil nor sends a signal.
void KTMeetingViewController::microphoneMuted(bool muted)
{
    if (m_microphoneButton) {
        m_microphoneButton->setEnabled(true);
        m_microphoneButton->setImageNamed(muted ? QStringLiteral("icon_microphone_cancel")
                                                : QStringLiteral("icon_microphone_normal"));
    }
    showOwnAudioMute(muted);
}

void KTMeetingViewController::showOwnAudioMute(bool muted)
{
    const KTVideoModelPtr own = localVideoModel();
    if (own->layoutInfo())
        own->layoutInfo()->isAudioMute = muted;
    reloadLocalVideoView();
    if (own->isUpPlatform()) {
        if (const KTVideoModelPtr staged = upPlatformVideoModel(); staged && staged->layoutInfo())
            staged->layoutInfo()->isAudioMute = muted;
        reloadUpPlatformVideoView();
    }
}

// Speaker mute is local only: no signal is sent and no tile changes.
void KTMeetingViewController::e__switchSpeaker(QObject *)
{
    XYLinkUtil &link = XYLinkUtil::sharedInstance();
    link.setIsSpeakerMute(!link.isSpeakerMute());
    if (m_speakerButton)
        m_speakerButton->setImageNamed(link.isSpeakerMute() ? QStringLiteral("icon_speaker_cancel")
                                                            : QStringLiteral("icon_speaker_normal"));
}

bool KTMeetingViewController::isFullScreenMode() const
{
    // Full screen means the container is a top-level window in full-screen state; as a child
    // widget it never counts.
    return m_mainVideoContainerView && m_mainVideoContainerView->isWindow()
        && (m_mainVideoContainerView->windowState() & Qt::WindowFullScreen);
}

void KTMeetingViewController::updateFullScreenButton()
{
    if (m_fullScreenButton)
        m_fullScreenButton->setImageNamed(isFullScreenMode() ? QStringLiteral("icon_unfullscreen_normal")
                                                             : QStringLiteral("icon_fullscreen_normal"));
}

void KTMeetingViewController::leaveFullScreen()
{
    if (isFullScreenMode()) {
        if (m_titleContainerView)
            m_titleContainerView->setVisible(!upPlatformVideoModel());
        QWidget *video = m_mainVideoContainerView;
        // Back into its place in the window: a child again, laid out by its parent.
        video->setWindowState(video->windowState() & ~Qt::WindowFullScreen);
        // Setting window flags reparents the widget and hides it, so the explicit show() is needed
        // to see it again.
        video->setWindowFlags(Qt::Widget);
        video->show();
        if (QWidget *parent = video->parentWidget())
            parent->updateGeometry();
    }
    // Whoever takes the video out of full screen (a countdown, a quiz, a page, the hand), the
    // button shows the mode the video is in now.
    updateFullScreenButton();
}

void KTMeetingViewController::e__fullScreen(QObject *)
{
    if (isFullScreenMode()) {
        leaveFullScreen();
    } else if (QWidget *video = m_mainVideoContainerView) {
        if (m_titleContainerView)
            m_titleContainerView->hide();
        // The guard is found by its object name, so repeated entries do not stack filters.
        if (!findChild<QObject *>(QStringLiteral("fullScreenCloseGuard"), Qt::FindDirectChildrenOnly))
            video->installEventFilter(new FullScreenCloseGuard(this));
        // Turning the container into a window hides it until showFullScreen below.
        video->setWindowFlags(Qt::Window);
        // The video's window is the active one now: the application's shortcuts work there too.
        AppMenu::attachShortcuts(video);
        // Forces the native window so windowHandle() is not null and the screen can be chosen
        // before it is shown.
        video->winId();
        if (QWindow *window = video->windowHandle())
            window->setScreen(QGuiApplication::primaryScreen());
        video->showFullScreen();
    }
    updateFullScreenButton();
}

bool KTMeetingViewController::keyDown(QKeyEvent *event)
{
    if (event && event->key() == Qt::Key_Escape && isFullScreenMode())
        leaveFullScreen();
    // Always reports the key as not handled, Esc included, so other handlers still see it.
    return false;
}
