/*
 * Builds the client's three shared menus once and lets windows carry their actions, so the
 * shortcuts fire in any window that has them and the main window can also show them as a menu bar.
 * The constructor builds the menus and records itself as the instance that the static attach calls
 * read. A window is marked with a property, so it receives the actions only once. The application
 * and Window actions find their target window only when triggered, through the active or the
 * current window. The Edit actions go to whichever line, rich-text or plain-text widget holds
 * focus, and respect its read-only state.
 */
#include "AppMenu.h"

#include "KTBaseWindow.h"
#include "KTBaseWindowController.h"
#include "KTBundle.h"
#include "KTCurrentWindow.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// A guarded pointer, so instance() turns null once the menu is destroyed rather than dangling; the
// AppMenu constructed most recently is the one held.
QPointer<AppMenu> &menuInstance()
{
    static QPointer<AppMenu> menu;
    return menu;
}

// Looks up the localized text for a Latin-1 key.
QString text(const char *key)
{
    return KTLocalizedString(QLatin1String(key));
}

// Joins a localized word and the application's name with a space: for example, "About" and "App"
// give "About App".
QString withName(const char *key)
{
    return QStringLiteral("%1 %2").arg(text(key), AppMenu::applicationName());
}

// The window the Window menu works on: the active one, else the current window.
QWidget *targetWindow()
{
    // window() makes sure the top-level widget is used, so a dialog or a screen's own window that
    // is active is acted on rather than the main one.
    if (QWidget *active = QApplication::activeWindow())
        return active->window();
    // Falls back to the current window when no window of the client is active.
    if (KTBaseWindowController *c = KTCurrentWindow::currentWindowController())
        return c->window();
    return nullptr;
}

// Unlike targetWindow, this ignores the active window, so the application menu's Hide and Show All
// act only on the current window.
QWidget *currentWindow()
{
    KTBaseWindowController *c = KTCurrentWindow::currentWindowController();
    return c ? c->window() : nullptr;
}

// Windows that the student may not minimise (a launch update window) stay as they are.
void minimize(QWidget *w)
{
    // A widget that is not a KTBaseWindow is always minimised; a null target does nothing.
    if (auto *window = qobject_cast<KTBaseWindow *>(w); window && !window->isMinimizable())
        return;
    if (w)
        w->showMinimized();
}

// A window whose minimum and maximum sizes are equal cannot be resized, so Zoom and Full Screen
// leave it as it is.
bool isFixed(const QWidget *w)
{
    return w->minimumSize() == w->maximumSize();
}

enum class Edit { Undo, Redo, Cut, Copy, Paste, Delete, SelectAll };

// Serves both QTextEdit and QPlainTextEdit, which share these method names; on a read-only widget
// only Copy and Select All act.
template <class TextEdit>
void editText(TextEdit *e, Edit op)
{
    const bool writable = !e->isReadOnly();
    switch (op) {
    case Edit::Undo: if (writable) e->undo(); break;
    case Edit::Redo: if (writable) e->redo(); break;
    case Edit::Cut: if (writable) e->cut(); break;
    case Edit::Copy: e->copy(); break;
    case Edit::Paste: if (writable) e->paste(); break;
    // Removes only the selection; with nothing selected the cursor has nothing to remove.
    case Edit::Delete: if (writable) e->textCursor().removeSelectedText(); break;
    case Edit::SelectAll: e->selectAll(); break;
    }
}

// The Edit actions reach the focused text widget.
void edit(Edit op)
{
    // Any other focused widget, or no focus at all, makes the action do nothing.
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        const bool writable = !line->isReadOnly();
        switch (op) {
        case Edit::Undo: if (writable) line->undo(); break;
        case Edit::Redo: if (writable) line->redo(); break;
        case Edit::Cut: if (writable) line->cut(); break;
        case Edit::Copy: line->copy(); break;
        case Edit::Paste: if (writable) line->paste(); break;
        // QLineEdit::del removes the character after the cursor when nothing is selected, so
        // Delete here acts only on a selection, as it does in the text widgets.
        case Edit::Delete: if (writable && line->hasSelectedText()) line->del(); break;
        case Edit::SelectAll: line->selectAll(); break;
        }
    } else if (auto *text = qobject_cast<QTextEdit *>(focus)) {
        editText(text, op);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus)) {
        editText(plain, op);
    }
}

} // namespace

