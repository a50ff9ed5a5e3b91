/*
 * Exercises the lifecycle of the shell's view controllers, navigation stack and composite views
 * through small recording subclasses. RecordingScreen and CompositeView count each hook they
 * override, and RecordingScreen also logs it into a global list that init() installs and cleanup()
 * removes, so a test can check both the order of hooks and how often each ran. Host builds a shown
 * window holding a TestStack with a RecordingScreen as root, which the push, pop and sheet tests
 * drive. The misuse slot runs only in a child process started by madeWithoutCreateStopsLoudly,
 * which checks that a screen or view built without create<T>() ends that process.
 */
#include "HvTest.h"
#include "shell/KTBaseNavigationController.h"
#include "shell/KTBaseView.h"
#include "shell/KTBaseViewController.h"

#include <QLabel>
#include <QPointer>
#include <QProcess>

namespace {

// Log written by every recording hook; it is null between cleanup() and the next init(), so hooks
// running then write nothing.
QStringList *g_log = nullptr;

// Appends only while a log is installed; with g_log null the entry is dropped.
void note(const QString &entry)
{
    if (g_log)
        g_log->append(entry);
}

// A screen whose data comes from its own members, as every real screen's does.
class RecordingScreen : public KTBaseViewController {
public:
    // Stores only the name; m_data stays empty until setupData fills it, so layoutViews logs the
    // derived text only if setupData ran first.
    explicit RecordingScreen(QString name)
        : m_name(std::move(name))
    {
    }

    QString m_name;
    QString m_data;
    // Hook counters read directly by the tests; loads counts layoutViews passes, so it must stay 1
    // however often view() is called.
    int loads = 0;
    int appears = 0;
    int didAppears = 0;
    int disappears = 0;

protected:
    // Derives the data from the name, e.g. name "a" gives "a-data"; the tests expect this entry
    // logged at creation, before any view exists.
    void setupData() override
    {
        m_data = m_name + QStringLiteral("-data");
        note(QStringLiteral("setupData:") + m_name);
    }
    void layoutViews() override
    {
        // Runs the base pass before adding the label, so the label goes into the content view the
        // base class provides.
        KTBaseViewController::layoutViews();
        ++loads;
        note(QStringLiteral("layoutViews:") + m_data);
        // The label is owned by contentView() and named after the screen;
        // viewIsBuiltOnceWithWhiteContentFillingIt counts exactly one QLabel under view(), so a
        // second layout pass would show up as two.
        auto *label = new QLabel(m_data, contentView());
        label->setObjectName(m_name);
    }
    // Counted so the push and pop tests can check one appearance per showing, e.g. 2 for a screen
    // that is covered and then uncovered.
    void viewWillAppear() override
    {
        ++appears;
        note(QStringLiteral("appear:") + m_name);
    }
    void viewDidAppear() override { ++didAppears; }
    // Counted and logged so the tests can see a covered or popped screen told that it has gone.
    void viewDidDisappear() override
    {
        ++disappears;
        note(QStringLiteral("disappear:") + m_name);
    }
};

// A stack whose root fills it, as the windows' stacks do.
class TestStack : public KTBaseNavigationController {
protected:
    // Moves the root screen's view into the stack's content view and sizes it to fill it, which is
    // how Host's root gets shown; the guard covers a stack that has no root yet.
    void layoutViews() override
    {
        KTBaseNavigationController::layoutViews();
        if (rootViewController()) {
            QWidget *root = rootViewController()->view();
            root->setParent(contentView());
            root->setGeometry(contentView()->rect());
            root->show();
        }
    }
};

// Composite view that records the text it saw during setupData and how many layout passes it has
// had.
class CompositeView : public KTBaseView {
public:
    // The text is taken at construction so setupData can copy it into textAtSetup;
    // compositeViewGivenAParentAtConstruction checks that a given text arrives there.
    explicit CompositeView(QWidget *parent = nullptr, QString text = QStringLiteral("composite"))
        : KTBaseView(parent), m_text(std::move(text))
    {
    }
    int layouts = 0;
    QString textAtSetup;
    QString m_text;
    QPointer<QLabel> label;

protected:
    void setupData() override { textAtSetup = m_text; }
    void layoutViews() override
    {
        KTBaseView::layoutViews();
        ++layouts;
        // The label is made once and only reparented on later passes, so each attach moves the
        // same QLabel into the content view instead of adding another; if the label is destroyed
        // the QPointer turns null and a new one is made.
        if (!label)
            label = new QLabel(m_text);
        label->setParent(contentView());
    }
};

} // namespace

