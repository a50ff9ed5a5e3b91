/*
 * Joins the lesson's room on the live-streaming engine as a viewer, plays the room's stream in the
 * video view, and keeps the room's chat and member list beside it. viewDidLoad reports the student
 * as an observer to the server, creates the engine with this screen as its event handler, logs in
 * and installs the event filters. The engine's callbacks then start playback on connect, toggle
 * the loading view, and feed the members and chat rows. tearDownScreen queues leave() for the next
 * event-loop turn, and the destructor calls it if that never ran. m_left makes sure the room is
 * left only once.
 */
#include "KTAudienceViewController.h"

#include "platform/KTHeap.h"
#include "platform/KTReachability.h"
#include "platform/KTSettings.h"
#include "shell/KTBaseNavigationController.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTToast.h"
#include "shell/KTUserModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Hands every key-down of the application to the screen, and the event on unchanged. It holds
// the screen weakly: a screen gone first is simply no longer told.
class KeyDownMonitor : public QObject {
public:
    explicit KeyDownMonitor(KTAudienceViewController *screen) : m_screen(screen) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && m_screen)
            m_screen->keyDown(static_cast<QKeyEvent *>(event));
        // Returning false lets every key press go on to its target, so the monitor only observes.
        return false;
    }

private:
    QPointer<KTAudienceViewController> m_screen;
};

} // namespace

KTBaseViewController *KTAudienceViewController::initWithModel(const std::shared_ptr<KTLessonModel> &lesson)
{
    // The constructor is protected, so screens are made through the base class's factory, which is
    // a friend.
    return KTBaseViewController::create<KTAudienceViewController>(lesson);
}

bool KTAudienceViewController::isSpectator(const KTLessonModel &lesson, qint64 userId)
{
    // A user missing from the list is not a spectator.
    return lesson.spectator_student_id_list().contains(userId);
}

// A null lesson becomes an empty model, so later code can dereference m_lessonModel without a
// check. m_bOnlyWatch can read it because it is declared after m_lessonModel and is therefore
// initialised after it.
KTAudienceViewController::KTAudienceViewController(const std::shared_ptr<KTLessonModel> &lesson)
    : m_lessonModel(lesson ? lesson : std::make_shared<KTLessonModel>()),
      m_bOnlyWatch(isSpectator(*m_lessonModel, KTUserModel::sharedInstance().id()))
{
}

KTAudienceViewController::~KTAudienceViewController()
{
    // Deleted before its leave task ran (or never torn down): the engine must not go on
    // reporting to it.
    if (!m_left)
        leave();
    setFullScreen(false);
    KTHeap::giveBackFreed();
}

