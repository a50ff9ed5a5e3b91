#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Qt reports single resizes only; this derives the start and end of a live resize of a
// window: the first resize of the visible window starts it, and it ends when the window has
// not been resized for `settleMs`, when a mouse button is released over it, or when it is
// hidden. Maximising or entering full screen gives one short start and end pair.
class KTLiveResizeTracker : public QObject {
    Q_OBJECT
public:
    explicit KTLiveResizeTracker(QWidget *window, int settleMs = 300);

    bool isResizing() const { return m_resizing; }
    void setSettleInterval(int ms) { m_settle.setInterval(ms); }

signals:
    void resizeStarted();
    void resizeEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void end();

    QPointer<QWidget> m_window;
    QTimer m_settle;
    bool m_resizing = false;
};
