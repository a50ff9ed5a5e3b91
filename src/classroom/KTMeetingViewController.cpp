#include "KTMeetingViewController.h"

#include "classroom/KTSocketHandler.h"
#include "platform/KTDispatch.h"
#include "platform/KTExitHold.h"
#include "platform/KTReachability.h"
#include "shell/KTBaseNavigationController.h"
#include "shell/KTBundle.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTToast.h"
#include "shell/KTUserModel.h"
#include "shell/XYLinkUtil.h"
#include "timetable/KTLessonScreenFactory.h"
#include "timetable/models/KTCurrentLessonModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

namespace {

const QString kAnswerStatus = QStringLiteral("kNotification_answer_status");
const QString kCloseHTML = QStringLiteral("kNotification_closeHTML");
const QString kFrameDidChange = QStringLiteral("frameDidChange");

// Hands every key press of the application to the screen and lets it go on unchanged.
class KeyMonitor : public QObject {
public:
    KeyMonitor(KTMeetingViewController *screen) : QObject(screen), m_screen(screen)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key press reaches the filter once per widget it propagates through; only its first
        // delivery counts: to the focus widget, or to the window when nothing has focus.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        QWidget *first = QApplication::focusWidget();
        if (first ? watched == first : static_cast<QWidget *>(watched)->isWindow())
            m_screen->keyDown(static_cast<QKeyEvent *>(event));
        return false;
    }

private:
    KTMeetingViewController *m_screen;
};

// Passes size changes of a watched view on as frame-change notifications.
class FrameObserver : public QObject {
public:
    FrameObserver(KTMeetingViewController *screen, QWidget *view) : QObject(screen), m_screen(screen)
    {
        view->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_screen->frameDidChange({kFrameDidChange, QVariant::fromValue(watched), {}});
        return false;
    }

private:
    KTMeetingViewController *m_screen;
};

} // namespace

KTBaseViewController *KTMeetingViewController::makeScreen(const std::shared_ptr<KTLessonModel> &lesson,
                                                          KTMeetingViewControllerDelegate *delegate)
{
    auto *screen = KTBaseViewController::create<KTMeetingViewController>();
    screen->setDelegate(delegate);
    screen->setLessonModel(lesson);
    return screen;
}

void KTMeetingViewController::registerWithTimetable()
{
    KTLessonScreenFactory::registerScreen(KTLessonScreenFactory::Screen::Meeting,
                                          [](const KTLessonScreenFactory::Request &request) {
                                              return makeScreen(request.lesson, request.meetingDelegate);
                                          });
}

KTMeetingViewController::KTMeetingViewController() = default;

KTMeetingViewController::~KTMeetingViewController()
{
    removeObservers();
    // Off the picture while no clock runs, the clock face belongs to no view that would take it.
    delete m_clockView.data();
}

QDateTime KTMeetingViewController::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void KTMeetingViewController::viewDidLoad()
{
    KTBaseViewController::viewDidLoad();
    if (!m_lessonModel)
        return;
    m_loaded = true;
    XYLinkUtil &link = XYLinkUtil::sharedInstance();
    link.setDelegate(this);
    link.makeCall(m_lessonModel->meetingRoomNumber());
    KTSocketHandler::shareInstance()->setDelegate(this);

    KTNotificationCenter &center = KTNotificationCenter::defaultCenter();
    center.addObserver(this, kAnswerStatus, [this](const KTNotification &n) { submitStatus(n); });
    center.addObserver(this, kCloseHTML, [this](const KTNotification &n) { closeHTMLView(n); });
    if (m_clockTimeCountDownTextField)
        m_frameObserver = new FrameObserver(this, m_clockTimeCountDownTextField);
    installKeyMonitor();
}

void KTMeetingViewController::installKeyMonitor()
{
    if (!m_keyMonitor)
        m_keyMonitor = new KeyMonitor(this);
}

