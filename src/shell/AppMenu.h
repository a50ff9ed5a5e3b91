#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QMenuBar;
class KTBaseWindow;
class QWidget;

// The application's menu: the application, Edit and Window menus with their standard
// actions and shortcuts (Command is Ctrl here, Control is Meta). Built once, in the interface
// language of the launch. Start-up makes one and keeps it for the whole run; every window of
// the client then carries its actions (so the shortcuts work in each), and the main window
// shows them as its menu bar.
//
// The actions work on the current window (KTCurrentWindow) or the active one, and the Edit
// actions on the focused text widget.
class AppMenu : public QObject {
    Q_OBJECT
public:
    explicit AppMenu(QObject *parent = nullptr);
    ~AppMenu() override;

    // The one menu made at start-up, or null.
    static AppMenu *instance();
    // Gives `window` the actions, and the menu bar when the window shows one. Without an
    // AppMenu, or called twice for a window, it does nothing.
    static void attach(KTBaseWindow *window);
    // Gives a window of a screen's own (a video in full screen) the actions, so that their
    // shortcuts (Quit above all) work while it is the active window. Once per window.
    static void attachShortcuts(QWidget *window);

    // "CFBundleDisplayName": the application's display name.
    static QString applicationName();

    QMenu *applicationMenu() const { return m_applicationMenu; }
    QMenu *editMenu() const { return m_editMenu; }
    QMenu *windowMenu() const { return m_windowMenu; }
    QList<QMenu *> menus() const;
    QMenuBar *makeMenuBar(QWidget *parent) const;

    QAction *aboutAction;
    QAction *hideAction;
    QAction *hideOthersAction;
    QAction *showAllAction;
    QAction *quitAction;
    QAction *undoAction;
    QAction *redoAction;
    QAction *cutAction;
    QAction *copyAction;
    QAction *pasteAction;
    QAction *deleteAction;
    QAction *selectAllAction;
    QAction *minimizeAction;
    QAction *zoomAction;
    QAction *closeWindowAction;
    QAction *fullScreenAction;
    QAction *bringAllToFrontAction;

private:
    void buildApplicationMenu();
    void buildEditMenu();
    void buildWindowMenu();
    QList<QAction *> allActions() const;

    QMenu *m_applicationMenu = nullptr;
    QMenu *m_editMenu = nullptr;
    QMenu *m_windowMenu = nullptr;
};