// Test cases for screen creation and building, the navigation stack's push and pop, presented
// sheets and composite views.
class TestScreens : public QObject {
    Q_OBJECT
private:
    QStringList log;

    // A shown 600 by 400 window holding a stack whose root is a RecordingScreen; the stack's view
    // is parented to the window, so it is shown with it.
    struct Host {
        QWidget window;
        KTBaseNavigationController *stack = nullptr;
        RecordingScreen *root = nullptr;
        Host()
        {
            stack = KTBaseViewController::create<TestStack>();
            root = KTBaseViewController::create<RecordingScreen>(QStringLiteral("root"));
            stack->setRootViewController(root);
            stack->view()->setParent(&window);
            stack->view()->setGeometry(0, 0, 600, 400);
            window.resize(600, 400);
            window.show();
        }
        // The stack is deleted in the destructor body, which runs before the window member is
        // destroyed.
        ~Host() { delete stack; }
    };

private slots:
    // Each test starts with an empty log and note() writing into it.
    void init()
    {
        log.clear();
        g_log = &log;
    }
    void cleanup() { g_log = nullptr; }

    // create<T>() runs setupData at once, while the view is built only on the first view() call,
    // so layoutViews sees the data setupData made ("a-data").
    void setupDataRunsAtCreationBeforeLayout()
    {
        auto *screen = KTBaseViewController::create<RecordingScreen>(QStringLiteral("a"));
        QCOMPARE(log, QStringList{QStringLiteral("setupData:a")});
        QVERIFY(!screen->isViewLoaded());
        screen->view();
        QCOMPARE(log, QStringList({QStringLiteral("setupData:a"), QStringLiteral("layoutViews:a-data")}));
        delete screen;
    }

