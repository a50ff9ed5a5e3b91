#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class KTAlertViewController;
class KTBaseWindowController;
class QWidget;

// A quit the student asked for while answers of theirs were on their way: its question, its
// watch over the answers and its sign while the student waits. It belongs to the window it was
// asked from, as a child of that window's controller, and ends with it: when the window is
// replaced (a sign-out, a 401) or the client ends, the question closes, the watch ends, the sign
// goes, and nothing of it acts on the next student's window.
//
// From the question on it watches every answer on its way: the question follows what is saved
// and says what is not. Wait keeps the window up with the sign for as long as the answers'
// requests keep moving; Quit now goes on at once, leaving them. Once all are saved the quit goes
// on by itself; an answer not saved, before or during the wait, ends the quit after Wait and is
// told at once. An earlier student's answers still on their way are waited for, never named.
class KTStudentQuit : public QObject {
    Q_OBJECT
public:
    // The quit goes on: `answersLeft` when the student chose to quit now, leaving the answers the
    // question named.
    using GoOn = std::function<void(bool answersLeft)>;

    // Whether the signed-in student has answers on their way, for a quit to ask about.
    static bool hasAnswersToAsk();
    // The quit asked from `window` while it lasts; null when none.
    static KTStudentQuit *of(const KTBaseWindowController *window);

    KTStudentQuit(KTBaseWindowController *window, GoOn goOn);
    // Ends it where it stands, going on with nothing.
    ~KTStudentQuit() override;

    // Shows the question over the window, unless it shows already (asked again while waiting,
    // the sign stays); without a screen to ask over, waits at once: the answers are not given up
    // unasked.
    void ask();
    // The question while it shows, unanswered.
    KTAlertViewController *question() const { return m_question; }
    // The sign while the student waits with the window up.
    QWidget *waitSign() const;

private:
    void watch();
    // An answer watched has ended: the question or the wait follows.
    void answersMoved();
    void wait();
    void setQuestionTexts();
    void closeQuestion();
    // The quit is over: `told` when the student has heard what was not saved.
    void end(bool told);
    // Over, and no longer the window's.
    void finish(bool told);
    // Over, and the client quits.
    void goOn(bool answersLeft);
    void keepClient(const QString &notSaved);

    KTBaseWindowController *m_window;
    GoOn m_goOn;
    // Unanswered; cleared as it goes.
    KTAlertViewController *m_question = nullptr;
    QPointer<QWidget> m_waitSign;
    // Lives while the answers are watched; the wait that runs on it goes with it.
    QPointer<QObject> m_watch;
    bool m_ended = false;
};
