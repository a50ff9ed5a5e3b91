/*
 * Lays out a play button, a stretching position slider and a time label, and keeps them in step
 * with a media player: its state, duration and position signals all call refresh, while the button
 * and slider steer it back. Without a player the bar shows zeros and ignores input.
 */
#include "KTPlayerControls.h"

#include <QHBoxLayout>
#include <QMediaPlayer>

namespace {

// Formats milliseconds as minutes:seconds with two-digit seconds: 125400 ms gives 2:05, and
// negative values give 0:00.
QString clockText(qint64 ms)
{
    const qint64 s = std::max<qint64>(0, ms / 1000);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

KTPlayerControls::KTPlayerControls(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("playerControls"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#playerControls { background-color: rgba(0, 0, 0, 120); }"
                                 " QLabel { color: white; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    m_playButton = new KTButton(this);
    m_playButton->setObjectName(QStringLiteral("playButton"));
    m_playButton->setFixedSize(28, 28);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("positionSlider"));
    m_timeLabel = new QLabel(this);
    row->addWidget(m_playButton);
    row->addWidget(m_slider, 1);
    row->addWidget(m_timeLabel);
    connect(m_playButton, &QPushButton::clicked, this, [this] {
        if (!m_player)
            return;
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            m_player->pause();
        else
            m_player->play();
    });
    connect(m_slider, &QSlider::sliderMoved, this, [this](int ms) {
        if (m_player)
            m_player->setPosition(ms);
    });
    refresh();
}

void KTPlayerControls::setPlayer(QMediaPlayer *player)
{
    // Cuts the old player's signals to this bar so that it stops refreshing it.
    if (m_player)
        m_player->disconnect(this);
    m_player = player;
    if (player) {
        connect(player, &QMediaPlayer::playbackStateChanged, this, &KTPlayerControls::refresh);
        connect(player, &QMediaPlayer::durationChanged, this, &KTPlayerControls::refresh);
        connect(player, &QMediaPlayer::positionChanged, this, &KTPlayerControls::refresh);
    }
    refresh();
}

void KTPlayerControls::refresh()
{
    const bool playing = m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
    m_playButton->setText(playing ? QStringLiteral("❚❚") : QStringLiteral("▶"));
    const qint64 duration = m_player ? m_player->duration() : 0;
    const qint64 position = m_player ? m_player->position() : 0;
    // While the handle is held, the range and value are left alone so that updates don't pull it
    // from under the pointer.
    if (!m_slider->isSliderDown()) {
        // The slider holds int milliseconds, so values past INT_MAX are clamped.
        m_slider->setRange(0, int(std::min<qint64>(duration, INT_MAX)));
        m_slider->setValue(int(std::min<qint64>(position, INT_MAX)));
    }
    m_timeLabel->setText(clockText(position) + QStringLiteral(" / ") + clockText(duration));
}
