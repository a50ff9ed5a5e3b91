#pragma once

#include <QImage>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

// Shows the frames of a player, the whole picture visible and letterboxed on black. A plain
// widget, so views laid over it (the title bar, the controls) stay above the picture. A frame
// becomes a picture only when it is painted, once however often: frames that arrive while the
// window is minimised or faster than the screen repaints cost no conversion.
class KTVideoSurface : public QWidget {
    Q_OBJECT
public:
    explicit KTVideoSurface(QWidget *parent = nullptr);

    QVideoSink *videoSink() const { return m_sink; }
    bool hasFrame() const { return m_frame.isValid(); }
    // How many frames have been turned into pictures so far.
    int picturesMade() const { return m_picturesMade; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QVideoSink> m_sink;
    QVideoFrame m_frame;
    QImage m_picture; // of m_frame, made at its first paint
    int m_picturesMade = 0;
};
