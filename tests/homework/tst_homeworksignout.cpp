#include "Envelope.h"
#include "HomeworkFixture.h"

#include "platform/KTNotificationCenter.h"
#include "shell/AppDelegate.h"
#include "shell/KTBaseNavigationController.h"
#include "shell/KTBundle.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTEntranceWindowController.h"
#include "shell/KTMainViewController.h"
#include "shell/KTMainWindow.h"
#include "shell/KTMainWindowController.h"

#include <QLabel>

using namespace fake::seed;

// The student is signed out while a homework answer is on its way and another waits its
// turn, on the homework screen or after leaving it: the main window goes, nothing crashes,
// nothing more is sent without a token (whose refusal would sign out once more), and the
// student is told which answers were not saved.
class TestHomeworkSignOut : public QObject {
    Q_OBJECT
    HomeworkFixture f;

    // Texts of the toasts over the current window.
    static QStringList toasts()
    {
        QStringList texts;
        if (KTBaseViewController *root = KTCurrentWindow::contentViewController())
            for (QWidget *t : root->view()->findChildren<QWidget *>(QStringLiteral("KTToast")))
                if (auto *label = t->findChild<QLabel *>())
                    texts << label->text();
        return texts;
    }

private slots:
    void initTestCase()
    {
        KTMainViewController::setRootFactory([] { return KTBaseViewController::create<KTBaseViewController>(); });
    }
    void cleanupTestCase() { KTMainViewController::setRootFactory({}); }
    // Each case signs in afresh: the sign-out takes the token.
    void init() { QVERIFY(f.start()); }

    void signedOutWhileSaving_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::addColumn<bool>("byUnauthorized");
        // The answer on its way (question 1) is stored before the sign-out: its insert goes with
        // a valid token, and a 401 refuses the homework's fetch afterwards instead.
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QStringList>("told");
        const QString leftUnsaved = KTLocalizedString(QStringLiteral("HOMEWORK_LEFT_NOT_SAVED"));
        const QString signedOut = KTLocalizedString(QStringLiteral("HOMEWORK_SIGNED_OUT_NOT_SAVED"));
        // The waiting answer (question 4) is never sent. One message names what was not saved;
        // none says an answer is still on the screen the sign-out took away.
        QTest::newRow("401 after leaving") << true << true << false << QStringList{leftUnsaved.arg(QStringLiteral("1, 4"))};
        QTest::newRow("401 on the screen") << false << true << false << QStringList{signedOut.arg(QStringLiteral("1, 4"))};
        QTest::newRow("401 after leaving, answer stored")
            << true << true << true << QStringList{leftUnsaved.arg(QStringLiteral("4"))};
        QTest::newRow("401 on the screen, answer stored")
            << false << true << true << QStringList{signedOut.arg(QStringLiteral("4"))};
        QTest::newRow("log-out after leaving") << true << false << true << QStringList{leftUnsaved.arg(QStringLiteral("4"))};
        QTest::newRow("log-out on the screen") << false << false << true << QStringList{signedOut.arg(QStringLiteral("4"))};
    }
    void signedOutWhileSaving()
    {
        QFETCH(bool, leave);
        QFETCH(bool, byUnauthorized);
        QFETCH(bool, stored);
        QFETCH(QStringList, told);
        const qint64 w = kWorkNotStarted;
        const QString refused = !byUnauthorized ? QString() : stored ? kHomeworkDetailPath : kAnswerInsertPath;
        f.rest().holdRequestsTo(kAnswerInsertPath);
        f.rest().setResponseHook([refused](const fake::HttpRequest &req, fake::HttpResponse &resp) {
            if (req.path == refused) {
                const fake::HttpResponse refusal = fake::Envelope::unauthorized();
                resp.status = refusal.status;
                resp.body = refusal.body;
            }
        });

        AppDelegate app;
        int signOuts = 0;
        QObject observer;
        // What the running client's delegate does on a 401.
        KTNotificationCenter::defaultCenter().addObserver(&observer, HttpUnauthorizedNotification,
                                                          [&](const KTNotification &) {
                                                              ++signOuts;
                                                              app.unauthorized();
                                                          });
        app.fadeToMain();
        auto *window = qobject_cast<KTMainWindowController *>(app.currentWindowController());
        QVERIFY(window);
        window->mainWindow()->resize(1200, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window->mainWindow()));
        KTBaseNavigationController *stack = window->mainViewController();
        QPointer<KTHomeworkViewController> screen =
            static_cast<KTHomeworkViewController *>(KTHomeworkViewController::makeScreen(f.homework(w)));
        stack->pushViewController(screen);
        QTRY_VERIFY(!stack->isAnimating());
        QTRY_VERIFY(screen->btnSelectedSerial() && screen->questionView());

        HomeworkFixture::submitChoiceThenFillIn(screen, w);
        QPointer<KTHomeworkSaveFlow> flow = screen->saveFlow();
        QVERIFY(flow && flow->isBusy());
        if (leave)
            QTest::mouseClick(screen->btnBack(), Qt::LeftButton);
        KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient();
        if (!byUnauthorized) {
            // What the personal centre's log-out does.
            client->clearAuthorization();
            app.fadeToEntrance();
        }
        // Question 1's reply comes once a left screen has slid away, or a log-out has taken it.
        if (leave || !byUnauthorized)
            QTRY_VERIFY(!screen);
        QTRY_COMPARE(f.rest().heldCount(kAnswerInsertPath), 1);
        f.rest().releaseHeld(kAnswerInsertPath);

        QTRY_VERIFY(qobject_cast<KTEntranceWindowController *>(app.currentWindowController()));
        QTRY_VERIFY(!screen);
        QTRY_VERIFY(!flow);
        QTRY_COMPARE(client->pendingRequests(), 0);
        QCOMPARE(f.sent(kAnswerInsertPath).size(), 1);
        QCOMPARE(f.sent(kHomeworkDetailPath).size(), refused == kHomeworkDetailPath ? 1 : 0);
        QVERIFY(f.sent(kWorkStatusPath).isEmpty());
        QCOMPARE(signOuts, byUnauthorized ? 1 : 0);
        QVERIFY(f.savedAnswer(w, w * 10 + 4).isEmpty());
        if (stored)
            QCOMPARE(f.savedAnswer(w, w * 10 + 1).value(QStringLiteral("optionIds")).toString(), QString::number(w * 100 + 11));
        QCOMPARE(toasts(), told);
    }
};

HV_TEST_MAIN(TestHomeworkSignOut)
#include "tst_homeworksignout.moc"
