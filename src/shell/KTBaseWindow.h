#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QPointer>

class KTBaseViewController;

// Base of the client's windows. A window shows the view of its content controller (a root
// screen stack) and always keeps a light look, whatever the desktop's theme. Closing a
// window only hides it: the window controller keeps it and may show it again. (That closing
// the last window does not quit the client is set at start-up with
// QApplication::setQuitOnLastWindowClosed(false).)
class KTBaseWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit KTBaseWindow(QWidget *parent = nullptr);

    void setContentViewController(KTBaseViewController *controller);
    KTBaseViewController *contentViewController() const;

    // Whether the application menu shows as a menu bar in this window; its shortcuts work in
    // every window.
    virtual bool showsMenuBar() const { return false; }
    // True for windows of a fixed size (no full screen, no zoom).
    bool isFixedSize() const;
    // Whether the student may close the window (the Window menu's Close).
    virtual bool isClosable() const { return true; }
    // Whether the student may minimise the window (the Window menu's Minimize, the
    // application menu's Hide).
    virtual bool isMinimizable() const { return true; }

    static QPalette lightPalette();

    void setVisible(bool visible) override;

    // Whether presses on the window's background (those no child takes) move the window.
    void setMovableByWindowBackground(bool movable) { m_movableByBackground = movable; }
    bool isMovableByWindowBackground() const { return m_movableByBackground; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_movableByBackground = false;
    bool m_dragging = false;
    QPoint m_dragOffset;
    QPointer<KTBaseViewController> m_contentViewController;
    bool m_menuInstalled = false;
};