// Becomes the instance that attach and attachShortcuts use; a later AppMenu would replace it.
AppMenu::AppMenu(QObject *parent)
    : QObject(parent)
{
    buildApplicationMenu();
    buildEditMenu();
    buildWindowMenu();
    menuInstance() = this;
}

// The menus were made without a parent, so they are deleted here; each takes with it the actions
// it made, which also removes those actions from the windows that carried them.
AppMenu::~AppMenu()
{
    delete m_applicationMenu;
    delete m_editMenu;
    delete m_windowMenu;
}

AppMenu *AppMenu::instance()
{
    return menuInstance().data();
}

// The display name when one is set, otherwise the plain application name.
QString AppMenu::applicationName()
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

QList<QMenu *> AppMenu::menus() const
{
    return {m_applicationMenu, m_editMenu, m_windowMenu};
}

// Each call makes a new bar owned by `parent`, but every bar holds the same three menus.
QMenuBar *AppMenu::makeMenuBar(QWidget *parent) const
{
    auto *bar = new QMenuBar(parent);
    for (QMenu *menu : menus())
        bar->addMenu(menu);
    return bar;
}

// Separators are left out; the actions come in the order application, Edit, then Window.
QList<QAction *> AppMenu::allActions() const
{
    QList<QAction *> list;
    for (QMenu *menu : menus())
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                list.append(a);
    return list;
}

// The mark is checked before attachShortcuts sets it, so a window that was already given its
// shortcuts alone never gets a menu bar from a later attach.
void AppMenu::attach(KTBaseWindow *window)
{
    AppMenu *menu = instance();
    if (!menu || !window || window->property("ktAppMenuAttached").toBool())
        return;
    attachShortcuts(window);
    if (window->showsMenuBar())
        window->setMenuBar(menu->makeMenuBar(window));
}

void AppMenu::attachShortcuts(QWidget *window)
{
    AppMenu *menu = instance();
    if (!menu || !window || window->property("ktAppMenuAttached").toBool())
        return;
    // Set before the actions are added; the same mark stops both attach and attachShortcuts from
    // acting twice.
    window->setProperty("ktAppMenuAttached", true);
    // Actions added to the window itself fire their shortcuts whenever it is active, with
    // or without a visible menu bar.
    window->addActions(menu->allActions());
}

void AppMenu::buildApplicationMenu()
{
    // Its title is the application's name, as the system shows it.
    m_applicationMenu = new QMenu(applicationName());
    aboutAction = m_applicationMenu->addAction(withName("ABOUT"));
    // A new box is made on each trigger, non-modal, deleted on close and placed over the target
    // window; the version falls back to the build-time constant when the application has none set.
    connect(aboutAction, &QAction::triggered, this, [] {
        const QString name = applicationName();
        QString version = QCoreApplication::applicationVersion();
        if (version.isEmpty())
            version = QStringLiteral(HARBORVALE_VERSION);
        auto *box = new QMessageBox(QMessageBox::NoIcon, name,
                                    QStringLiteral("%1\n%2 (%3)").arg(name, version, QStringLiteral(HARBORVALE_BUILD_NUMBER)),
                                    QMessageBox::Ok, targetWindow());
        box->setObjectName(QStringLiteral("KTAboutBox"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
    });
    m_applicationMenu->addSeparator();
    // Minimised rather than hidden: without a dock, a hidden window could not be found again.
    hideAction = m_applicationMenu->addAction(withName("HIDE"));
    hideAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    connect(hideAction, &QAction::triggered, this, [] { minimize(currentWindow()); });
    hideOthersAction = m_applicationMenu->addAction(text("HIDE_OTHER"));
    hideOthersAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H));
    // There are no other applications' windows to hide here.
    hideOthersAction->setEnabled(false);
    showAllAction = m_applicationMenu->addAction(text("SHOW_ALL"));
    connect(showAllAction, &QAction::triggered, this, [] {
        if (QWidget *w = currentWindow()) {
            // Clears only the minimised bit, so a window minimised from maximised or full screen
            // comes back in that state.
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            w->show();
            w->raise();
            w->activateWindow();
        }
    });
    m_applicationMenu->addSeparator();
    quitAction = m_applicationMenu->addAction(withName("QUIT"));
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // QuitRole lets Qt treat this as the platform's quit item; triggering it asks QCoreApplication
    // to quit rather than exiting at once, so the application's own quit handling still decides.
    quitAction->setMenuRole(QAction::QuitRole);
    connect(quitAction, &QAction::triggered, this, [] { QCoreApplication::quit(); });
}

