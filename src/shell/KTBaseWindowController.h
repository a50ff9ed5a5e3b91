#pragma once

#include <QObject>

class KTBaseWindow;
class KTBaseViewController;

// Makes and owns one window with its root screen stack, and shows and hides it.
class KTBaseWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr int kFadeDuration = 400;

    virtual KTBaseWindow *window() const = 0;
    // The root screen of the window (its screen stack).
    virtual KTBaseViewController *contentViewController() const = 0;

    // Transparent, shown, raised and activated, centred on its screen, then faded in over
    // 0.4 s. On a window already visible it fades in again from transparent.
    void showWindow();
    // Hides and then closes the window; it can be shown again.
    void hideWindow();
    // Every screen of the window ends what it started (the window is replaced, or the client
    // quits); see KTBaseViewController::tearDown.
    void tearDownScreens();

protected:
    explicit KTBaseWindowController(QObject *parent = nullptr);
    void centreOnScreen();
    // True while hideWindow() closes the window: the close is the client's, not the student's.
    bool isHidingWindow() const { return m_hiding; }

private:
    bool m_hiding = false;
};
