#include "KTStudentQuit.h"

#include "AppDelegate.h"

#include "KTAlertViewController.h"
#include "KTBaseWindowController.h"
#include "KTBundle.h"
#include "KTToast.h"
#include "platform/KTExitHold.h"
#include "views/KTWaitSignView.h"

namespace {

using Kind = KTExitHold::Kind;

// The student's answer to the question; the alert keeps it alive.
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

bool KTStudentQuit::hasAnswersToAsk()
{
    return !onTheirWay().isEmpty();
}

KTStudentQuit *KTStudentQuit::of(const KTBaseWindowController *window)
{
    return window ? window->findChild<KTStudentQuit *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

KTStudentQuit::KTStudentQuit(KTBaseWindowController *window, GoOn goOn)
    : QObject(window), m_window(window), m_goOn(std::move(goOn))
{
}

QWidget *KTStudentQuit::waitSign() const
{
    return m_waitSign.data();
}

KTStudentQuit::~KTStudentQuit()
{
    end(false);
}

void KTStudentQuit::ask()
{
    if (m_ended || m_question)
        return;
    // Asked again as the last answer was saved, before the wait heard of it.
    if (m_watch && onTheirWay().isEmpty() && notSaved().isEmpty()) {
        goOn(false);
        return;
    }
    KTBaseViewController *root = m_window->contentViewController();
    if (!root) {
        watch();
        wait();
        return;
    }
    auto *question = KTBaseViewController::create<KTAlertViewController>(QString(), QString(), 1u);
    m_question = question;
    setQuestionTexts();
    question->setButtonTitleKeys(QStringLiteral("QUIT_WAIT"), QStringLiteral("QUIT_NOW"));
    question->setConfirmsOnReturn(true);
    QPointer<KTStudentQuit> self(this);
    question->setDelegate(std::make_shared<QuitQuestionAnswer>(
        [self] {
            if (self)
                self->wait();
        },
        [self] {
            if (!self)
                return;
            self->m_question = nullptr; // answered: it fades out by itself
            self->goOn(true);
        }));
    connect(question, &QObject::destroyed, this, [this, question] {
        // Gone unanswered, with its window: the quit is over.
        if (m_question == question) {
            m_question = nullptr;
            finish(false);
        }
    });
    question->show();
    // From now on what ends counts for this quit, whatever the student answers and when.
    watch();
}

void KTStudentQuit::setQuestionTexts()
{
    const QString onTheirWay = ::onTheirWay();
    const QString notSaved = ::notSaved();
    QStringList message;
    if (!onTheirWay.isEmpty())
        message << KTLocalizedString(QStringLiteral("QUIT_ANSWERS_MESSAGE")).arg(onTheirWay);
    if (!notSaved.isEmpty())
        message << KTLocalizedString(QStringLiteral("QUIT_ANSWERS_NOT_SAVED")).arg(notSaved);
    const QString title = onTheirWay.isEmpty() ? QStringLiteral("ANSWERS_NOT_SAVED_TITLE") : QStringLiteral("QUIT_ANSWERS_TITLE");
    m_question->setTexts(KTLocalizedString(title), message.join(QLatin1Char('\n')));
}

void KTStudentQuit::watch()
{
    if (m_watch)
        return;
    m_watch = new QObject(this);
    if (KTExitHold::Teller *teller = KTExitHold::teller(Kind::Answers))
        teller->setQuitWatching(true);
    KTExitHold::WaitOptions options;
    // The student waits as long as the answers' requests keep moving: each request's own
    // time-out ends one that falls silent.
    options.bounded = false;
    options.released = [this] { answersMoved(); };
    KTExitHold::whenReleased(m_watch, {Kind::Answers}, [this](const KTExitHold::WaitEnd &) { answersMoved(); },
                             options);
}

void KTStudentQuit::answersMoved()
{
    // A release the watch heard as the quit ended.
    if (m_ended)
        return;
    const QString notSaved = ::notSaved();
    const bool saved = notSaved.isEmpty() && onTheirWay().isEmpty();
    if (m_question) {
        if (!saved) {
            setQuestionTexts();
            return;
        }
        // Every answer saved while the student was asked: the quit goes on.
        goOn(false);
        return;
    }
    if (!notSaved.isEmpty())
        keepClient(notSaved);
    else if (saved)
        goOn(false);
}

void KTStudentQuit::wait()
{
    // Answered: the question fades out, and a quit asked again shows another.
    m_question = nullptr;
    if (m_ended)
        return;
    // One refused while the question showed keeps the client, as one refused while waiting.
    if (const QString notSaved = ::notSaved(); !notSaved.isEmpty()) {
        keepClient(notSaved);
        return;
    }
    if (!m_waitSign)
        if (KTBaseViewController *root = m_window->contentViewController())
            m_waitSign = new KTWaitSignView(KTLocalizedString(QStringLiteral("QUIT_WAITING_FOR_ANSWERS")), root->view());
    answersMoved();
}

void KTStudentQuit::keepClient(const QString &notSaved)
{
    finish(true);
    // Told over the window, also one the student closed or minimised while waiting.
    if (AppDelegate *app = AppDelegate::sharedInstance())
        app->handleReopenRequest();
    KTToast::show(KTLocalizedString(QStringLiteral("QUIT_CANCELLED_NOT_SAVED")).arg(notSaved));
}

void KTStudentQuit::closeQuestion()
{
    if (KTAlertViewController *question = m_question) {
        m_question = nullptr;
        question->setDelegate(nullptr);
        question->e__cancel();
    }
}

void KTStudentQuit::end(bool told)
{
    if (m_ended)
        return;
    m_ended = true;
    closeQuestion();
    if (QObject *watch = m_watch.data()) {
        m_watch = nullptr;
        // Its wait may be running what ends it.
        watch->deleteLater();
        if (KTExitHold::Teller *teller = KTExitHold::teller(Kind::Answers)) {
            if (told)
                teller->notSavedTold();
            teller->setQuitWatching(false);
        }
    }
    if (QWidget *sign = m_waitSign.data()) {
        m_waitSign = nullptr;
        sign->hide();
        sign->deleteLater();
    }
}

void KTStudentQuit::finish(bool told)
{
    end(told);
    // No longer the window's: a quit asked from it now is a new one.
    setParent(nullptr);
    deleteLater();
}

void KTStudentQuit::goOn(bool answersLeft)
{
    const GoOn go = m_goOn;
    // Quit now: the question named what is left unsaved.
    finish(answersLeft);
    if (go)
        go(answersLeft);
}
