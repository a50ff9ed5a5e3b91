#include "AppDelegate.h"

#include "KTAlertViewController.h"
#include "KTBaseWindowController.h"
#include "KTBundle.h"
#include "KTCurrentWindow.h"
#include "platform/KTExitHold.h"
#include "platform/KTNotificationCenter.h"
#include "platform/KTQuitOnSignal.h"
#include "platform/KTTerminate.h"
#include "views/KTWaitSignView.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

using Kind = KTExitHold::Kind;

// The student's answer to the question asked before a quit; the alert keeps it alive.
class QuitQuestionAnswer : public KTAlertViewControllerDelegate {
public:
    QuitQuestionAnswer(std::function<void()> wait, std::function<void()> quit)
        : m_wait(std::move(wait)), m_quit(std::move(quit))
    {
    }
    void didConfirm() override { m_wait(); }
    void didCancel() override { m_quit(); }

private:
    std::function<void()> m_wait;
    std::function<void()> m_quit;
};

} // namespace

KTAlertViewController *AppDelegate::quitQuestion() const
{
    return m_quitQuestion;
}

QWidget *AppDelegate::quitWaitSign() const
{
    return m_quitWaitSign;
}

bool AppDelegate::applicationShouldTerminate(QuitAsker by)
{
    if (m_terminateWaiting)
        return false;
    if (by == QuitAsker::Student && !m_answersSettled && KTExitHold::count(Kind::Answers) > 0) {
        askAboutAnswers();
        return false;
    }
    // The client ends now: a question still open, or a wait with the window up, is overtaken.
    stopWaitingForAnswers();
    if (KTAlertViewController *question = m_quitQuestion) {
        question->setDelegate(nullptr);
        question->e__cancel();
    }
    KTBaseWindowController *controller = m_currentWindowController.get();
    if (controller)
        controller->tearDownScreens();
    QList<Kind> kinds{Kind::Leaving};
    if (!m_answersSettled)
        kinds << Kind::Answers;
    KTNotificationCenter::defaultCenter().post(ClientEndingNotification, {},
                                               {{QStringLiteral("answersTold"), m_answersTold}});
    const bool held = std::any_of(kinds.cbegin(), kinds.cend(), [](Kind k) { return KTExitHold::count(k) > 0; });
    if (!held)
        return true;
    m_terminateWaiting = true;
    if (controller)
        controller->hideWindow();
    KTExitHold::whenReleased(this, kinds, [this](const KTExitHold::WaitEnd &) {
        m_terminateWaiting = false;
        m_terminateApproved = true;
        KTTerminate::terminate();
    });
    return false;
}

void AppDelegate::askAboutAnswers()
{
    // Asked over the window, in front: one the student closed or minimised comes back for it,
    // one behind a class's full-screen video comes forward.
    handleReopenRequest();
    if (m_quitQuestion)
        return;
    if (!KTCurrentWindow::contentViewController()) {
        // Nobody to ask: the answers are not given up unasked.
        waitForAnswers();
        return;
    }
    const QString message = KTLocalizedString(QStringLiteral("QUIT_ANSWERS_MESSAGE")).arg(KTExitHold::describe(Kind::Answers));
    auto *question = KTBaseViewController::create<KTAlertViewController>(
        KTLocalizedString(QStringLiteral("QUIT_ANSWERS_TITLE")), message, 1u);
    question->setButtonTitleKeys(QStringLiteral("QUIT_WAIT"), QStringLiteral("QUIT_NOW"));
    question->setConfirmsOnReturn(true);
    QPointer<AppDelegate> self(this);
    question->setDelegate(std::make_shared<QuitQuestionAnswer>(
        [self] {
            if (self)
                self->waitForAnswers();
        },
        [self] {
            if (self)
                self->quitLeavingAnswers();
        }));
    m_quitQuestion = question;
    question->show();
}

void AppDelegate::waitForAnswers()
{
    // Answered: the next quit may ask again while this one fades out.
    m_quitQuestion = nullptr;
    if (m_answersWait)
        return;
    auto *wait = new QObject(this);
    m_answersWait = wait;
    if (KTBaseViewController *root = KTCurrentWindow::contentViewController())
        m_quitWaitSign = new KTWaitSignView(KTLocalizedString(QStringLiteral("QUIT_WAITING_FOR_ANSWERS")), root->view());
    KTExitHold::whenReleased(
        wait, {Kind::Answers},
        [this, wait](const KTExitHold::WaitEnd &end) {
            if (m_answersWait != wait)
                return;
            stopWaitingForAnswers();
            // A save that failed keeps the client: the homework tells which answer, and the
            // student may send it again.
            if (end.failed)
                return;
            // What is still on its way once its bound has passed is noted for the next sign-in.
            m_answersSettled = true;
            terminateWhenAllowed();
        },
        true);
}

void AppDelegate::quitLeavingAnswers()
{
    m_quitQuestion = nullptr;
    stopWaitingForAnswers();
    m_answersSettled = true;
    m_answersTold = true;
    terminateWhenAllowed();
}

void AppDelegate::stopWaitingForAnswers()
{
    if (QObject *wait = m_answersWait.data()) {
        m_answersWait = nullptr;
        wait->deleteLater();
    }
    if (QWidget *sign = m_quitWaitSign.data()) {
        m_quitWaitSign = nullptr;
        sign->hide();
        sign->deleteLater();
    }
}

void AppDelegate::terminateWhenAllowed()
{
    if (!applicationShouldTerminate(QuitAsker::Student))
        return;
    m_terminateApproved = true;
    KTTerminate::terminate();
}

void AppDelegate::applicationWillTerminate()
{
    if (KTBaseWindowController *controller = m_currentWindowController.get())
        controller->tearDownScreens();
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Quit || watched != QCoreApplication::instance())
        return QObject::eventFilter(watched, event);
    const QuitAsker by = KTQuitOnSignal::takeRequest() ? QuitAsker::System : QuitAsker::Student;
    if (m_terminateApproved) {
        m_terminateApproved = false;
        return false;
    }
    if (applicationShouldTerminate(by))
        return false;
    // Not yet: the quit comes again once the screens' work has got out, or the student chose.
    event->ignore();
    return true;
}
