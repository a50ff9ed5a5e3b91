/*
 * Exercises the application menu object end to end: one AppMenu is built in initTestCase and kept
 * for the whole run, and each test reads its public actions and menus, shows main or entrance
 * window controllers, and triggers actions or sends key clicks to check their effect. Both root
 * factories are pointed at FieldScreen, so every window a test creates shows a line edit and a
 * text edit that edit commands can act on. Tests that route commands make their controller the
 * current window controller before showing it and set it back to null before it goes out of scope.
 * The helpers build expected item titles from localised keys.
 */
#include "HvTest.h"
#include "shell/AppMenu.h"
#include "shell/KTBundle.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTEntranceViewController.h"
#include "shell/KTEntranceWindow.h"
#include "shell/KTEntranceWindowController.h"
#include "shell/KTMainViewController.h"
#include "shell/KTMainWindow.h"
#include "shell/KTMainWindowController.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTextEdit>

namespace {

// Root screen with one single-line and one multi-line editor, so the edit actions have a focusable
// widget to act on; editActionsReachTheFocusedField casts the entrance root back to this type to
// reach them.
class FieldScreen : public KTBaseViewController {
public:
    // Both pointers stay null until layoutViews runs.
    QLineEdit *field = nullptr;
    QTextEdit *area = nullptr;

protected:
    // The base layout runs first so contentView exists as the parent for both editors; the fixed
    // geometries keep them apart, with the line edit spanning y 10 to 34 and the text edit
    // starting at y 40.
    void layoutViews() override
    {
        KTBaseViewController::layoutViews();
        field = new QLineEdit(contentView());
        field->setGeometry(10, 10, 200, 24);
        area = new QTextEdit(contentView());
        area->setGeometry(10, 40, 200, 100);
    }
};

// Expected title for items that name the application: the localised text, one space, then the
// display name set in initTestCase, so the key "QUIT" gives the translation of QUIT followed by a
// space and that name.
QString named(const char *key)
{
    return KTLocalizedString(QLatin1String(key)) + QLatin1Char(' ') + QGuiApplication::applicationDisplayName();
}

// Expected title for items whose text is only the localised string.
QString text(const char *key)
{
    return KTLocalizedString(QLatin1String(key));
}

} // namespace

class TestAppMenu : public QObject {
    Q_OBJECT
private:
    // Created in initTestCase and reset in cleanupTestCase, so every test works on the same set of
    // actions.
    std::unique_ptr<AppMenu> menu;

    // Maps the row names used in itemsAndShortcuts_data to the menu's action pointers; an unknown
    // name yields nullptr from value(), which the QVERIFY in itemsAndShortcuts then reports.
    QAction *action(const QString &name) const
    {
        const QHash<QString, QAction *> all = {
            {"about", menu->aboutAction}, {"hide", menu->hideAction}, {"hideOthers", menu->hideOthersAction},
            {"showAll", menu->showAllAction}, {"quit", menu->quitAction}, {"undo", menu->undoAction},
            {"redo", menu->redoAction}, {"cut", menu->cutAction}, {"copy", menu->copyAction},
            {"paste", menu->pasteAction}, {"delete", menu->deleteAction}, {"selectAll", menu->selectAllAction},
            {"minimize", menu->minimizeAction}, {"zoom", menu->zoomAction}, {"close", menu->closeWindowAction},
            {"fullScreen", menu->fullScreenAction}, {"front", menu->bringAllToFrontAction}};
        return all.value(name);
    }

private slots:
    void initTestCase()
    {
        // Set before the menu is built, and before any data row calls named(), because both the
        // expected titles and the about box test read these values.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Harborvale"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
        menu = std::make_unique<AppMenu>();
        // Every controller a test creates from here on gets a FieldScreen as its root.
        KTMainViewController::setRootFactory([] { return KTBaseViewController::create<FieldScreen>(); });
        KTEntranceViewController::setRootFactory([] { return KTBaseViewController::create<FieldScreen>(); });
    }
    void cleanupTestCase()
    {
        // Empty factories undo the setting made in initTestCase.
        KTMainViewController::setRootFactory({});
        KTEntranceViewController::setRootFactory({});
        menu.reset();
    }

