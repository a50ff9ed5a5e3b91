/*
 * Plays one audio clip behind a play button and a stop button, with six animated level bars while
 * it plays. The file-level s_playing names the view now playing, so starting one view pauses any
 * other. setPlaying keeps the buttons, the animation and that pointer in step. Each playback
 * builds a new player, and playback stops at end of media, on invalid media or an error, on a
 * non-spontaneous hide, or on a second click of play.
 */
#include "KTQAudioPlayerView.h"

#include "shell/KTButton.h"
#include "shell/KTImage.h"

#include <QAudioOutput>
#include <QLinearGradient>
#include <QHideEvent>
#include <QMediaPlayer>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace {
// Cleared by setPlaying(false), and by QPointer itself when the playing view is destroyed.
QPointer<KTQAudioPlayerView> s_playing;

// The level display draws through its owner.
class KTQLevelView : public QWidget {
public:
    KTQLevelView(std::function<void(QWidget *)> paint, QWidget *parent) : QWidget(parent), m_paint(std::move(paint))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override { m_paint(this); }

private:
    std::function<void(QWidget *)> m_paint;
};
} // namespace

KTQAudioPlayerView::KTQAudioPlayerView(const QUrl &url, QWidget *parent) : QWidget(parent), m_url(url)
{
    m_btnPlay = new KTButton(this);
    m_btnPlay->setImage(KTImage::named(QStringLiteral("Homework_Record")));
    m_btnStop = new KTButton(this);
    m_btnStop->setImage(KTImage::named(QStringLiteral("Homework_Stop")));
    m_btnStop->setEnabled(false);
    m_replicatorView = new KTQLevelView([this](QWidget *view) { paintLevels(view); }, this);
    connect(m_btnPlay, &QPushButton::clicked, this, &KTQAudioPlayerView::playAudio);
    connect(m_btnStop, &QPushButton::clicked, this, &KTQAudioPlayerView::stopAudio);

    // Each bar sinks and rises in 0.6 s, each 0.33 s behind its left neighbour.
    m_levels.setStartValue(0.0);
    m_levels.setEndValue(1.0);
    m_levels.setDuration(600);
    m_levels.setLoopCount(-1);
    // Each animation step only repaints the bars; paintLevels reads the current time itself.
    connect(&m_levels, &QVariantAnimation::valueChanged, m_replicatorView, qOverload<>(&QWidget::update));
}

KTQAudioPlayerView::~KTQAudioPlayerView()
{
    if (m_audioPlayer)
        m_audioPlayer->stop();
}

KTQAudioPlayerView *KTQAudioPlayerView::playing()
{
    return s_playing.data();
}

void KTQAudioPlayerView::playAudio()
{
    // Play while playing acts as stop.
    if (m_bPlay) {
        stopAudio();
        return;
    }
    if (s_playing && s_playing != this)
        s_playing->stopAudio();
    setPlaying(true);
    // A new player for every playback, so each starts at the clip's beginning.
    delete m_audioPlayer;
    delete m_audioOutput;
    m_audioOutput = new QAudioOutput(this);
    m_audioPlayer = new QMediaPlayer(this);
    m_audioPlayer->setAudioOutput(m_audioOutput);
    connect(m_audioPlayer, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
            stopAudio();
    });
    connect(m_audioPlayer, &QMediaPlayer::errorOccurred, this, [this] { stopAudio(); });
    m_audioPlayer->setSource(m_url);
    m_audioPlayer->play();
}

void KTQAudioPlayerView::stopAudio()
{
    if (!m_bPlay)
        return;
    setPlaying(false);
    // Paused rather than stopped; the next play replaces this player anyway.
    if (m_audioPlayer)
        m_audioPlayer->pause();
}

void KTQAudioPlayerView::setPlaying(bool playing)
{
    m_bPlay = playing;
    m_btnPlay->setImage(KTImage::named(playing ? QStringLiteral("Homework_RecordPlay") : QStringLiteral("Homework_Record")));
    m_btnStop->setEnabled(playing);
    if (playing) {
        s_playing = this;
        m_levels.start();
    } else {
        // Cleared only when it names this view, never another view's entry.
        if (s_playing == this)
            s_playing = nullptr;
        m_levels.stop();
    }
    m_replicatorView->update();
    emit playingChanged(playing);
}

void KTQAudioPlayerView::paintLevels(QWidget *view)
{
    QPainter painter(view);
    const double h = view->height();
    if (!m_bPlay) {
        // Two rising ramps of three bars.
        for (int ramp = 0; ramp < 2; ++ramp) {
            for (int step = 1; step <= 3; ++step) {
                const double barHeight = h * step / 3.0;
                // At rest, 3 px bars stand every 6 px at one, two and three thirds of the height,
                // with the second ramp 18 px right of the first.
                painter.fillRect(QRectF(ramp * 18 + step * 6, h - barHeight, 3, barHeight), Qt::white);
            }
        }
        return;
    }
    const double now = m_levels.currentTime() / 1000.0;
    for (int bar = 0; bar < 6; ++bar) {
        // Adding 6×0.6 keeps fmod's argument positive for later bars, since bar 5 lags 1.65 s. At
        // time 0, bar 1 gives fmod(3.27, 0.6) = 0.27 and t = 0.9, so it stands at a tenth of the
        // height.
        const double t = std::fmod(now + 6 * 0.6 - bar * 0.33, 0.6) / 0.3; // 0..2
        // Triangle wave: the bar falls fully by t = 1 and is back up by t = 2.
        const double drop = t <= 1 ? t : 2 - t;
        const double barHeight = h * (1 - drop);
        painter.fillRect(QRectF(6 + bar * 6, h - barHeight, 3, barHeight), Qt::white);
    }
}

void KTQAudioPlayerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0.25, QColor(0, 225, 155));
    gradient.setColorAt(0.5, QColor(11, 183, 145));
    gradient.setColorAt(0.75, QColor(0, 173, 253));
    painter.fillRect(rect(), gradient);
}

void KTQAudioPlayerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int middle = height() / 2;
    m_btnPlay->setGeometry(12, middle - 8, 15, 15);
    m_btnStop->setGeometry(12 + 15 + 9, middle - 8, 15, 15);
    // Playing bars span x 6 to 39: six 3 px bars, 6 px apart, exactly filling this 39 px view.
    m_replicatorView->setGeometry(width() - 12 - 39, middle - 7, 39, 14);
}

void KTQAudioPlayerView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A clip whose player leaves the screen does not go on playing unseen.
    if (!event->spontaneous())
        stopAudio();
}
