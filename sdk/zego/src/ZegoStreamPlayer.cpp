/*
 * Plays one stream and draws its picture. ZegoVideoRenderer is a child widget placed under the
 * other children of the canvas's view. It follows the view's size through an event filter and
 * turns the current frame into an image only when painting. ZegoStreamPlayer::open builds a new
 * QMediaPlayer and sink for each attempt. Frames reset the timers. Failures and stalls report a
 * break and arm m_retry, which calls open again, while m_watchdog polls for stalls. m_frames is
 * not reset on reopening, so the first frame is reported once.
 */
#include "ZegoStreamPlayer.h"

#include <FrameImage/FrameImage.h>
#include <PlayerTeardown/PlayerTeardown.h>

#include <QAudioDevice>
#include <QAudioOutput>
#include <QEvent>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPainter>
#include <QVideoSink>

ZegoVideoRenderer::ZegoVideoRenderer(const ZegoCanvas &canvas)
    : QWidget(canvas.view)
    , m_viewMode(canvas.viewMode)
    , m_background(QRgb(0xFF000000u | (unsigned(canvas.backgroundColor) & 0xFFFFFFu)))
{
    setObjectName(QStringLiteral("ZegoVideoRenderer"));
    // Mouse events pass through to the view. The paint is opaque because paintEvent fills every
    // pixel with the background first.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (QWidget *view = parentWidget()) {
        view->installEventFilter(this);
        setGeometry(view->rect());
        // The renderer is lowered so that it sits beneath the view's other children.
        lower();
        show();
    }
}

void ZegoVideoRenderer::setFrame(const QVideoFrame &frame)
{
    m_frame = frame;
    // The cached image is cleared and is rebuilt from the new frame at the next paint.
    m_image = QImage();
    update();
}

bool ZegoVideoRenderer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The event is passed on, not consumed, so the view still gets its resize.
    return QWidget::eventFilter(watched, event);
}

void ZegoVideoRenderer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    // Converted once, however often the view is painted.
    if (m_image.isNull() && m_frame.isValid())
        m_image = FrameImage::toImage(m_frame);
    if (m_image.isNull())
        return;
    QSize size = m_image.size();
    switch (m_viewMode) {
    case ZegoViewModeAspectFit:
        size.scale(this->size(), Qt::KeepAspectRatio);
        break;
    case ZegoViewModeAspectFill:
        size.scale(this->size(), Qt::KeepAspectRatioByExpanding);
        break;
    case ZegoViewModeScaleToFill:
        size = this->size();
        break;
    }
    // The picture is centred. Under AspectFill it is larger than the widget and is cut at its
    // edges. For example, a 1280×720 frame fitted into 400×400 becomes 400×225 at y 87.
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}

ZegoStreamPlayer::ZegoStreamPlayer(const QString &streamID, const QUrl &address, int breakTimeoutMs,
                                   int retryDelayMs, QObject *parent)
    : QObject(parent)
    , m_streamID(streamID)
    , m_address(address)
    , m_breakTimeoutMs(breakTimeoutMs)
    , m_retryDelayMs(retryDelayMs)
{
    // The watchdog polls at a quarter of the break timeout, and never faster than every 50 ms. For
    // example, 2000 ms gives 500 ms.
    m_watchdog.setInterval(qMax(50, breakTimeoutMs / 4));
    connect(&m_watchdog, &QTimer::timeout, this, &ZegoStreamPlayer::checkStall);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &ZegoStreamPlayer::open);
}

ZegoStreamPlayer::~ZegoStreamPlayer()
{
    // Not deleted plainly: that would wait for a playlist download still under way.
    PlayerTeardown::end(m_player);
    // The renderer belongs to the canvas's view, not to the player. The QPointer is null if the
    // view has already destroyed it.
    delete m_renderer.data();
}

QWidget *ZegoStreamPlayer::view() const
{
    return m_renderer ? m_renderer->parentWidget() : nullptr;
}

