#include "AppDelegate.h"

#include "KTBaseWindowController.h"
#include "KTStudentQuit.h"
#include "platform/KTExitHold.h"
#include "platform/KTNotificationCenter.h"
#include "platform/KTQuitOnSignal.h"
#include "platform/KTTerminate.h"

#include <QCoreApplication>
#include <QEvent>

using Kind = KTExitHold::Kind;

KTAlertViewController *AppDelegate::quitQuestion() const
{
    const KTStudentQuit *quit = KTStudentQuit::of(m_currentWindowController.get());
    return quit ? quit->question() : nullptr;
}

QWidget *AppDelegate::quitWaitSign() const
{
    const KTStudentQuit *quit = KTStudentQuit::of(m_currentWindowController.get());
    return quit ? quit->waitSign() : nullptr;
}

bool AppDelegate::applicationShouldTerminate(QuitAsker by)
{
    if (m_terminateWaiting)
        return false;
    if (by == QuitAsker::Student && askAboutAnswers())
        return false;
    return endClient(false);
}

bool AppDelegate::askAboutAnswers()
{
    KTBaseWindowController *window = m_currentWindowController.get();
    KTStudentQuit *quit = KTStudentQuit::of(window);
    if (!quit) {
        if (!window || !KTStudentQuit::hasAnswersToAsk())
            return false;
        QPointer<AppDelegate> self(this);
        quit = new KTStudentQuit(window, [self](bool answersLeft) {
            if (self)
                self->quitAfterAnswers(answersLeft);
        });
    }
    // Asked over the window, in front: one the student closed or minimised comes back for it,
    // one behind a class's full-screen video comes forward.
    handleReopenRequest();
    quit->ask();
    return true;
}

void AppDelegate::quitAfterAnswers(bool answersLeft)
{
    if (!endClient(answersLeft))
        return;
    m_terminateApproved = true;
    KTTerminate::terminate();
}

bool AppDelegate::endClient(bool answersTold)
{
    KTBaseWindowController *controller = m_currentWindowController.get();
    // A question still open, or a wait with the window up, is overtaken. It ends once the
    // answers know the client is ending, so that what its watch kept to tell is noted instead.
    QPointer<KTStudentQuit> overtaken = KTStudentQuit::of(controller);
    if (controller)
        controller->tearDownScreens();
    QList<Kind> kinds{Kind::Leaving};
    if (!answersTold)
        kinds << Kind::Answers;
    KTNotificationCenter::defaultCenter().post(ClientEndingNotification, {},
                                               {{QStringLiteral("answersTold"), answersTold}});
    delete overtaken.data();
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
