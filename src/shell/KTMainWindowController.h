#pragma once

#include "KTBaseWindowController.h"

#include <QPointer>

class KTMainWindow;
class KTMainViewController;
class KTLiveResizeTracker;

// Makes and owns the main window and its screen stack, and forwards the window's live
// resize to the stack and to every screen on it. When the student closes the window, the
// screens that play or capture (a class, a stream, a player, a recording) end as with Back;
// the others stay for the window's return.
class KTMainWindowController : public KTBaseWindowController {
    Q_OBJECT
public:
    explicit KTMainWindowController(QObject *parent = nullptr);
    ~KTMainWindowController() override;

    KTMainWindow *mainWindow() const { return m_mainWindow; }
    KTMainViewController *mainViewController() const;

    KTBaseWindow *window() const override;
    KTBaseViewController *contentViewController() const override;

    // Start and end of a live resize: the root controller first, then every screen on its
    // stack from the root up, covered ones too.
    void windowWillStartLiveResize();
    void windowDidEndLiveResize();
    KTLiveResizeTracker *liveResizeTracker() const { return m_tracker; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void windowClosedByStudent();

    KTMainWindow *m_mainWindow = nullptr;
    QPointer<KTMainViewController> m_mainViewController;
    KTLiveResizeTracker *m_tracker = nullptr;
};
