#include "KTBaseWindow.h"

#include "AppMenu.h"
#include "KTBaseViewController.h"

#include <QMouseEvent>
#include <QStyle>
#include <QWindow>
#include <QStyleFactory>

KTBaseWindow::KTBaseWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setPalette(lightPalette());
    setAutoFillBackground(true);
}

QPalette KTBaseWindow::lightPalette()
{
    static const QPalette palette = [] {
        QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        QPalette p = fusion ? fusion->standardPalette() : QPalette(Qt::white);
        delete fusion;
        p.setColor(QPalette::Window, Qt::white);
        p.setColor(QPalette::Base, Qt::white);
        // Mark every role as set, so that a dark application palette never shows through.
        for (int g = 0; g < QPalette::NColorGroups; ++g) {
            for (int r = 0; r < QPalette::NColorRoles; ++r) {
                if (r == QPalette::NoRole)
                    continue;
                const auto group = QPalette::ColorGroup(g);
                const auto role = QPalette::ColorRole(r);
                p.setBrush(group, role, p.brush(group, role));
            }
        }
        return p;
    }();
    return palette;
}

void KTBaseWindow::setContentViewController(KTBaseViewController *controller)
{
    m_contentViewController = controller;
    if (!controller)
        return;
    QWidget *v = controller->view();
    // The window must not delete the view: its controller owns it.
    if (centralWidget() && centralWidget() != v)
        takeCentralWidget();
    setCentralWidget(v);
}

KTBaseViewController *KTBaseWindow::contentViewController() const
{
    return m_contentViewController.data();
}

bool KTBaseWindow::isFixedSize() const
{
    return minimumSize() == maximumSize();
}

void KTBaseWindow::setVisible(bool visible)
{
    // Before the window shows: a menu bar added to a visible window shows a moment later,
    // and the content is laid out and painted a second time to make room for it.
    if (visible && !m_menuInstalled) {
        m_menuInstalled = true;
        AppMenu::attach(this);
    }
    QMainWindow::setVisible(visible);
}

// Presses that no child takes (the background) arrive here.
void KTBaseWindow::mousePressEvent(QMouseEvent *event)
{
    if (!m_movableByBackground || event->button() != Qt::LeftButton) {
        QMainWindow::mousePressEvent(event);
        return;
    }
    event->accept();
    // The window manager moves the window where it can; otherwise follow the mouse ourselves.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void KTBaseWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QMainWindow::mouseMoveEvent(event);
}

void KTBaseWindow::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QMainWindow::mouseReleaseEvent(event);
}
