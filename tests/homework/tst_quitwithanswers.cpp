#include "HomeworkFixture.h"
#include "ManualClock.h"

#include "homework/KTAnswerOutbox.h"
#include "homework/KTHomeworkViewController.h"
#include "homework/KTWorkSerialButton.h"
#include "FileDialogAnswer.h"
#include "account/KTSignInFlow.h"
#include "platform/KTNotificationCenter.h"
#include "platform/KTPreferences.h"
#include "platform/KTQuitOnSignal.h"
#include "platform/KTTerminate.h"
#include "question/KTQAnswerContainerView.h"
#include "question/KTQAnswerTextFileld.h"
#include "question/KTWorkQuestionView.h"
#include "shell/AppDelegate.h"
#include "shell/AppMenu.h"
#include "shell/KTAlertViewController.h"
#include "shell/KTBaseWindow.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTEntranceWindowController.h"
#include "shell/KTMainViewController.h"
#include "shell/KTMainWindow.h"
#include "shell/KTMainWindowController.h"
#include "shell/KTNetAPIClient.h"
#include "shell/KTToast.h"
#include "timetable/KTLessonViewController.h"
#include "timetable/KTUnsavedAnswersNote.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using namespace fake::seed;
using Note = KTUnsavedAnswersNote::Homework;

// Quitting with answers on their way, as the running client does it: the application's
// delegate, its main window, the homework screen pushed on it, the demo school holding the
// answers' inserts, and the client's own event loop, which ends when the client quits.
class TestQuitWithAnswers : public QObject {
    Q_OBJECT

    HomeworkFixture f;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<AppMenu> m_menu;
    std::unique_ptr<ManualClock> m_clock;
    QPointer<KTHomeworkViewController> m_screen;
    bool m_signalUsed = false;
    QTemporaryDir m_files;
    // Times the client quit (its loop asked to end).
    int m_quits = 0;

