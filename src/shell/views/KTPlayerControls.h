#pragma once

#include "shell/KTButton.h"

#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QWidget>

class QMediaPlayer;

// The bar under a played picture: play/pause, the position (draggable) and the time played of
// the whole. Without a player it shows 0:00 and does nothing.
class KTPlayerControls : public QWidget {
    Q_OBJECT
public:
    explicit KTPlayerControls(QWidget *parent = nullptr);

    // Follows `player` (not owned) from now on.
    void setPlayer(QMediaPlayer *player);

    KTButton *playButton() const { return m_playButton; }
    QSlider *positionSlider() const { return m_slider; }
    QLabel *timeLabel() const { return m_timeLabel; }

private:
    void refresh();

    QPointer<QMediaPlayer> m_player;
    QPointer<KTButton> m_playButton;
    QPointer<QSlider> m_slider;
    QPointer<QLabel> m_timeLabel;
};