void KTAudienceViewController::viewDidLoad()
{
    KTBaseViewController::viewDidLoad();
    // Resize events on these views reach eventFilter and then frameDidChange; views not yet built
    // are skipped. leave() removes the filter from the same seven views.
    for (QWidget *view : {static_cast<QWidget *>(m_btnSendMsg), static_cast<QWidget *>(m_btnChatRoom),
                          static_cast<QWidget *>(m_btnMember), static_cast<QWidget *>(m_txtNotice),
                          static_cast<QWidget *>(m_txtNoticeMessage), static_cast<QWidget *>(m_txtLessonName),
                          static_cast<QWidget *>(m_viewNoticeContainer)}) {
        if (view)
            view->installEventFilter(this);
    }

    const KTUserModel &user = KTUserModel::sharedInstance();
    KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient();
    if (client) {
        // Reports this student as watching this lesson. Success and failure are both ignored, and
        // nothing is sent without a default client.
        client->POST(QString::fromLatin1(kReportPath),
                     {{QStringLiteral("lessonId"), m_lessonModel->id()}, {QStringLiteral("studentId"), user.id()}},
                     [](const QJsonValue &) {}, [](int, const QString &, const KTError &) {}, [] {}, this);
    }

    const KTSettings &settings = KTSettings::sharedInstance();
    // The engine config is set before the engine is created. The screen is passed as the event
    // handler, so the room, player and chat callbacks below arrive here.
    ZegoEngineConfig config;
    config.advancedConfig.insert(QStringLiteral("room_server"), settings.zegoRoomServer);
    config.advancedConfig.insert(QStringLiteral("stream_url_template"), settings.zegoStreamUrl);
    ZegoExpressEngine::setEngineConfig(config);
    ZegoExpressEngine::createEngineWithAppID(settings.zegoAppId.toUInt(), settings.zegoAppSign, false,
                                             ZegoScenarioLive, this);
    ZegoExpressEngine *engine = ZegoExpressEngine::sharedEngine();
    engine->enableCheckPoc(false);
    // The engine user id is the decimal student id, the same form isSpectatorId compares against.
    ZegoUser zegoUser = ZegoUser::userWithUserID(QString::number(user.id()));
    zegoUser.userName = user.nickname();
    ZegoRoomConfig roomConfig = ZegoRoomConfig::defaultConfig();
    // User status notification is enabled so that onRoomUserUpdate reports who joins and leaves.
    roomConfig.setIsUserStatusNotify(true);
    engine->loginRoom(roomID(), zegoUser, roomConfig);

    // A spectator does not list itself, just as onRoomUserUpdate skips spectators.
    if (!m_bOnlyWatch)
        m_members.add(zegoUser.userID, zegoUser.userName);
    m_searchMemberList = KTChatRules::createListWithSearchWord(QString(), m_members.names());
    setMemberTitle();
    reloadMemberTable();

    // The monitor watches the whole application; leave() removes and deletes it.
    auto *monitor = new KeyDownMonitor(this);
    qApp->installEventFilter(monitor);
    m_keyMonitor = monitor;
}