    // Installed before the delegate, it hears a quit the delegate let through: the loop ends
    // there, as QApplication would end it, without closing every window of the test program.
    struct QuitCatcher : QObject {
        int *quits = nullptr;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() != QEvent::Quit || watched != QCoreApplication::instance())
                return false;
            ++*quits;
            QCoreApplication::exit(0);
            return true;
        }
    } m_quitCatcher;

    KTMainWindowController *mainWindow() const
    {
        return qobject_cast<KTMainWindowController *>(m_delegate->currentWindowController());
    }

    // The current window: the main window, or the sign-in window after a sign-out.
    KTBaseWindow *window() const
    {
        KTBaseWindowController *controller = m_delegate->currentWindowController();
        return controller ? controller->window() : nullptr;
    }

    static qint64 workOf(const QString &name) { return name == QLatin1String("started") ? kWorkNotCompleted : kWorkNotStarted; }
    QString titleOf(qint64 w) { return f.seeded(w).record.value(QStringLiteral("title")).toString(); }

    // The client as it starts for a signed-in student (the student, unless another's id and token
    // are stored): the user restored, the main window with the timetable shown.
    void startClient()
    {
        m_delegate = std::make_unique<AppDelegate>();
        m_delegate->applicationDidFinishLaunching();
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow(), 10000);
        mainWindow()->mainWindow()->resize(1200, 800);
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow()->window()));
        QTRY_VERIFY(!mainWindow()->mainViewController()->isAnimating());
    }

    KTBaseViewController *presented() const
    {
        KTBaseViewController *root = KTCurrentWindow::contentViewController();
        return root && !root->presentedViewControllers().empty() ? root->presentedViewControllers().back() : nullptr;
    }

    QStringList toasts() const
    {
        QStringList texts;
        for (QWidget *t : window()->findChildren<QWidget *>(QStringLiteral("KTToast")))
            if (auto *label = t->findChild<QLabel *>())
                texts << label->text();
        return texts;
    }

    // "new:2 started:4" as the texts name them: each homework's questions.
    QList<Note> notesOf(const QString &spec)
    {
        QList<Note> notes;
        for (const QString &part : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList p = part.split(QLatin1Char(':'));
            Note n;
            n.workId = workOf(p.value(0));
            n.title = titleOf(n.workId);
            for (const QString &q : p.value(1).split(QLatin1Char(',')))
                n.questions << q.toLongLong();
            notes << n;
        }
        return notes;
    }

    // The question's message: the answers of `onTheirWay` still being sent, and those of
    // `notSaved` not saved, each homework named with its title.
    QString questionText(const QString &onTheirWay, const QString &notSaved = {})
    {
        const QList<Note> notes = notesOf(onTheirWay);
        const auto numbers = [](const Note &n) { return KTAnswerQueue::questionNumbers(n.questions); };
        QStringList message;
        if (notes.size() == 1) {
            message << KTLocalizedString(QStringLiteral("QUIT_ANSWERS_QUESTIONS")).arg(numbers(notes.first()));
        } else if (!notes.isEmpty()) {
            QStringList parts;
            for (const Note &n : notes)
                parts << KTLocalizedString(QStringLiteral("QUIT_ANSWERS_QUESTIONS_OF")).arg(numbers(n), n.title);
            message << parts.join(QStringLiteral("; "));
        }
        if (!message.isEmpty())
            message.first() = KTLocalizedString(QStringLiteral("QUIT_ANSWERS_MESSAGE")).arg(message.first());
        if (!notSaved.isEmpty())
            message << KTLocalizedString(QStringLiteral("QUIT_ANSWERS_NOT_SAVED"))
                           .arg(KTUnsavedAnswersNote::describe(notesOf(notSaved)));
        return message.join(QLatin1Char('\n'));
    }

    const fake::Student *studentOf(const QString &account)
    {
        return f.school->data().studentByAccount(account);
    }

    // The client as it starts again for student `account`, whose token and id are stored.
    void restartAs(const QString &account)
    {
        m_delegate.reset();
        QVERIFY(QTest::qWaitFor([] { return KTAnswerOutbox::sharedInstance().findChildren<KTAnswerQueue *>().isEmpty(); }));
        delete &KTAnswerOutbox::sharedInstance();
        const fake::Student *student = studentOf(account);
        QVERIFY(student);
        KTCredentialStore::sharedInstance().setToken(QString::fromLatin1(f.rest().issueToken(student->id)));
        QVERIFY(KTCredentialStore::sharedInstance().waitForPendingWrites());
        KTPreferences::sharedInstance().setValue(QStringLiteral("user_id"), student->id);
        startClient();
        QTRY_VERIFY(hvtest::restIdle());
    }

    void answer(int n)
    {
        type(n);
        if (QTest::currentTestFailed())
            return;
        QTest::mouseClick(m_screen->btnSubmit(), Qt::LeftButton);
    }

    // Question N answered, not yet submitted.
    void type(int n)
    {
        QVERIFY(m_screen);
        KTWorkSerialButton *b = m_screen->arrSerailList().at(n - 1);
        QTest::mouseClick(b, Qt::LeftButton);
        QTRY_VERIFY(m_screen->questionView() && m_screen->questionView()->btnSelected() == b);
        KTWorkQuestionView *page = m_screen->questionView();
        if (n == 5) {
            // A few words and a picture, which is uploaded first.
            page->viewComprehensiveAnswerContainer()->txtAnswer()->setPlainText(QStringLiteral("我读完了第一段。"));
            QImage picture(8, 6, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            const QString path = m_files.filePath(QStringLiteral("notes.png"));
            QVERIFY(picture.save(path));
            QTest::mouseClick(page->btnSelectImage(), Qt::LeftButton);
            QFileDialog *dialog = mainWindow()->mainWindow()->findChild<QFileDialog *>();
            QVERIFY(dialog);
            QPointer<QFileDialog> open(dialog);
            hvtest::answerFileDialog(dialog, QUrl::fromLocalFile(path));
            QTRY_VERIFY(!open);
            QTRY_COMPARE(b->imageArr().size(), 1);
        } else if (n == 4) {
            b->setOpitionText(QStringLiteral("12"));
            KTNotificationCenter::defaultCenter().post(QStringLiteral("knotification_answertxtchanged"));
        } else {
            // A and C
            QTest::mouseClick(m_screen->questionView()->arrOpitionView().at(0), Qt::LeftButton);
            QTest::mouseClick(m_screen->questionView()->arrOpitionView().at(2), Qt::LeftButton);
        }
        QVERIFY2(m_screen->btnSubmit()->isVisible() && m_screen->btnSubmit()->isEnabled(), "Submit is off");
    }

    // What the replies served so far set going (an end of a wait, a quit) has had its turns of
    // the event loop.
    static void settle()
    {
        for (int turn = 0; turn < 4; ++turn) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Steps:
    //   open W / back         the homework W (new: not started, started: started) is opened on
    //                         the main window (Back is pressed on it)
    //   answer N              question N answered (2: A and C; 4: "12"; 5: a few words and a
    //                         picture) and submitted
    //   type N                the same, not submitted
    //   submit when saved     Submit is pressed as the next answer's save ends, in that turn
    //   hold / release / refuse   the school holds the answers' inserts (lets them go; refuses them)
    //   release SPEC          the school lets go of the inserts of these answers only
    //   revoke                the school revokes every token (the student signed in elsewhere):
    //                         what comes next is answered 401
    //   held N                N inserts are held
    //   hold upload / release upload / held upload N   the same for the pictures' uploads
    //   upload timeout MS     an upload silent this long ends
    //   idle                  nothing is on its way any more
    //   signout / signin ACCOUNT   the student signs out; the student ACCOUNT signs in
    //   entrance              the sign-in window shows, with no question and no sign over it
    //   give W ACCOUNT        the homework W is the student ACCOUNT's
    //   quit                  the student quits (the menu's Quit, as Ctrl+Q triggers it)
    //   signal                the desktop session ends the client (SIGTERM; once per program)
    //   system                the same, asked of the delegate directly (the client ends at
    //                         once when nothing holds it)
    //   asked [SPEC] [notsaved SPEC]   the question shows, naming the answers of SPEC ("new:2
    //                         started:4") on their way, and those not saved
    //   untoasted             no message is drawn over the window
    //   return / quit now     the student presses Return (Wait) on it, or Quit now
    //   waiting               the sign shows over the window, which stays up
    //   gone                  the window has gone, the client waits
    //   close                 the student closes the window
    //   reopen                the client is started again (and shows the running one)
    //   advance MS            the clock of the bounds moves on
    //   toast KEY N           the message KEY naming question N shows
    //   told SPEC             the quit is cancelled with the message naming the answers of SPEC
    //                         not saved
    //   stays                 the client did not quit once everything settled: the sign and
    //                         the question are gone
    //   untouched             nothing is drawn or asked over the window
    //   hidden                no window has come back
    //   ends                  the client quits: its event loop ends (every step after this one
    //                         runs once it has)
    //   saved SPEC / unsaved SPEC   the school holds (does not hold) these answers, and the
    //                         homework was fetched again after each was saved
    //   stored SPEC           the school holds these answers
    //   noted SPEC / noted -  what is noted for the student's next sign-in
    //   noted of ACCOUNT SPEC / noted of ACCOUNT -   the same for the student ACCOUNT
    //   start ACCOUNT told SPEC / start ACCOUNT told -   the client starts again for the student
    //                         ACCOUNT, who is told that these answers were not saved (nothing)
    void run(const QString &step)
    {
        const QStringList w = step.split(QLatin1Char(' '));
        const QString verb = w.value(0);
        const QString rest = w.mid(1).join(QLatin1Char(' '));
        const bool upload = w.value(1) == QLatin1String("upload");
        fake::HttpServer &server = upload ? static_cast<fake::HttpServer &>(f.school->upload()) : f.rest();
        const QString path = upload ? kUploadPath : kAnswerInsertPath;
        if (verb == QLatin1String("open")) {
            m_screen = static_cast<KTHomeworkViewController *>(
                KTHomeworkViewController::makeScreen(f.homework(workOf(rest))));
            mainWindow()->mainViewController()->pushViewController(m_screen);
            QTRY_VERIFY(!mainWindow()->mainViewController()->isAnimating());
            QTRY_VERIFY(m_screen->btnSelectedSerial() && m_screen->questionView());
        } else if (verb == QLatin1String("back")) {
            QTest::mouseClick(m_screen->btnBack(), Qt::LeftButton);
            QTRY_VERIFY(!m_screen);
            QTRY_VERIFY(!mainWindow()->mainViewController()->isAnimating());
        } else if (verb == QLatin1String("answer")) {
            answer(rest.toInt());
        } else if (verb == QLatin1String("hold")) {
            server.holdRequestsTo(path);
        } else if (verb == QLatin1String("release") && rest.contains(QLatin1Char(':'))) {
            QList<qint64> ids;
            for (const Note &n : notesOf(rest))
                for (qint64 q : n.questions)
                    ids << n.workId * 10 + q;
            f.rest().releaseHeldWhere(kAnswerInsertPath, [ids](const fake::HttpRequest &request) {
                return ids.contains(SchoolFixture::body(request).value(QStringLiteral("questionId")).toInteger());
            });
        } else if (verb == QLatin1String("release")) {
            server.releaseHeld(path);
        } else if (verb == QLatin1String("held")) {
            QTRY_COMPARE(server.heldCount(path), w.last().toInt());
        } else if (verb == QLatin1String("upload") && w.value(1) == QLatin1String("timeout")) {
            KTNetAPIClient::setUploadTimeoutForTesting(w.value(2).toInt());
        } else if (verb == QLatin1String("type")) {
            type(rest.toInt());
        } else if (step == QLatin1String("submit when saved")) {
            KTAnswerQueue *queue = KTAnswerOutbox::sharedInstance().queueFor(m_screen->model()->workId());
            QPointer<KTHomeworkViewController> screen = m_screen;
            auto once = std::make_shared<QMetaObject::Connection>();
            *once = connect(queue, &KTAnswerQueue::jobEnded, this, [screen, once] {
                disconnect(*once);
                // Nothing here may turn the event loop: the wait is finishing in this turn.
                QVERIFY(screen && screen->btnSubmit()->isEnabled());
                screen->btnSubmit()->click();
            });
        } else if (verb == QLatin1String("revoke")) {
            f.rest().revokeAllTokens();
        } else if (verb == QLatin1String("refuse")) {
            f.refuseRequests(kAnswerInsertPath, QStringLiteral("服务繁忙"));
        } else if (verb == QLatin1String("ends")) {
            QTRY_COMPARE(m_quits, 1);
        } else if (verb == QLatin1String("idle")) {
            // Asked anew each time: a queue goes once it has nothing left.
            QTRY_VERIFY([] {
                const auto queues = KTAnswerOutbox::sharedInstance().findChildren<KTAnswerQueue *>();
                return std::none_of(queues.cbegin(), queues.cend(), [](const KTAnswerQueue *q) { return q->isBusy(); });
            }());
        } else if (verb == QLatin1String("signout")) {
            // As the personal centre signs out.
            KTPreferences::sharedInstance().remove(QStringLiteral("user_id"));
            KTCredentialStore::sharedInstance().removeToken();
            KTNetAPIClientManager::sharedInstance().defaultClient()->clearAuthorization();
            m_delegate->fadeToEntrance();
            QTRY_VERIFY(!m_screen);
        } else if (verb == QLatin1String("entrance")) {
            QTRY_VERIFY(qobject_cast<KTEntranceWindowController *>(m_delegate->currentWindowController()));
            QVERIFY(QTest::qWaitForWindowExposed(window()));
            QVERIFY(!m_delegate->quitQuestion());
            QVERIFY(!m_delegate->quitWaitSign());
            QCOMPARE(m_quits, 0);
        } else if (verb == QLatin1String("untouched")) {
            settle();
            QCOMPARE(toasts(), QStringList{});
            QVERIFY2(!presented(), presented() ? presented()->metaObject()->className() : "");
            QVERIFY(!m_delegate->quitWaitSign());
            QVERIFY(window()->isVisible());
            QCOMPARE(m_quits, 0);
        } else if (verb == QLatin1String("hidden")) {
            QVERIFY(!qobject_cast<KTEntranceWindowController *>(m_delegate->currentWindowController()));
            QVERIFY(!window()->isVisible());
        } else if (verb == QLatin1String("signin")) {
            KTSignInFlow flow;
            QSignalSpy signedIn(&flow, &KTSignInFlow::signedIn);
            flow.signIn({{QStringLiteral("account"), rest}, {QStringLiteral("password"), studentOf(rest)->password}}, rest);
            QVERIFY(signedIn.wait());
            m_delegate->fadeToMain();
            QVERIFY(QTest::qWaitForWindowExposed(mainWindow()->window()));
            QTRY_VERIFY(!mainWindow()->mainViewController()->isAnimating());
        } else if (verb == QLatin1String("give")) {
            f.seeded(workOf(w.value(1))).userId = studentOf(w.value(2))->id;
        } else if (verb == QLatin1String("quit") && rest.isEmpty()) {
            m_menu->quitAction->trigger();
        } else if (verb == QLatin1String("signal")) {
            QVERIFY2(!m_signalUsed, "one signal per program: the handler goes with it");
            m_signalUsed = true;
            KTQuitOnSignal::install(m_delegate.get());
            ::raise(SIGTERM);
        } else if (verb == QLatin1String("system")) {
            // As the quit event the signal posts: let through when nothing holds it.
            if (m_delegate->applicationShouldTerminate(AppDelegate::QuitAsker::System)) {
                ++m_quits;
                QCoreApplication::exit(0);
            }
        } else if (verb == QLatin1String("asked")) {
            QTRY_VERIFY(m_delegate->quitQuestion());
            KTAlertViewController *question = m_delegate->quitQuestion();
            QTRY_VERIFY2(presented() == question, presented() ? presented()->metaObject()->className() : "nothing presented");
            const qsizetype split = w.indexOf(QStringLiteral("notsaved"));
            const QString onTheirWay = w.mid(1, split < 0 ? -1 : split - 1).join(QLatin1Char(' '));
            const QString notSaved = split < 0 ? QString() : w.mid(split + 1).join(QLatin1Char(' '));
            QTRY_COMPARE(question->subTitleTextField()->text(), questionText(onTheirWay, notSaved));
            QCOMPARE(question->titleTextField()->text(),
                     KTLocalizedString(onTheirWay.isEmpty() ? QStringLiteral("ANSWERS_NOT_SAVED_TITLE")
                                                            : QStringLiteral("QUIT_ANSWERS_TITLE")));
            QVERIFY(window()->isVisible());
            QCOMPARE(m_quits, 0);
        } else if (verb == QLatin1String("untoasted")) {
            QCOMPARE(toasts(), QStringList{});
        } else if (verb == QLatin1String("return")) {
            KTAlertViewController *question = m_delegate->quitQuestion();
            QVERIFY(question);
            QVERIFY(QTest::qWaitForWindowActive(window()));
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(question->confirmButton()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(!m_delegate->quitQuestion() || presented() != m_delegate->quitQuestion());
        } else if (verb == QLatin1String("quit") && rest == QLatin1String("now")) {
            QVERIFY(m_delegate->quitQuestion());
            QTest::mouseClick(m_delegate->quitQuestion()->cancelButton(), Qt::LeftButton);
        } else if (verb == QLatin1String("waiting")) {
            QTRY_VERIFY(m_delegate->quitWaitSign());
            QVERIFY(m_delegate->quitWaitSign()->isVisible());
            QCOMPARE(m_delegate->quitWaitSign()->findChild<QLabel *>()->text(),
                     KTLocalizedString(QStringLiteral("QUIT_WAITING_FOR_ANSWERS")));
            QVERIFY(window()->isVisible());
            QCOMPARE(m_quits, 0);
        } else if (verb == QLatin1String("gone")) {
            QTRY_VERIFY(!window()->isVisible());
            QVERIFY(!m_delegate->quitQuestion() || presented() != m_delegate->quitQuestion());
            QCOMPARE(m_quits, 0);
        } else if (verb == QLatin1String("close")) {
            QVERIFY(window()->close());
            QTRY_VERIFY(!window()->isVisible());
        } else if (verb == QLatin1String("reopen")) {
            m_delegate->handleReopenRequest();
            QCoreApplication::processEvents();
        } else if (verb == QLatin1String("advance")) {
            m_clock->advance(rest.toInt());
        } else if (verb == QLatin1String("toast")) {
            QTRY_COMPARE(toasts(), QStringList{KTLocalizedString(w.value(1)).arg(w.value(2))});
        } else if (verb == QLatin1String("told")) {
            // Also after a request's own time-out.
            QTRY_COMPARE_WITH_TIMEOUT(toasts(), QStringList{KTLocalizedString(QStringLiteral("QUIT_CANCELLED_NOT_SAVED"))
                                                   .arg(KTUnsavedAnswersNote::describe(notesOf(rest)))}, 20000);
        } else if (verb == QLatin1String("stays")) {
            settle();
            QTRY_VERIFY(!m_delegate->quitWaitSign());
            QVERIFY(window()->isVisible());
            QVERIFY(!m_delegate->quitQuestion() || presented() != m_delegate->quitQuestion());
            QCOMPARE(m_quits, 0);
        } else if (verb == QLatin1String("saved") || verb == QLatin1String("unsaved") || verb == QLatin1String("stored")) {
            for (const Note &n : notesOf(rest))
                for (qint64 q : n.questions)
                    QVERIFY2(f.savedAnswer(n.workId, n.workId * 10 + q).isEmpty() == (verb == QLatin1String("unsaved")),
                             qPrintable(step));
            if (verb == QLatin1String("saved")) {
                // Stored, and the homework fetched again after it.
                const QList<fake::HttpRequest> all = f.sent(QStringLiteral(".*"));
                for (const Note &n : notesOf(rest)) {
                    for (qint64 q : n.questions) {
                        qsizetype insert = -1;
                        for (qsizetype i = 0; i < all.size() && insert < 0; ++i)
                            if (all.at(i).path == kAnswerInsertPath
                                && SchoolFixture::body(all.at(i)).value(QStringLiteral("questionId")).toInteger() == n.workId * 10 + q)
                                insert = i;
                        bool fetched = false;
                        for (qsizetype i = insert + 1; insert >= 0 && i < all.size(); ++i)
                            fetched = fetched || all.at(i).path == kHomeworkDetailPath;
                        QVERIFY2(fetched, qPrintable(step));
                    }
                }
            }
        } else if (verb == QLatin1String("noted")) {
            const bool of = w.value(1) == QLatin1String("of");
            const qint64 student = of ? studentOf(w.value(2))->id : f.school->student().id;
            const QString spec = w.mid(of ? 3 : 1).join(QLatin1Char(' '));
            QTRY_COMPARE(KTUnsavedAnswersNote::read(student), spec == QLatin1String("-") ? QList<Note>{} : notesOf(spec));
        } else if (verb == QLatin1String("start")) {
            restartAs(w.value(1));
            if (QTest::currentTestFailed())
                return;
            const QString spec = w.mid(3).join(QLatin1Char(' '));
            auto *alert = qobject_cast<KTAlertViewController *>(presented());
            if (spec == QLatin1String("-")) {
                QVERIFY2(!alert, "told what is not this student's");
                return;
            }
            QTRY_VERIFY(alert = qobject_cast<KTAlertViewController *>(presented()));
            QCOMPARE(alert->subTitleTextField()->text(), KTUnsavedAnswersNote::message(notesOf(spec)));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step: ") + step));
        }
    }

    // Runs the steps up to "ends" or "stays" inside the client's event loop, and then the rest.
    void script(const QStringList &steps)
    {
        const qsizetype end = std::max(steps.indexOf(QStringLiteral("ends")), steps.indexOf(QStringLiteral("stays")));
        QVERIFY(end >= 0);
        const bool ends = steps.at(end) == QLatin1String("ends");
        bool scripted = false;
        QTimer::singleShot(0, this, [&] {
            for (const QString &step : steps.mid(0, end + 1)) {
                run(step);
                if (QTest::currentTestFailed())
                    break;
            }
            scripted = true;
            // A row that stays ends the loop itself; one that ends waits for the client.
            if (QTest::currentTestFailed() || !ends)
                QCoreApplication::exit(QTest::currentTestFailed() ? 3 : 2);
        });
        // Guard: a client that never quits fails the row.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, this, [] { QCoreApplication::exit(1); });
        guard.start(60000);
        const int code = QCoreApplication::exec();
        QVERIFY2(scripted, "the loop ended before the script did");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(code, ends ? 0 : 2);
        for (const QString &step : steps.mid(end + 1)) {
            run(step);
            if (QTest::currentTestFailed())
                return;
        }
    }

private slots:
    void initTestCase()
    {
        KTLessonViewController::registerAsMainRoot();
        // As the client: closing the last window does not quit.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        QVERIFY(f.start());
        QFile::remove(KTUnsavedAnswersNote::path());
        KTPreferences::sharedInstance().setValue(QStringLiteral("user_id"), f.school->student().id);
        // The client ends its loop when it quits, as the program's terminate does.
        m_quits = 0;
        m_quitCatcher.quits = &m_quits;
        KTTerminate::setTerminatorForTesting([this] {
            ++m_quits;
            QCoreApplication::exit(0);
        });
        m_clock = std::make_unique<ManualClock>();
        m_menu = std::make_unique<AppMenu>();
        qApp->installEventFilter(&m_quitCatcher);
    }

    void cleanup()
    {
        if (f.school) {
            f.rest().setResponseHook({});
            f.rest().releaseHeld();
            f.school->upload().releaseHeld();
        }
        KTNetAPIClient::setUploadTimeoutForTesting(KTNetAPIClient::defaultUploadTimeoutMs);
        // The window goes with its screens; whatever waits ends, then goes: no queue outlives its
        // row. Everything is put back even when a row failed, so the next one starts afresh.
        m_delegate.reset();
        const bool ended = QTest::qWaitFor([] { return KTAnswerOutbox::sharedInstance().findChildren<KTAnswerQueue *>().isEmpty(); });
        m_menu.reset();
        KTTerminate::setTerminatorForTesting({});
        qApp->removeEventFilter(&m_quitCatcher);
        m_clock.reset();
        const bool idle = QTest::qWaitFor([] { return hvtest::restIdle(); });
        // A client that ended leaves an outbox that is ending: the next row's client is a new one.
        delete &KTAnswerOutbox::sharedInstance();
        f.school.reset();
        QVERIFY(ended);
        QVERIFY(idle);
    }

    void quits_data()
    {
        QTest::addColumn<QStringList>("steps");
        const QString wait = QString::number(KTAnswerQueue::kQuitWaitMs);

        // Asked by the student.
        QTest::newRow("nothing on its way: no question")
            << QStringList{"open new", "answer 2", "idle", "quit", "ends", "saved new:2", "noted -"};
        QTest::newRow("wait: the client quits once the answer is saved")
            << QStringList{"hold", "open new", "answer 2", "held 1", "quit", "asked new:2", "return", "waiting",
                           "release", "ends", "saved new:2", "noted -"};
        QTest::newRow("wait, the homework left: the same")
            << QStringList{"hold", "open new", "answer 2", "answer 4", "held 1", "back", "quit", "asked new:2,4",
                           "return", "waiting", "release", "ends", "saved new:2,4", "noted -"};
        QTest::newRow("quit now: at once, nothing noted")
            << QStringList{"hold", "open new", "answer 2", "held 1", "quit", "asked new:2", "quit now", "ends",
                           "unsaved new:2", "noted -"};
        QTest::newRow("quit again while waiting, then quit now")
            << QStringList{"hold", "open new", "answer 2", "held 1", "quit", "asked new:2", "return", "waiting",
                           "quit", "asked new:2", "quit now", "ends", "noted -"};
        QTest::newRow("two homework named")
            << QStringList{"hold", "open new", "answer 2", "held 1", "back", "open started", "answer 2", "held 2",
                           "back", "quit", "asked new:2 started:2", "quit now", "ends", "noted -"};
        QTest::newRow("a save failing during the wait keeps the client, and says which")
            << QStringList{"hold", "refuse", "open new", "answer 2", "held 1", "quit", "asked new:2", "return",
                           "waiting", "release", "told new:2", "stays", "unsaved new:2", "noted -"};
        QTest::newRow("the same after leaving the homework, told at once with another answer of it waiting")
            << QStringList{"hold", "refuse", "open new", "answer 2", "answer 4", "held 1", "back", "quit",
                           "asked new:2,4", "return", "waiting", "release", "hold", "held 1", "told new:2", "stays",
                           "unsaved new:2,4", "noted -"};
        QTest::newRow("refused while asked: said in the question, then Wait keeps the client")
            << QStringList{"hold", "refuse", "open new", "answer 2", "held 1", "quit", "asked new:2", "release",
                           "asked notsaved new:2", "untoasted", "return", "told new:2", "stays", "unsaved new:2",
                           "noted -"};
        QTest::newRow("refused while asked, the homework left, another answer still on its way")
            << QStringList{"hold", "refuse", "open new", "answer 2", "answer 4", "held 1", "back", "quit",
                           "asked new:2,4", "release", "hold", "held 1", "asked new:4 notsaved new:2", "untoasted",
                           "return", "told new:2", "stays", "unsaved new:2", "noted -"};
        QTest::newRow("refused while asked, then Quit now quits")
            << QStringList{"hold", "refuse", "open new", "answer 2", "held 1", "quit", "asked new:2", "release",
                           "asked notsaved new:2", "quit now", "ends", "unsaved new:2", "noted -"};
        QTest::newRow("saved while asked: each leaves the question, the last lets the quit go on")
            << QStringList{"hold", "open new", "answer 2", "answer 4", "held 1", "quit", "asked new:2,4", "release",
                           "hold", "held 1", "asked new:4", "release", "ends", "saved new:2,4", "noted -"};
        QTest::newRow("a Wait lasts while an upload is still on its way past the bound")
            << QStringList{"hold upload", "open new", "answer 5", "held upload 1", "back", "quit", "asked new:5",
                           "return", "waiting", "advance " + wait, "advance " + wait, "waiting", "release upload",
                           "ends", "saved new:5", "noted -"};
        // The steps before the Wait take about half a second: the time-out leaves them many times
        // that.
        QTest::newRow("an upload fallen silent during a Wait ends by its own time-out")
            << QStringList{"upload timeout 8000", "hold upload", "open new", "answer 5", "held upload 1", "back",
                           "quit", "asked new:5", "return", "waiting", "told new:5", "stays", "unsaved new:5",
                           "noted -"};
        QTest::newRow("an answer submitted as the last one's save ends, in the wait's last turn, is waited for")
            << QStringList{"hold", "open new", "answer 2", "type 4", "held 1", "quit", "asked new:2", "return",
                           "waiting", "submit when saved", "release new:2", "held 1", "waiting", "release", "ends",
                           "saved new:2,4", "noted -"};
        QTest::newRow("the window closed during a Wait: a refusal brings it back to say which")
            << QStringList{"hold", "refuse", "open new", "answer 2", "held 1", "back", "quit", "asked new:2",
                           "return", "waiting", "close", "release", "told new:2", "stays", "unsaved new:2", "noted -"};
        QTest::newRow("a second start during a Wait brings the window forward, the wait goes on")
            << QStringList{"hold", "open new", "answer 2", "held 1", "quit", "asked new:2", "return", "waiting",
                           "reopen", "waiting", "release", "ends", "saved new:2", "noted -"};

        // The quit belongs to the window it was asked from: replaced, the quit ends with it.
        QTest::newRow("Wait, sign-out, a classmate signs in, the answer saved: the client stays")
            << QStringList{"hold", "open new", "answer 2", "held 1", "quit", "asked new:2", "return", "waiting",
                           "signout", "entrance", "signin harbor.classmate", "release", "idle", "untouched", "stays",
                           "stored new:2", "noted -", "noted of harbor.classmate -"};
        QTest::newRow("Wait, sign-out, a classmate signs in, the answer refused: told to its student alone")
            << QStringList{"hold", "refuse", "open new", "answer 2", "held 1", "quit", "asked new:2", "return",
                           "waiting", "signout", "signin harbor.classmate", "release", "idle", "noted new:2",
                           "untouched", "stays", "unsaved new:2", "noted of harbor.classmate -",
                           "start harbor.student told new:2"};
        QTest::newRow("Wait, sign-out, the answer refused on the sign-in window: told there, once")
            << QStringList{"hold", "refuse", "open new", "answer 2", "held 1", "quit", "asked new:2", "return",
                           "waiting", "signout", "entrance", "release", "toast HOMEWORK_SIGNED_OUT_NOT_SAVED 2", "stays",
                           "noted -"};
        QTest::newRow("a classmate signed in and out since: not told on the sign-in window, but noted")
            << QStringList{"hold", "refuse", "open new", "answer 2", "held 1", "signout", "signin harbor.classmate",
                           "signout", "entrance", "release", "idle", "noted new:2", "untouched", "stays",
                           "noted of harbor.classmate -"};
        QTest::newRow("Wait, a 401 on the answer: the sign-in window, told once, the client stays")
            << QStringList{"hold", "open new", "answer 2", "held 1", "quit", "asked new:2", "return", "waiting",
                           "revoke", "release", "entrance", "toast HOMEWORK_SIGNED_OUT_NOT_SAVED 2", "stays",
                           "unsaved new:2", "noted -"};
        QTest::newRow("a 401 on the answer while asked: the question goes with the window")
            << QStringList{"hold", "open new", "answer 2", "held 1", "quit", "asked new:2", "revoke", "release",
                           "entrance", "toast HOMEWORK_SIGNED_OUT_NOT_SAVED 2", "stays", "unsaved new:2", "noted -"};
        QTest::newRow("after such a sign-out, a classmate's refused answer is the homework's to tell")
            << QStringList{"hold", "open new", "answer 2", "held 1", "quit", "asked new:2", "return", "waiting",
                           "signout", "give started harbor.classmate", "signin harbor.classmate", "release new:2",
                           "refuse", "open started", "answer 2", "held 1", "release", "toast HOMEWORK_SAVE_FAILED 2",
                           "stays", "stored new:2", "noted -", "noted of harbor.classmate -"};
        QTest::newRow("after such a sign-out, Ctrl+Q on the sign-in window asks nothing")
            << QStringList{"hold", "open new", "answer 2", "held 1", "quit", "asked new:2", "return", "waiting",
                           "signout", "entrance", "quit", "gone", "release", "ends", "stored new:2", "noted -"};

        // Another student's answers, still on their way since a sign-out.
        QTest::newRow("an earlier student's answer is waited for, not named")
            << QStringList{"hold", "open new", "answer 2", "held 1", "signout", "give started harbor.classmate",
                           "signin harbor.classmate", "open started", "answer 2", "held 2", "quit", "asked started:2",
                           "return", "waiting", "release started:2", "gone", "saved started:2", "unsaved new:2",
                           "release", "ends", "stored new:2", "noted -", "noted of harbor.classmate -"};
        QTest::newRow("only an earlier student's answer: nothing asked, the window goes")
            << QStringList{"hold", "open new", "answer 2", "held 1", "signout", "signin harbor.classmate", "quit",
                           "gone", "release", "ends", "stored new:2", "noted -"};
        QTest::newRow("an earlier student's answer failing as the client ends is noted for that student")
            << QStringList{"hold", "refuse", "open new", "answer 2", "held 1", "signout", "signin harbor.classmate",
                           "system", "gone", "release", "ends", "unsaved new:2", "noted new:2",
                           "noted of harbor.classmate -", "start harbor.classmate told -",
                           "start harbor.student told new:2"};

        // Asked by the system: nothing is asked.
        QTest::newRow("SIGTERM waits for the save")
            << QStringList{"hold", "open new", "answer 2", "held 1", "signal", "gone", "release", "ends",
                           "saved new:2", "noted -"};
        QTest::newRow("past its bound: the answer is noted")
            << QStringList{"hold", "open new", "answer 2", "held 1", "system", "gone", "advance " + wait, "ends",
                           "unsaved new:2", "noted new:2"};
        QTest::newRow("a save failing as the client ends is noted")
            << QStringList{"hold", "refuse", "open new", "answer 2", "held 1", "system", "gone", "release", "ends",
                           "noted new:2"};
        QTest::newRow("what was saved before the bound is not noted")
            << QStringList{"hold", "open new", "answer 2", "answer 4", "held 1", "system", "gone", "release", "hold",
                           "held 1", "advance " + wait, "ends", "saved new:2", "unsaved new:4", "noted new:4"};
        QTest::newRow("a second start while the system's quit waits shows no window")
            << QStringList{"hold", "open new", "answer 2", "held 1", "system", "gone", "reopen", "gone", "release",
                           "ends", "saved new:2", "noted -"};
        QTest::newRow("refused while asked, then the system ends the client: noted")
            << QStringList{"hold", "refuse", "open new", "answer 2", "held 1", "quit", "asked new:2", "release",
                           "asked notsaved new:2", "system", "ends", "unsaved new:2", "noted new:2"};
        QTest::newRow("a Wait is overtaken by the system")
            << QStringList{"hold", "open new", "answer 2", "held 1", "quit", "asked new:2", "return", "waiting",
                           "system", "gone", "release", "ends", "saved new:2", "noted -"};
        QTest::newRow("a 401 as the system's quit waits: no window comes back, the answer is noted")
            << QStringList{"hold", "open new", "answer 2", "held 1", "system", "gone", "revoke", "release", "ends",
                           "hidden", "unsaved new:2", "noted new:2"};
        QTest::newRow("a question pending is overtaken by the system")
            << QStringList{"hold", "open new", "answer 2", "held 1", "quit", "asked new:2", "system", "gone",
                           "advance " + wait, "ends", "noted new:2"};
    }
    void quits()
    {
        QFETCH(QStringList, steps);
        startClient();
        if (QTest::currentTestFailed())
            return;
        script(steps);
    }

    // The note is told once, to its own student, as the timetable first shows after the sign-in.
    void noteToldToItsStudentOnce_data()
    {
        QTest::addColumn<bool>("sameStudent");
        QTest::newRow("its student") << true;
        QTest::newRow("another student") << false;
    }
    void noteToldToItsStudentOnce()
    {
        QFETCH(bool, sameStudent);
        const qint64 student = f.school->student().id;
        const QList<Note> noted = notesOf(QStringLiteral("new:2,4 started:5"));
        QVERIFY(KTUnsavedAnswersNote::write(student, noted));
        if (!sameStudent) {
            const fake::Student *other = f.school->data().studentByAccount(QStringLiteral("harbor.classmate"));
            QVERIFY(other);
            KTCredentialStore::sharedInstance().setToken(QString::fromLatin1(f.rest().issueToken(other->id)));
            QVERIFY(KTCredentialStore::sharedInstance().waitForPendingWrites());
            KTPreferences::sharedInstance().setValue(QStringLiteral("user_id"), other->id);
        }
        for (int start = 0; start < 2; ++start) {
            startClient();
            QTRY_VERIFY(hvtest::restIdle());
            auto *alert = qobject_cast<KTAlertViewController *>(presented());
            if (sameStudent && start == 0) {
                QTRY_VERIFY(alert = qobject_cast<KTAlertViewController *>(presented()));
                QCOMPARE(alert->titleTextField()->text(), KTLocalizedString(QStringLiteral("ANSWERS_NOT_SAVED_TITLE")));
                QCOMPARE(alert->subTitleTextField()->text(), KTUnsavedAnswersNote::message(noted));
                QVERIFY(alert->subTitleTextField()->text().contains(titleOf(kWorkNotCompleted)));
                QTest::mouseClick(alert->confirmButton(), Qt::LeftButton);
                QTRY_VERIFY(!presented());
            } else {
                QVERIFY2(!alert, "a note told that is not this student's, or told twice");
            }
            QCOMPARE(KTUnsavedAnswersNote::read(student), sameStudent ? QList<Note>{} : noted);
            m_delegate.reset();
        }
    }

    // The note is the client's own small file, readable by its user only; one torn or edited
    // by hand tells nothing, and another student's part of it stays as it was.
    void noteFile()
    {
        const QList<Note> mine = notesOf(QStringLiteral("new:4,2"));
        QVERIFY(KTUnsavedAnswersNote::write(1, mine));
        QVERIFY(KTUnsavedAnswersNote::write(2, notesOf(QStringLiteral("started:5"))));
        QCOMPARE(KTUnsavedAnswersNote::read(1).value(0).questions, (QList<qint64>{2, 4}));
        QCOMPARE(QFile::permissions(KTUnsavedAnswersNote::path()) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions{});
        QVERIFY(KTUnsavedAnswersNote::write(1, {}));
        QCOMPARE(KTUnsavedAnswersNote::read(1), QList<Note>{});
        QCOMPARE(KTUnsavedAnswersNote::read(2), notesOf(QStringLiteral("started:5")));
        QCOMPARE(KTUnsavedAnswersNote::merged(mine, notesOf(QStringLiteral("new:3 started:5"))),
                 notesOf(QStringLiteral("new:2,3,4 started:5")));
        for (const QByteArray &bytes : {QByteArray("{\"students\":[{\"userId\":1,\"homework\":[{\"workId\":"),
                                        QByteArray("[1,2,3]"), QByteArray("{\"students\":{\"userId\":1}}"),
                                        QByteArray("{\"students\":[{\"userId\":1,\"homework\":[{\"workId\":5,"
                                                   "\"questions\":[\"x\",-1]}]}]}")}) {
            QFile file(KTUnsavedAnswersNote::path());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
            file.close();
            QCOMPARE(KTUnsavedAnswersNote::read(1), QList<Note>{});
        }
        // The last student's note goes with the file.
        QVERIFY(KTUnsavedAnswersNote::write(1, {}));
        QVERIFY(!QFile::exists(KTUnsavedAnswersNote::path()));
    }
};

HV_TEST_MAIN(TestQuitWithAnswers)
#include "tst_quitwithanswers.moc"