    // Each row gives an action name, its expected localised text and its expected shortcut list;
    // an empty list means the action has no shortcut, and fullScreen carries two sequences that
    // must match in that order.
    void itemsAndShortcuts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QKeySequence>>("keys");
        using K = QList<QKeySequence>;
        QTest::newRow("about") << "about" << named("ABOUT") << K{};
        QTest::newRow("hide") << "hide" << named("HIDE") << K{QKeySequence(Qt::CTRL | Qt::Key_H)};
        QTest::newRow("hideOthers") << "hideOthers" << text("HIDE_OTHER") << K{QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H)};
        QTest::newRow("showAll") << "showAll" << text("SHOW_ALL") << K{};
        QTest::newRow("quit") << "quit" << named("QUIT") << K{QKeySequence(Qt::CTRL | Qt::Key_Q)};
        QTest::newRow("undo") << "undo" << text("UNDO") << K{QKeySequence(Qt::CTRL | Qt::Key_Z)};
        QTest::newRow("redo") << "redo" << text("REDO") << K{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
        QTest::newRow("cut") << "cut" << text("CUT") << K{QKeySequence(Qt::CTRL | Qt::Key_X)};
        QTest::newRow("copy") << "copy" << text("COPY") << K{QKeySequence(Qt::CTRL | Qt::Key_C)};
        QTest::newRow("paste") << "paste" << text("PASTE") << K{QKeySequence(Qt::CTRL | Qt::Key_V)};
        QTest::newRow("delete") << "delete" << text("DELETE") << K{};
        QTest::newRow("selectAll") << "selectAll" << text("SELECT_ALL") << K{QKeySequence(Qt::CTRL | Qt::Key_A)};
        QTest::newRow("minimize") << "minimize" << text("MINIMIZE") << K{QKeySequence(Qt::CTRL | Qt::Key_M)};
        QTest::newRow("zoom") << "zoom" << text("ZOOM") << K{};
        QTest::newRow("close") << "close" << text("CLOSE_WINDOW") << K{QKeySequence(Qt::CTRL | Qt::Key_W)};
        QTest::newRow("fullScreen") << "fullScreen" << text("ENTER_FULL_SCREEN")
                                    << K{QKeySequence(Qt::CTRL | Qt::META | Qt::Key_F), QKeySequence(Qt::Key_F11)};
        QTest::newRow("front") << "front" << text("BRING_ALL_WINDOW_FRONT") << K{};
    }
    void itemsAndShortcuts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QList<QKeySequence>, keys);
        QAction *a = action(name);
        QVERIFY(a);
        QCOMPARE(a->text(), text);
        QCOMPARE(a->shortcuts(), keys);
        // Every action is expected to be enabled except hideOthers.
        QCOMPARE(a->isEnabled(), name != QStringLiteral("hideOthers"));
    }

    void menusInOrderWithSeparators()
    {
        QCOMPARE(menu->editMenu()->title(), text("EDIT"));
        QCOMPARE(menu->windowMenu()->title(), text("WINDOW"));
        // Reduces a menu to one character per action, '-' for a separator and 'x' for anything
        // else, so "x-xxx-x" means one item, a separator, three items, a separator and one item.
        auto shape = [](QMenu *m) {
            QString s;
            for (QAction *a : m->actions())
                s += a->isSeparator() ? QLatin1Char('-') : QLatin1Char('x');
            return s;
        };
        QCOMPARE(shape(menu->applicationMenu()), QStringLiteral("x-xxx-x"));
        QCOMPARE(shape(menu->editMenu()), QStringLiteral("xx-xxxx-x"));
        QCOMPARE(shape(menu->windowMenu()), QStringLiteral("xx-x-x-x"));
    }

    // Only the main window is expected to own a QMenuBar, holding three top-level menus; the
    // entrance window has no bar but carries the actions themselves, so their shortcuts fire
    // there.
    void mainWindowShowsTheBarAndEntranceCarriesTheActions()
    {
        KTMainWindowController main;
        KTEntranceWindowController entrance;
        main.showWindow();
        entrance.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(main.mainWindow()));
        QVERIFY(QTest::qWaitForWindowExposed(entrance.entranceWindow()));
        auto *bar = main.mainWindow()->findChild<QMenuBar *>();
        QVERIFY(bar);
        QCOMPARE(bar->actions().size(), 3);
        QVERIFY(!entrance.entranceWindow()->findChild<QMenuBar *>());
        QVERIFY(entrance.entranceWindow()->actions().contains(menu->quitAction));
        QVERIFY(main.mainWindow()->actions().contains(menu->copyAction));
        // The menu bar does not eat into the content's minimum.
        QVERIFY(main.mainViewController()->view()->minimumHeight() >= 600);
    }

    // The first paint already sees the content below the bar: no second layout and paint.
    void theBarIsInPlaceWhenTheWindowFirstShows()
    {
        // Unlike the previous test there is no wait for exposure, so the geometry is read straight
        // after showWindow returns.
        KTMainWindowController main;
        main.showWindow();
        // No event handled since the window was shown.
        auto *bar = main.mainWindow()->findChild<QMenuBar *>();
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        // QRect::bottom() is top + height - 1, so a content top of bar bottom + 1 means the view
        // starts on the first row under the bar, and a content bottom of height - 1 means it
        // reaches the window's last row.
        QCOMPARE(main.mainViewController()->view()->geometry().top(), bar->geometry().bottom() + 1);
        QCOMPARE(main.mainViewController()->view()->geometry().bottom(), main.mainWindow()->height() - 1);
    }

    void editActionsReachTheFocusedField()
    {
        KTEntranceWindowController entrance;
        // Set before showing, since the edit actions are expected to reach the focused widget of
        // this window.
        KTCurrentWindow::setCurrentWindowController(&entrance);
        entrance.showWindow();
        KTEntranceWindow *w = entrance.entranceWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto *screen = static_cast<FieldScreen *>(entrance.entranceViewController()->rootViewController());
        QLineEdit *field = screen->field;
        field->setFocus();
        // Focus arrives through the event loop, so the comparison is retried until the field has
        // it.
        QTRY_COMPARE(QApplication::focusWidget(), field);
        field->setText(QStringLiteral("hello world"));

        // Select All then Copy puts the whole text on the clipboard; Cut then empties the field,
        // two Pastes double the text, Undo removes only the second paste and Redo puts it back.
        menu->selectAllAction->trigger();
        QCOMPARE(field->selectedText(), QStringLiteral("hello world"));
        menu->copyAction->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("hello world"));
        menu->cutAction->trigger();
        QCOMPARE(field->text(), QString());
        menu->pasteAction->trigger();
        menu->pasteAction->trigger();
        QCOMPARE(field->text(), QStringLiteral("hello worldhello world"));
        menu->undoAction->trigger();
        QCOMPARE(field->text(), QStringLiteral("hello world"));
        menu->redoAction->trigger();
        QCOMPARE(field->text(), QStringLiteral("hello worldhello world"));
        // Selects the first six characters, "hello " including its space, so Delete leaves
        // "worldhello world".
        field->setSelection(0, 6);
        menu->deleteAction->trigger();
        QCOMPARE(field->text(), QStringLiteral("worldhello world"));

        // A read-only field can be copied from but not changed.
        field->setReadOnly(true);
        // Select All then Cut on a read-only field is expected to leave its text unchanged.
        menu->selectAllAction->trigger();
        menu->cutAction->trigger();
        QCOMPARE(field->text(), QStringLiteral("worldhello world"));

        QTextEdit *area = screen->area;
        // The same actions must also reach a QTextEdit once it takes focus.
        area->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), area);
        area->setPlainText(QStringLiteral("notes"));
        menu->selectAllAction->trigger();
        menu->deleteAction->trigger();
        QCOMPARE(area->toPlainText(), QString());
        // Cleared so no later test routes commands to this controller, which is destroyed at the
        // end of the scope.
        KTCurrentWindow::setCurrentWindowController(nullptr);
    }

    void fullScreenShortcutTogglesTheMainWindowOnly()
    {
        KTMainWindowController main;
        KTCurrentWindow::setCurrentWindowController(&main);
        main.showWindow();
        KTMainWindow *w = main.mainWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Ctrl+Meta+F enters full screen and F11 leaves it, so both shortcuts of the action are
        // tried on the main window.
        QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier | Qt::MetaModifier);
        QTRY_VERIFY(w->isFullScreen());
        QTest::keyClick(w, Qt::Key_F11);
        QTRY_VERIFY(!w->isFullScreen());

        KTEntranceWindowController entrance;
        KTCurrentWindow::setCurrentWindowController(&entrance);
        entrance.showWindow();
        QVERIFY(QTest::qWaitForWindowActive(entrance.entranceWindow()));
        QTest::keyClick(entrance.entranceWindow(), Qt::Key_F11);
        // The entrance window is expected not to change, so there is no state to wait for; the
        // pending events are processed once before checking that it stayed windowed.
        QCoreApplication::processEvents();
        QVERIFY(!entrance.entranceWindow()->isFullScreen());
        // Close Window hides the active window without deleting it.
        QTest::keyClick(entrance.entranceWindow(), Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!entrance.entranceWindow()->isVisible());
        KTCurrentWindow::setCurrentWindowController(nullptr);
    }

    void zoomTogglesMaximised()
    {
        KTMainWindowController main;
        KTCurrentWindow::setCurrentWindowController(&main);
        main.showWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.mainWindow()));
        // Triggering Zoom twice is expected to maximise the window and then restore it.
        menu->zoomAction->trigger();
        QTRY_VERIFY(main.mainWindow()->isMaximized());
        menu->zoomAction->trigger();
        QTRY_VERIFY(!main.mainWindow()->isMaximized());
        KTCurrentWindow::setCurrentWindowController(nullptr);
    }

    void aboutShowsNameAndVersion()
    {
        menu->aboutAction->trigger();
        QMessageBox *box = nullptr;
        // The box is found among top-level widgets by its object name once trigger() has returned,
        // so it must have been shown without a blocking loop.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("KTAboutBox"))
                box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        QVERIFY(box->text().contains(QStringLiteral("Harborvale")));
        QVERIFY(box->text().contains(QStringLiteral("1.2.3")));
        QVERIFY(!box->isModal());
        // Closed so the box does not stay open after this test.
        box->close();
    }
};

HV_TEST_MAIN(TestAppMenu)
#include "tst_appmenu.moc"
