#include "AppDelegate.h"

#include "KTAlertViewController.h"
#include "KTBaseWindowController.h"
#include "KTBundle.h"
#include "KTCurrentWindow.h"
#include "KTToast.h"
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

// The signed-in student's answers, as the teller of answers names them.
QString onTheirWay()
{
    const KTExitHold::Teller *teller = KTExitHold::teller(Kind::Answers);
    return teller ? teller->describeOnTheirWay() : QString();
}

QString notSaved()
{
    const KTExitHold::Teller *teller = KTExitHold::teller(Kind::Answers);
    return teller ? teller->describeNotSaved() : QString();
}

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
    if (by == QuitAsker::Student && !m_answersTold && (m_answersWatch || !onTheirWay().isEmpty())) {
        askAboutAnswers();
        return false;
    }
    // The client ends now: a question still open, or a wait with the window up, is overtaken.
    if (KTAlertViewController *question = std::exchange(m_quitQuestion, nullptr)) {
        question->setDelegate(nullptr);
        question->e__cancel();
    }
    KTBaseWindowController *controller = m_currentWindowController.get();
    if (controller)
        controller->tearDownScreens();
    QList<Kind> kinds{Kind::Leaving};
    if (!m_answersTold)
        kinds << Kind::Answers;
    KTNotificationCenter::defaultCenter().post(ClientEndingNotification, {},
                                               {{QStringLiteral("answersTold"), m_answersTold}});
    // Once the client is ending: what a watch kept to tell is noted instead.
    stopWatchingAnswers(false);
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
        watchAnswers();
        waitForAnswers();
        return;
    }
    auto *question = KTBaseViewController::create<KTAlertViewController>(QString(), QString(), 1u);
    setQuitQuestionTexts(question);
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
    connect(question, &QObject::destroyed, this, [this, question] {
        // Gone unanswered, with its window: the quit is over.
        if (m_quitQuestion == question) {
            m_quitQuestion = nullptr;
            stopWatchingAnswers(false);
        }
    });
    question->show();
    // From now on what ends counts for this quit, whatever the student answers and when.
    watchAnswers();
}

void AppDelegate::setQuitQuestionTexts(KTAlertViewController *question) const
{
    const QString onTheirWay = ::onTheirWay();
    const QString notSaved = ::notSaved();
    QStringList message;
    if (!onTheirWay.isEmpty())
        message << KTLocalizedString(QStringLiteral("QUIT_ANSWERS_MESSAGE")).arg(onTheirWay);
    if (!notSaved.isEmpty())
        message << KTLocalizedString(QStringLiteral("QUIT_ANSWERS_NOT_SAVED")).arg(notSaved);
    const QString title = onTheirWay.isEmpty() ? QStringLiteral("ANSWERS_NOT_SAVED_TITLE") : QStringLiteral("QUIT_ANSWERS_TITLE");
    question->setTexts(KTLocalizedString(title), message.join(QLatin1Char('\n')));
}

void AppDelegate::watchAnswers()
{
    if (m_answersWatch)
        return;
    m_answersWatch = new QObject(this);
    if (KTExitHold::Teller *teller = KTExitHold::teller(Kind::Answers))
        teller->setQuitWatching(true);
    KTExitHold::WaitOptions options;
    // The student waits as long as the answers' requests keep moving: each request's own
    // time-out ends one that falls silent.
    options.bounded = false;
    options.released = [this] { answersMoved(); };
    KTExitHold::whenReleased(m_answersWatch, {Kind::Answers}, [this](const KTExitHold::WaitEnd &) { answersMoved(); },
                             options);
}

void AppDelegate::answersMoved()
{
    if (!m_answersWatch)
        return;
    const QString notSaved = ::notSaved();
    const bool saved = notSaved.isEmpty() && onTheirWay().isEmpty();
    if (KTAlertViewController *question = m_quitQuestion) {
        if (!saved) {
            setQuitQuestionTexts(question);
            return;
        }
        // Every answer saved while the student was asked: the quit goes on.
        m_quitQuestion = nullptr;
        question->setDelegate(nullptr);
        question->e__cancel();
        quitAfterAnswers();
        return;
    }
    if (!notSaved.isEmpty())
        keepClient(notSaved);
    else if (saved)
        quitAfterAnswers();
}

void AppDelegate::waitForAnswers()
{
    // Answered: the next quit may ask again while this one fades out.
    m_quitQuestion = nullptr;
    if (!m_answersWatch)
        return;
    // One refused while the question showed keeps the client, as one refused while waiting.
    if (const QString notSaved = ::notSaved(); !notSaved.isEmpty()) {
        keepClient(notSaved);
        return;
    }
    if (!m_quitWaitSign)
        if (KTBaseViewController *root = KTCurrentWindow::contentViewController())
            m_quitWaitSign = new KTWaitSignView(KTLocalizedString(QStringLiteral("QUIT_WAITING_FOR_ANSWERS")), root->view());
    answersMoved();
}

void AppDelegate::keepClient(const QString &notSaved)
{
    stopWatchingAnswers(true);
    KTToast::show(KTLocalizedString(QStringLiteral("QUIT_CANCELLED_NOT_SAVED")).arg(notSaved));
}

void AppDelegate::quitAfterAnswers()
{
    stopWatchingAnswers(false);
    terminateWhenAllowed();
}

void AppDelegate::quitLeavingAnswers()
{
    m_quitQuestion = nullptr;
    // The question named what was not saved.
    stopWatchingAnswers(true);
    m_answersTold = true;
    terminateWhenAllowed();
}

void AppDelegate::stopWatchingAnswers(bool told)
{
    if (QObject *watch = m_answersWatch.data()) {
        m_answersWatch = nullptr;
        // Its wait may be running what ends it.
        watch->deleteLater();
        if (KTExitHold::Teller *teller = KTExitHold::teller(Kind::Answers)) {
            if (told)
                teller->notSavedTold();
            teller->setQuitWatching(false);
        }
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