void AppMenu::buildEditMenu()
{
    m_editMenu = new QMenu(text("EDIT"));
    // Each action keeps its operation by value and looks up the focused widget only when
    // triggered; an empty shortcut, such as Delete's, is not set.
    auto add = [this](const char *key, QKeySequence shortcut, Edit op) {
        QAction *a = m_editMenu->addAction(text(key));
        if (!shortcut.isEmpty())
            a->setShortcut(shortcut);
        connect(a, &QAction::triggered, this, [op] { edit(op); });
        return a;
    };
    undoAction = add("UNDO", QKeySequence(Qt::CTRL | Qt::Key_Z), Edit::Undo);
    redoAction = add("REDO", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), Edit::Redo);
    m_editMenu->addSeparator();
    cutAction = add("CUT", QKeySequence(Qt::CTRL | Qt::Key_X), Edit::Cut);
    copyAction = add("COPY", QKeySequence(Qt::CTRL | Qt::Key_C), Edit::Copy);
    pasteAction = add("PASTE", QKeySequence(Qt::CTRL | Qt::Key_V), Edit::Paste);
    deleteAction = add("DELETE", QKeySequence(), Edit::Delete);
    m_editMenu->addSeparator();
    selectAllAction = add("SELECT_ALL", QKeySequence(Qt::CTRL | Qt::Key_A), Edit::SelectAll);
}

void AppMenu::buildWindowMenu()
{
    m_windowMenu = new QMenu(text("WINDOW"));
    minimizeAction = m_windowMenu->addAction(text("MINIMIZE"));
    minimizeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    // Unlike Hide, Minimize acts on the active window, which may be a dialog or a second window.
    connect(minimizeAction, &QAction::triggered, this, [] { minimize(targetWindow()); });
    zoomAction = m_windowMenu->addAction(text("ZOOM"));
    connect(zoomAction, &QAction::triggered, this, [] {
        QWidget *w = targetWindow();
        if (!w || isFixed(w))
            return;
        // Toggles between maximised and normal.
        if (w->isMaximized())
            w->showNormal();
        else
            w->showMaximized();
    });
    m_windowMenu->addSeparator();
    closeWindowAction = m_windowMenu->addAction(text("CLOSE_WINDOW"));
    closeWindowAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(closeWindowAction, &QAction::triggered, this, [] {
        QWidget *w = targetWindow();
        // A window without a close button is not closed from the menu either.
        if (auto *window = qobject_cast<KTBaseWindow *>(w); window && !window->isClosable())
            return;
        if (w)
            w->close();
    });
    m_windowMenu->addSeparator();
    fullScreenAction = m_windowMenu->addAction(text("ENTER_FULL_SCREEN"));
    // Command-Control-f, as Qt spells it on a Mac, and the usual F11 of Linux desktops.
    fullScreenAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::META | Qt::Key_F), QKeySequence(Qt::Key_F11)});
    connect(fullScreenAction, &QAction::triggered, this, [] {
        QWidget *w = targetWindow();
        if (!w || isFixed(w))
            return;
        // Toggles only the full-screen bit and keeps the others, such as maximised, so leaving
        // full screen returns the window to its earlier state.
        if (w->isFullScreen())
            w->setWindowState(w->windowState() & ~Qt::WindowFullScreen);
        else
            w->setWindowState(w->windowState() | Qt::WindowFullScreen);
    });
    m_windowMenu->addSeparator();
    bringAllToFrontAction = m_windowMenu->addAction(text("BRING_ALL_WINDOW_FRONT"));
    connect(bringAllToFrontAction, &QAction::triggered, this, [] {
        // Every visible KTBaseWindow is raised first and the current window last, so the current
        // window ends on top and active.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<KTBaseWindow *>(w) && w->isVisible())
                w->raise();
        }
        if (QWidget *w = currentWindow(); w && w->isVisible()) {
            w->raise();
            w->activateWindow();
        }
    });
}