void KTAudienceViewController::viewDidAppear()
{
    KTBaseViewController::viewDidAppear();
    startNoticeLine();
    if (!KTReachability::sharedInstance().isReachable())
        KTToast::show(KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")));
}

void KTAudienceViewController::backToListUI()
{
    // Once teardown has begun, further Back presses are ignored, so the screen is not popped
    // twice.
    if (m_leaving)
        return;
    if (KTBaseNavigationController *nav = navigationController())
        nav->popViewController();
}

void KTAudienceViewController::tearDownScreen()
{
    m_leaving = true;
    setFullScreen(false);
    // The leave task runs after the pop has begun; it holds the screen weakly, and a screen
    // deleted first has left in its destructor.
    QPointer<KTAudienceViewController> self(this);
    QTimer::singleShot(0, qApp, [self] {
        if (self && !self->m_left)
            self->leave();
    });
}

void KTAudienceViewController::leave()
{
    // The flag is set first, so the queued task and the destructor both see that leaving has
    // happened and do not repeat it.
    m_left = true;
    const QString id = roomID();
    ZegoExpressEngine *engine = ZegoExpressEngine::sharedEngine();
    // The stream is played under the room's id, so the same id stops it.
    engine->stopPlayingStream(id);
    engine->logoutRoom(id);
    ZegoExpressEngine::destroyEngine(nullptr);
    for (QObject *view : {static_cast<QObject *>(m_btnSendMsg), static_cast<QObject *>(m_btnChatRoom),
                          static_cast<QObject *>(m_btnMember), static_cast<QObject *>(m_txtNotice),
                          static_cast<QObject *>(m_txtNoticeMessage), static_cast<QObject *>(m_txtLessonName),
                          static_cast<QObject *>(m_viewNoticeContainer)}) {
        if (view)
            view->removeEventFilter(this);
    }
    if (m_keyMonitor) {
        qApp->removeEventFilter(m_keyMonitor);
        delete m_keyMonitor;
        m_keyMonitor = nullptr;
    }
}

bool KTAudienceViewController::eventFilter(QObject *watched, QEvent *event)
{
    // A resize of any watched view lets the layout follow the new frame.
    if (event->type() == QEvent::Resize)
        frameDidChange(watched);
    // Closing the full-screen window brings the video back on the next turn (the window is
    // still handling the close). The window manager's close (a spontaneous event) is refused so
    // that the video is not hidden; the close every window gets when the application quits
    // goes through, or the quit would be cancelled.
    if (event->type() == QEvent::Close && watched == m_viewMainVideoContainer && m_fullScreen) {
        QTimer::singleShot(0, this, [this] { setFullScreen(false); });
        if (!event->spontaneous())
            return KTBaseViewController::eventFilter(watched, event);
        event->ignore();
        return true;
    }
    return KTBaseViewController::eventFilter(watched, event);
}

// Room and player.

void KTAudienceViewController::onRoomStateUpdate(ZegoRoomState state, int errorCode, const QVariantMap &,
                                                 const QString &)
{
    // Updates that carry an error are ignored. A disconnect shows the loading view, and each
    // connect, including a reconnect, starts the room's stream again.
    if (errorCode != 0)
        return;
    if (state == ZegoRoomStateDisconnected) {
        if (m_viewLoading)
            m_viewLoading->show();
    } else if (state == ZegoRoomStateConnected) {
        ZegoCanvas canvas = ZegoCanvas::canvasWithView(m_viewVideo);
        canvas.viewMode = ZegoViewModeScaleToFill;
        canvas.backgroundColor = 0;
        ZegoExpressEngine::sharedEngine()->startPlayingStream(roomID(), canvas);
    }
}

void KTAudienceViewController::onPlayerRecvVideoFirstFrame(const QString &)
{
    if (m_viewLoading)
        m_viewLoading->hide();
}

void KTAudienceViewController::onPlayerMediaEvent(ZegoPlayerMediaEvent event, const QString &)
{
    if (!m_viewLoading)
        return;
    if (event == ZegoPlayerMediaEventVideoBreakOccur)
        m_viewLoading->show();
    else if (event == ZegoPlayerMediaEventVideoBreakResume)
        m_viewLoading->hide();
}

// Chat and members.

bool KTAudienceViewController::isSpectatorId(const QString &userId) const
{
    // Compares decimal strings: "42" matches id 42, but "042" does not.
    for (qint64 id : m_lessonModel->spectator_student_id_list())
        if (userId == QString::number(id))
            return true;
    return false;
}

void KTAudienceViewController::onRoomUserUpdate(ZegoUpdateType updateType, const QList<ZegoUser> &userList,
                                                const QString &)
{
    for (const ZegoUser &user : userList) {
        // Spectators are neither listed nor counted.
        if (isSpectatorId(user.userID))
            continue;
        if (updateType == ZegoUpdateTypeDelete) {
            // The title changes only if the user really was listed.
            if (m_members.remove(user.userID))
                setMemberTitle();
        } else if (updateType == ZegoUpdateTypeAdd) {
            // After a broken connection the room lists again who is there: only newcomers
            // get an entry line.
            if (m_members.add(user.userID, user.userName))
                appendLine({1, KTLocalizedString(QStringLiteral("CHAT_ENTERCLASS")), user.userName});
            setMemberTitle();
        }
    }
    // An open member page is refiltered with the current search word.
    if (m_viewIMMember && !m_viewIMMember->isHidden())
        memberSearchFieldIsChanged();
}

void KTAudienceViewController::onIMRecvBroadcastMessage(const QList<ZegoBroadcastMessageInfo> &messageList,
                                                        const QString &)
{
    for (const ZegoBroadcastMessageInfo &info : messageList) {
        // Each message gets a row. The scroll to the bottom happens only while the chat page is
        // shown, and it waits a turn so the scroll range already includes the new row.
        appendLine({2, info.message, info.fromUser.userName});
        if (m_viewIMChat && !m_viewIMChat->isHidden() && m_msgTableView) {
            QScrollBar *bar = m_msgTableView->verticalScrollBar();
            QTimer::singleShot(0, m_msgTableView, [bar] { bar->setValue(bar->maximum()); });
        }
    }
}

void KTAudienceViewController::appendLine(const KTBroadcastModel &model)
{
    // The row is owned by the rows widget, while m_messageList also keeps it. Without the layout,
    // the row is recorded but not shown.
    auto *row = new KTBroadcastTableCellView(model, m_msgRows);
    m_messageList.append(row);
    if (m_msgRowsLayout) {
        const int width = m_msgTableView ? m_msgTableView->viewport()->width() : 0;
        // Row height depends on the viewport width; the width is 0 when there is no scroll area.
        row->setFixedHeight(row->rowHeight(width));
        // The row goes in before the layout's last item, which stays at the end. With only that
        // item present, the row lands at index 0.
        m_msgRowsLayout->insertWidget(m_msgRowsLayout->count() - 1, row);
    }
}

void KTAudienceViewController::sendIMBroadcastMessage()
{
    // Empty input sends nothing.
    if (!m_txtMsg || m_txtMsg->text().isEmpty())
        return;
    const QString text = m_txtMsg->text();
    appendLine({3, text, KTUserModel::sharedInstance().nickname()});
    // The own row is held weakly, so a failure reported after the row is gone marks nothing.
    QPointer<KTBroadcastTableCellView> own = m_messageList.last();
    ZegoExpressEngine::sharedEngine()->sendBroadcastMessage(text, roomID(), [own](int errorCode, unsigned long long) {
        if (errorCode != 0 && own)
            own->setSendFailed(true);
    });
    m_txtMsg->clear();
    m_txtLimit->setText(KTChatRules::counterText(QString()));
    // Scrolls to the newest line on the next turn, once the row has been laid out.
    QScrollBar *bar = m_msgTableView->verticalScrollBar();
    QTimer::singleShot(0, m_msgTableView, [bar] { bar->setValue(bar->maximum()); });
}

void KTAudienceViewController::controlTextDidChange()
{
    const QString text = m_txtMsg->text();
    const QString limited = KTChatRules::limitMessage(text);
    // The text is set only when the limit cut it, so text within the limit is never rewritten.
    if (limited != text)
        m_txtMsg->setText(limited);
    m_txtLimit->setText(KTChatRules::counterText(limited));
}

void KTAudienceViewController::switchIMView(int tag)
{
    // The shown page's tab gets the dark colour and the other tab the light one.
    const QColor light(95, 218, 193), dark(32, 157, 131);
    if (tag == 1) {
        m_viewIMChat->show();
        m_viewIMMember->hide();
        m_btnMember->setBackgroundColor(light);
        m_btnChatRoom->setBackgroundColor(dark);
        // Spectators never get the input focused.
        if (!m_bOnlyWatch && m_txtMsg)
            m_txtMsg->setFocus();
    } else {
        m_viewIMChat->hide();
        m_viewIMMember->show();
        m_btnChatRoom->setBackgroundColor(light);
        m_btnMember->setBackgroundColor(dark);
        reloadMemberTable();
    }
}

void KTAudienceViewController::memberSearchFieldIsChanged()
{
    // Filters the current member names by the search word, which is empty when there is no search
    // field.
    m_searchMemberList =
        KTChatRules::createListWithSearchWord(m_searchField ? m_searchField->text() : QString(), m_members.names());
    reloadMemberTable();
}

void KTAudienceViewController::reloadMemberTable()
{
    if (!m_memberTableView)
        return;
    // An empty search shows every member as they come and go.
    if (!m_searchField || m_searchField->text().isEmpty())
        m_searchMemberList = m_members.names();
    m_memberTableView->clear();
    for (const QString &name : m_searchMemberList) {
        auto *item = new QListWidgetItem(name, m_memberTableView);
        // Rows are 28 pixels high, enabled but not selectable.
        item->setSizeHint(QSize(0, 28));
        item->setFlags(Qt::ItemIsEnabled);
    }
}
