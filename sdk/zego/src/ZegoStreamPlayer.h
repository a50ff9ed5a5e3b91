#pragma once

#include <ZegoExpressEngine/ZegoExpressDefines.h>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QImage>
#include <QVideoFrame>
#include <QWidget>

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

// Draws the frames of one stream into a canvas's view, filling it, in the canvas's view mode.
class ZegoVideoRenderer : public QWidget {
    Q_OBJECT
public:
    explicit ZegoVideoRenderer(const ZegoCanvas &canvas);

    void setFrame(const QVideoFrame &frame);
    const QVideoFrame &frame() const { return m_frame; }
    ZegoViewMode viewMode() const { return m_viewMode; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QVideoFrame m_frame;
    QImage m_image; // the frame's picture, made at its first paint
    ZegoViewMode m_viewMode;
    QColor m_background;
};

// Plays one stream from its address with Qt Multimedia. It reports the first picture, a
// break when the picture stalls or the player fails, and a resume with the next picture;
// after a failure it opens the address again, for as long as it plays.
class ZegoStreamPlayer : public QObject {
    Q_OBJECT
public:
    ZegoStreamPlayer(const QString &streamID, const QUrl &address, int breakTimeoutMs,
                     int retryDelayMs, QObject *parent = nullptr);
    ~ZegoStreamPlayer() override;

    QString streamID() const { return m_streamID; }
    QUrl address() const { return m_address; }
    QWidget *view() const;
    ZegoVideoRenderer *renderer() const { return m_renderer; }
    int framesReceived() const { return m_frames; }

    void setCanvas(const ZegoCanvas &canvas);
    void start();

signals:
    void stateChanged(ZegoPlayerState state, int errorCode);
    void firstFrame();
    void mediaEvent(ZegoPlayerMediaEvent event);

private:
    void open();
    void onFrame(const QVideoFrame &frame);
    void onFailure();
    void checkStall();
    void reportBreak();

    QString m_streamID;
    QUrl m_address;
    int m_breakTimeoutMs;
    int m_retryDelayMs;
    QPointer<ZegoVideoRenderer> m_renderer;
    QMediaPlayer *m_player = nullptr;
    QVideoSink *m_sink = nullptr;
    QAudioOutput *m_audio = nullptr;
    QTimer m_watchdog;
    QTimer m_retry;
    QElapsedTimer m_sinceFrame;
    QElapsedTimer m_sinceProgress; // since the last frame or the last opening
    int m_frames = 0;
    bool m_broken = false;
};
