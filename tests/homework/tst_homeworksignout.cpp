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
        QTest::addColumn<QStringList>("told");
        const QString leftUnsaved = KTLocalizedString(QStringLiteral("HOMEWORK_LEFT_NOT_SAVED"));
        // The answer on its way is refused with the token; the waiting one is never sent.
        QTest::newRow("401 after leaving") << true << true << QStringList{leftUnsaved.arg(QStringLiteral("1, 4"))};
        QTest::newRow("401 on the screen")
            << false << true << QStringList{KTLocalizedString(QStringLiteral("HOMEWORK_SAVE_FAILED"))};
        // The answer on its way was sent with a valid token and is saved; the waiting one is not.
        QTest::newRow("log-out after leaving") << true << false << QStringList{leftUnsaved.arg(QStringLiteral("4"))};
    }
    void signedOutWhileSaving()
    {
        QFETCH(bool, leave);
        QFETCH(bool, byUnauthorized);
        QFETCH(QStringList, told);
        const qint64 w = kWorkNotStarted;
        f.rest().setResponseHook([byUnauthorized](const fake::HttpRequest &req, fake::HttpResponse &resp) {
            if (req.path != kAnswerInsertPath)
                return;
            // Past the slide that takes a left screen away.
            resp.delayMs = 2 * KTBaseNavigationController::kSlideDuration;
            if (byUnauthorized) {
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

        QTRY_VERIFY(qobject_cast<KTEntranceWindowController *>(app.currentWindowController()));
        QTRY_VERIFY(!screen);
        QTRY_VERIFY(!flow);
        QTRY_COMPARE(client->pendingRequests(), 0);
        QCOMPARE(f.sent(kAnswerInsertPath).size(), 1);
        QVERIFY(f.sent(kHomeworkDetailPath).isEmpty());
        QVERIFY(f.sent(kWorkStatusPath).isEmpty());
        QCOMPARE(signOuts, byUnauthorized ? 1 : 0);
        QVERIFY(f.savedAnswer(w, w * 10 + 4).isEmpty());
        if (!byUnauthorized)
            QCOMPARE(f.savedAnswer(w, w * 10 + 1).value(QStringLiteral("optionIds")).toString(), QString::number(w * 100 + 11));
        const QStringList shown = toasts();
        QVERIFY(!shown.isEmpty());
        for (const QString &text : shown)
            QVERIFY2(told.contains(text), qPrintable(text));
    }
};

HV_TEST_MAIN(TestHomeworkSignOut)
#include "tst_homeworksignout.moc"