void KTMeetingViewController::removeObservers()
{
    delete m_keyMonitor;
    m_keyMonitor = nullptr;
    delete m_frameObserver;
    m_frameObserver = nullptr;
    KTNotificationCenter::defaultCenter().removeObserver(this);
}

void KTMeetingViewController::viewDidAppear()
{
    KTBaseViewController::viewDidAppear();
    // A screen without its lesson has set nothing up; a leaving one joins nothing again.
    if (!m_loaded || m_leaving)
        return;
    initializedSocketSignal();
    parseCourseRoomInfo();
    parseCupRecordList();
    if (!KTReachability::sharedInstance().isReachable())
        KTToast::show(KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")));
    checkCaptureAccess();
}

QJsonObject KTMeetingViewController::joinMessage()
{
    const KTUserModel &user = KTUserModel::sharedInstance();
    const KTCurrentLessonModel &lesson = KTCurrentLessonModel::sharedInstance();
    const QJsonObject req{
        {QStringLiteral("playerid"), QStringLiteral("%1@DESK").arg(user.playerId())},
        {QStringLiteral("roomid"), QString::number(lesson.lessonId())},
        {QStringLiteral("userid"), QString::number(lesson.sdudentId())},
        // Without a nickname the account's user name stands in, so the teacher still sees
        // who joined.
        {QStringLiteral("username"), user.nickname().isEmpty() ? user.username() : user.nickname()},
        {QStringLiteral("usertype"), 0},
        {QStringLiteral("playerdevice"), 5},
    };
    return {{QStringLiteral("SignalInit"),
             QJsonObject{{QStringLiteral("event"), QStringLiteral("INIT")}, {QStringLiteral("req"), req}}}};
}

void KTMeetingViewController::initializedSocketSignal()
{
    // The client writes the join message first on this connection and on every one it reopens.
    KTSocketHandler::shareInstance()->connectServerHost(joinMessage());
}

void KTMeetingViewController::detectionFinished() {}

void KTMeetingViewController::courseOver()
{
    m_bOver = true;
    e__back(nullptr);
}

void KTMeetingViewController::e__back(QObject *)
{
    // A second press during the pop, or the course ending meanwhile, must not report twice.
    if (m_leaving)
        return;
    // The pop tears the screen down, which queues the leave task.
    if (KTBaseNavigationController *navigation = navigationController())
        navigation->popViewController();
    else
        tearDown();
    if (m_bOver) {
        if (KTMeetingViewControllerDelegate *delegate = m_delegate.get())
            delegate->toastShowCourseOver();
    }
}

void KTMeetingViewController::tearDownScreen()
{
    m_leaving = true;
    removeObservers();
    // The video comes back from its full-screen window, which must not outlive the class.
    leaveFullScreen();
    // The task outlives the screen, which its owner deletes; a quit waits for it.
    KTDispatch::async(qApp, [clock = m_clock, release = KTExitHold::hold()] {
        runLeaveTask(clock ? clock() : QDateTime::currentDateTime(), release);
    });
}

void KTMeetingViewController::runLeaveTask(const QDateTime &now, const std::function<void()> &release)
{
    KTCurrentLessonModel &lesson = KTCurrentLessonModel::sharedInstance();
    KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient();
    // After a sign-out by 401 the client holds no token: a report without one could only be
    // refused (and its 401 would sign out again). The leaving is still recorded.
    if (lesson.recordLeaving(now) && client && !client->authorization().isEmpty()) {
        const QVariantMap body{
            {QStringLiteral("device"), QStringLiteral("MAC")},
            {QStringLiteral("duration"), lesson.duration()},
            {QStringLiteral("isLeave"), lesson.isLeave()},
            {QStringLiteral("lessonId"), lesson.lessonId()},
            {QStringLiteral("studentId"), lesson.sdudentId()},
        };
        client->POST(QString::fromLatin1(kAttendancePath), body, nullptr, nullptr,
                     [reported = KTExitHold::hold()] { reported(); });
    }
    KTSocketHandler::shareInstance()->disconnectServer();
    XYLinkUtil::sharedInstance().hangup(release);
}