    // view() must return the same widget every time after one layout pass; its content view is its
    // child, auto-fills a white background and follows a resize to 321 by 123.
    void viewIsBuiltOnceWithWhiteContentFillingIt()
    {
        auto *screen = KTBaseViewController::create<RecordingScreen>(QStringLiteral("b"));
        QWidget *v = screen->view();
        QCOMPARE(screen->view(), v);
        QCOMPARE(screen->loads, 1);
        QVERIFY(screen->isViewLayouted());
        QCOMPARE(v->findChildren<QLabel *>().size(), 1);
        QCOMPARE(screen->contentView()->parentWidget(), v);
        QCOMPARE(screen->contentView()->palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(screen->contentView()->autoFillBackground());
        v->show();
        v->resize(321, 123);
        // Waited for, because the content view may follow the resize only once events are
        // processed.
        QTRY_COMPARE(screen->contentView()->geometry(), QRect(0, 0, 321, 123));
        delete screen;
    }

    // A pushed screen becomes a child of the stack, sits in its content view off to the right and
    // slides in; once the animation ends it fills the content view, while the covered root is
    // detached from any parent widget and told it disappeared.
    void pushSlidesInAndDetachesTheCoveredScreen()
    {
        Host host;
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        // Showing the window made the root appear once, before anything was pushed.
        QCOMPARE(host.root->appears, 1);
        QPointer<RecordingScreen> a = KTBaseViewController::create<RecordingScreen>(QStringLiteral("a"));
        host.stack->pushViewController(a);
        QCOMPARE(a->navigationController(), host.stack);
        QCOMPARE(a->parent(), host.stack);
        QCOMPARE(host.stack->viewControllers(), QList<KTBaseViewController *>({host.root, a.data()}));
        QWidget *content = host.stack->contentView();
        QCOMPARE(a->view()->parentWidget(), content);
        QVERIFY(a->view()->x() > 0); // starts beyond the right edge
        QCOMPARE(a->appears, 1);
        QVERIFY(host.stack->isAnimating());
        // Waits for the slide to end; the checks below hold only after it.
        QTRY_VERIFY(!host.stack->isAnimating());
        QCOMPARE(a->view()->geometry(), content->rect());
        QCOMPARE(host.root->view()->parentWidget(), nullptr);
        QCOMPARE(host.root->disappears, 1);
        QCOMPARE(host.stack->rootViewController(), host.root);
        // The top screen keeps filling the stack when it is resized.
        host.stack->view()->resize(700, 450);
        // Checked without waiting: the resize must reach the top screen at once.
        QCOMPARE(a->view()->geometry(), QRect(0, 0, 700, 450));
    }

    void popBringsTheScreenBelowBackAndDeletesTheTop()
    {
        Host host;
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        QPointer<RecordingScreen> a = KTBaseViewController::create<RecordingScreen>(QStringLiteral("a"));
        QPointer<RecordingScreen> b = KTBaseViewController::create<RecordingScreen>(QStringLiteral("b"));
        host.stack->pushViewController(a);
        host.stack->pushViewController(b); // completes the first slide at once
        QCOMPARE(a->view()->geometry(), host.stack->contentView()->rect());
        QTRY_VERIFY(!host.stack->isAnimating());
        QCOMPARE(a->view()->parentWidget(), nullptr);
        QCOMPARE(a->disappears, 1);
        // Cleared so the log checks below see only the pop's hooks.
        log.clear();

        // Popping reattaches a at the left of the content view and reports it appearing again, so
        // its counters reach 2; b stays alive during the slide and is deleted only afterwards, as
        // the QPointer turning null shows.
        host.stack->popViewController();
        QCOMPARE(a->view()->parentWidget(), host.stack->contentView());
        QVERIFY(a->view()->x() < 0); // comes back from the left
        QCOMPARE(a->appears, 2);
        QCOMPARE(a->didAppears, 2);
        QVERIFY(b); // still on the stack while it slides out
        QTRY_VERIFY(!host.stack->isAnimating());
        QCOMPARE(host.stack->viewControllers(), QList<KTBaseViewController *>({host.root, a.data()}));
        QTRY_VERIFY(b.isNull());
        QCOMPARE(a->view()->geometry(), host.stack->contentView()->rect());
        QVERIFY(log.contains(QStringLiteral("appear:a")));
        QVERIFY(log.contains(QStringLiteral("disappear:b")));
    }

    // Popping the root alone is ignored and starts no animation; after one push, three pops still
    // leave the root, visible and filling the content view.
    void rootIsNeverPopped()
    {
        Host host;
        host.stack->popViewController();
        QCOMPARE(host.stack->viewControllers().size(), 1);
        QVERIFY(!host.stack->isAnimating());
        auto *a = KTBaseViewController::create<RecordingScreen>(QStringLiteral("a"));
        host.stack->pushViewController(a);
        // Three pops for one push: the surplus ones must not remove the root.
        host.stack->popViewController();
        host.stack->popViewController();
        host.stack->popViewController();
        QTRY_VERIFY(!host.stack->isAnimating());
        QCOMPARE(host.stack->viewControllers(), QList<KTBaseViewController *>{host.root});
        QCOMPARE(host.root->view()->geometry(), host.stack->contentView()->rect());
        QVERIFY(host.root->view()->isVisible());
    }

    // With no root set a push is refused: the screen is not listed and gets no navigation
    // controller or parent, so the test still owns and deletes it.
    void pushWithoutRootDoesNothing()
    {
        auto *stack = KTBaseViewController::create<TestStack>();
        auto *a = KTBaseViewController::create<RecordingScreen>(QStringLiteral("a"));
        stack->pushViewController(a);
        QVERIFY(stack->viewControllers().isEmpty());
        QCOMPARE(a->navigationController(), nullptr);
        QCOMPARE(a->parent(), nullptr);
        delete a;
        delete stack;
    }

    // A presented sheet is placed in the presenting screen's content view and fills it; dismissing
    // removes it from the presented list at once and deletes it later, hence the wait on the
    // QPointer.
    void sheetPresentsOverContentAndDeletesOnDismiss()
    {
        Host host;
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        QPointer<RecordingScreen> sheet = KTBaseViewController::create<RecordingScreen>(QStringLiteral("sheet"));
        host.root->presentViewController(sheet);
        QCOMPARE(sheet->presentingViewController(), host.root);
        QCOMPARE(sheet->view()->parentWidget(), host.root->contentView());
        QCOMPARE(sheet->view()->geometry(), host.root->contentView()->rect());
        QCOMPARE(sheet->appears, 1);
        host.root->dismissViewController(sheet);
        QVERIFY(host.root->presentedViewControllers().empty());
        QTRY_VERIFY(sheet.isNull());
    }

    // Every setParent to a widget runs layoutViews again, while detaching to null does not;
    // setupData ran once, at creation, with the default text.
    void compositeViewLaysOutOnEveryAttach()
    {
        QWidget a;
        QWidget b;
        auto *view = KTBaseView::create<CompositeView>();
        QCOMPARE(view->textAtSetup, QStringLiteral("composite"));
        QCOMPARE(view->layouts, 0);
        view->setParent(&a);
        QCOMPARE(view->layouts, 1);
        view->setParent(&b);
        QCOMPARE(view->layouts, 2);
        view->setParent(nullptr);
        QCOMPARE(view->layouts, 2);
        view->setParent(&a);
        QCOMPARE(view->layouts, 3);
        // Repeated passes leave one content view and one label.
        QCOMPARE(view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
        QCOMPARE(view->contentView()->findChildren<QLabel *>().size(), 1);
        a.show();
        // Checked without waiting: resizing the view must resize its content view to match.
        view->resize(200, 80);
        QCOMPARE(view->contentView()->geometry(), QRect(0, 0, 200, 80));
    }

    // Forgetting create<T>() would leave setupData unrun: that stops the client at once,
    // in a child process here.
    void madeWithoutCreateStopsLoudly_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("screen") << QStringLiteral("screen");
        QTest::newRow("composite view") << QStringLiteral("view");
    }
    // Starts this same test binary again with misuse as its only test and HV_MISUSE naming the
    // case; stack and core dumps are turned off so the expected stop is quick and quiet.
    void madeWithoutCreateStopsLoudly()
    {
        QFETCH(QString, which);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HV_MISUSE"), which);
        env.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
        env.insert(QStringLiteral("QTEST_DISABLE_CORE_DUMP"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("misuse")});
        // A twenty-second bound, so a child that hangs fails the test instead of blocking it.
        QVERIFY(child.waitForFinished(20000));
        // Either a crash or a non-zero exit counts, since either means the child stopped.
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
        QVERIFY(child.readAll().contains("was not made with"));
    }
    void misuse()
    {
        // Without HV_MISUSE the slot is skipped, so a normal run of the whole binary passes over
        // it.
        const QByteArray which = qgetenv("HV_MISUSE");
        if (which.isEmpty())
            QSKIP("only run as the child process of madeWithoutCreateStopsLoudly");
        QWidget parent;
        if (which == "screen") {
            // Made with new rather than create<T>(), so the view() call is expected to stop the
            // process.
            auto *screen = new RecordingScreen(QStringLiteral("raw"));
            screen->view();
        } else {
            // Attaching a view made without create<T>() is expected to stop the process.
            auto *view = new CompositeView;
            view->setParent(&parent);
        }
        // Reached only if the misuse went unnoticed; it fails the child, and the parent then finds
        // no "was not made with" in the output.
        QFAIL("still running");
    }

    // Passing the parent to create<T>() lays the view out once, and after setupData, since the
    // label already carries the given text.
    void compositeViewGivenAParentAtConstruction()
    {
        QWidget parent;
        auto *view = KTBaseView::create<CompositeView>(&parent, QStringLiteral("given"));
        QCOMPARE(view->layouts, 1);
        QCOMPARE(view->textAtSetup, QStringLiteral("given"));
        QCOMPARE(view->label->text(), QStringLiteral("given"));
    }
};

HV_TEST_MAIN(TestScreens)
#include "tst_screens.moc"
