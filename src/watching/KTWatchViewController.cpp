/*
 * Holds what both watching screens share: the player, its audio output, the video surface and the
 * title bar. A subclass calls layoutPlayerView, adds its own views, calls layoutTitleBar and then
 * makePlayer. makePlayer always drops the previous player and resets the ready and failed flags,
 * so those flags describe only the current player. dropPlayer runs on teardown and again on
 * destruction, so the player and its audio end before the views go.
 */
#include "KTWatchViewController.h"

#include "platform/KTHeap.h"
#include "platform/KTPlacement.h"
#include "shell/KTBaseNavigationController.h"
#include "shell/KTButton.h"
#include "shell/KTImage.h"
#include "shell/views/KTViewStyle.h"

#include <PlayerTeardown/PlayerTeardown.h>

#include <QAudioOutput>
#include <QLabel>
#include <QVideoFrame>

KTWatchViewController::~KTWatchViewController()
{
    dropPlayer();
    KTHeap::giveBackFreed();
}

void KTWatchViewController::dropPlayer()
{
    // The player goes before the view that holds its video sink.
    if (m_player) {
        // Disconnecting first means an error or status the ending player still reports cannot set
        // the flags of its successor.
        m_player->disconnect(this);
        PlayerTeardown::end(m_player);
    }
    // Deleting through the QPointer nulls it, and deleting null (no audio yet) is harmless.
    delete m_audio.data();
}

void KTWatchViewController::layoutPlayerView()
{
    QWidget *content = contentView();
    // Black shows around a picture whose proportions don't fill the screen.
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, Qt::black);
    content->setPalette(pal);
    m_playerView = new KTVideoSurface(content);
    m_playerView->setObjectName(QStringLiteral("playerView"));
    KTPlacement::place(m_playerView, KTPlacement::fill());
    connect(m_playerView->videoSink(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        if (frame.isValid() && m_player)
            m_readyForDisplay = true;
    });
}

void KTWatchViewController::layoutTitleBar()
{
    QWidget *content = contentView();
    m_titleBar = new QWidget(content);
    m_titleBar->setObjectName(QStringLiteral("titleBar"));
    m_titleBar->setAutoFillBackground(true);
    QPalette pal = m_titleBar->palette();
    // White at alpha 51 of 255 lets the picture show through the bar.
    pal.setColor(QPalette::Window, QColor(255, 255, 255, 51));
    m_titleBar->setPalette(pal);
    KTPlacement::place(m_titleBar, [](const QSize &c) { return QRect(0, 0, c.width(), 56); });

    m_backButton = new KTButton(m_titleBar);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setImage(KTImage::named(QStringLiteral("icon_back_white")));
    m_backButton->setGeometry(28, 24, 10, 20);
    connect(m_backButton, &QPushButton::clicked, this, &KTWatchViewController::e__back);

    // Plain text, so markup in a lesson name shows literally. With no lesson the label is empty.
    m_lessonNameTextField = new QLabel(m_lessonModel ? m_lessonModel->name() : QString(), m_titleBar);
    m_lessonNameTextField->setObjectName(QStringLiteral("lessonNameTextField"));
    m_lessonNameTextField->setTextFormat(Qt::PlainText);
    m_lessonNameTextField->setFont(KTViewStyle::systemFont(15));
    KTViewStyle::setTextColor(m_lessonNameTextField, Qt::white);
    KTPlacement::place(m_lessonNameTextField, [this](const QSize &c) {
        const QSize hint = m_lessonNameTextField->sizeHint();
        // left = back button x (28) + its width (10) + a 14-pixel gap = 52. The label is centred
        // on the button's middle at y 34, so a 20-pixel-high label sits at y 24. Its width is
        // capped by the content width.
        const int left = 28 + 10 + 14;
        return QRect(left, 24 + 10 - hint.height() / 2, std::min(hint.width(), c.width() - left), hint.height());
    });
}

void KTWatchViewController::makePlayer(const QUrl &source)
{
    dropPlayer();
    // The flags are reset even for an empty source, so a rejected address leaves no stale ready or
    // failed state.
    m_readyForDisplay = false;
    m_playerFailed = false;
    if (source.isEmpty())
        return;
    m_player = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &text) {
        qWarning("stream cannot be played (%d): %s", int(error), qPrintable(text));
        m_playerFailed = true;
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia)
            m_playerFailed = true;
    });
    // The outputs and the source are set inside the callback handed to PlayerTeardown::track along
    // with the new player.
    PlayerTeardown::track(m_player, [this, source] {
        m_player->setAudioOutput(m_audio);
        m_player->setVideoOutput(m_playerView->videoSink());
        m_player->setSource(source);
    });
    ++m_playersMade;
    // Emitted only when a player was made. The HLS screen hooks each new player's stall tracking
    // on this signal.
    emit playerReplaced();
}

void KTWatchViewController::e__back()
{
    KTBaseNavigationController *nav = navigationController();
    // m_leaving is set by tearDownScreen, so a second press during the slide-out does nothing.
    if (m_leaving || !nav)
        return;
    nav->popViewController();
}

void KTWatchViewController::tearDownScreen()
{
    m_leaving = true;
    // Silent at once, while the screen slides out or its window goes.
    dropPlayer();
}
