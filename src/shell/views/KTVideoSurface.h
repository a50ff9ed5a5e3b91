#pragma once

#include <QImage>
#include <QPointer>
#include <QVideoSink>
#include <QWidget>

// Shows the frames of a player, the whole picture visible and letterboxed on black. A plain
// widget, so views laid over it (the title bar, the controls) stay above the picture.
class KTVideoSurface : public QWidget {
    Q_OBJECT
public:
    explicit KTVideoSurface(QWidget *parent = nullptr);

    QVideoSink *videoSink() const { return m_sink; }
    bool hasFrame() const { return !m_frame.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QVideoSink> m_sink;
    QImage m_frame;
};