void ZegoStreamPlayer::setCanvas(const ZegoCanvas &canvas)
{
    // The last frame is carried over, so the new view shows a picture before the next frame
    // arrives.
    QVideoFrame last;
    if (m_renderer) {
        last = m_renderer->frame();
        delete m_renderer.data();
    }
    if (canvas.view) {
        m_renderer = new ZegoVideoRenderer(canvas);
        m_renderer->setFrame(last);
    }
}

void ZegoStreamPlayer::start()
{
    // A missing or invalid address is reported as NoPlay, and no retry is armed.
    if (!m_address.isValid() || m_address.isEmpty()) {
        emit stateChanged(ZegoPlayerStateNoPlay, ZegoErrorCode::PlayerNoStreamAddress);
        return;
    }
    emit stateChanged(ZegoPlayerStatePlayRequesting, ZegoErrorCode::Success);
    open();
}

void ZegoStreamPlayer::open()
{
    if (m_player) {
        // The old player's signals are cut so that its teardown cannot reach onFailure.
        m_player->disconnect(this);
        // A stalled stream's player is often still waiting on a playlist download.
        PlayerTeardown::end(m_player);
    }
    if (m_sink)
        m_sink->deleteLater();
    m_player = new QMediaPlayer(this);
    m_sink = new QVideoSink(this);
    // A player without sound devices may crash; the picture plays on without sound.
    if (!m_audio && !QMediaDevices::audioOutputs().isEmpty())
        m_audio = new QAudioOutput(this);
    // Frames come from the media framework's own thread; the context queues them here.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this, sink = m_sink](const QVideoFrame &frame) {
        // Frames still queued from an earlier sink are dropped.
        if (sink == m_sink)
            onFrame(frame);
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, &ZegoStreamPlayer::onFailure);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        // A live stream has no end: the end of what was served is a break.
        if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
            onFailure();
    });
    PlayerTeardown::track(m_player, [this] {
        m_player->setAudioOutput(m_audio);
        m_player->setVideoSink(m_sink);
        m_player->setSource(m_address);
    });
    m_player->play();
    // Restarting this timer at each opening gives a new player the full four-times timeout.
    m_sinceProgress.start();
    m_watchdog.start();
}

void ZegoStreamPlayer::onFrame(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return;
    ++m_frames;
    m_sinceFrame.start();
    m_sinceProgress.start();
    if (m_renderer)
        m_renderer->setFrame(frame);
    // Because m_frames survives reopening, Playing and firstFrame are emitted only once per player
    // object.
    if (m_frames == 1) {
        emit stateChanged(ZegoPlayerStatePlaying, ZegoErrorCode::Success);
        emit firstFrame();
    } else if (m_broken) {
        m_broken = false;
        emit mediaEvent(ZegoPlayerMediaEventVideoBreakResume);
    }
}

void ZegoStreamPlayer::onFailure()
{
    // While a retry is armed, further failures of the same attempt are ignored.
    if (m_retry.isActive())
        return;
    // Before any frame has arrived, a failure is reported as still requesting, with
    // PlayerStreamFailed.
    if (m_frames > 0)
        reportBreak();
    else
        emit stateChanged(ZegoPlayerStatePlayRequesting, ZegoErrorCode::PlayerStreamFailed);
    m_retry.start(m_retryDelayMs);
}

void ZegoStreamPlayer::checkStall()
{
    if (m_retry.isActive())
        return;
    // m_sinceFrame is invalid until the first frame. With a 2000 ms timeout, 2 s without a frame
    // reports a break, and 8 s without progress reopens the stream.
    if (m_sinceFrame.isValid() && m_sinceFrame.elapsed() > m_breakTimeoutMs)
        reportBreak();
    // A player that neither plays nor fails is opened again.
    if (m_sinceProgress.elapsed() > 4 * qint64(m_breakTimeoutMs))
        onFailure();
}

void ZegoStreamPlayer::reportBreak()
{
    // One break is reported until a frame resumes the picture.
    if (m_broken)
        return;
    m_broken = true;
    emit mediaEvent(ZegoPlayerMediaEventVideoBreakOccur);
}
