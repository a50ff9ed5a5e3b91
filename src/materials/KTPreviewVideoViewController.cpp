/*
 * Plays one video that fills the screen under a translucent title bar, with controls along the
 * bottom and a failure message that takes the picture's place. The player and audio output are
 * made after the views, wired up through PlayerTeardown::track, and ended through
 * PlayerTeardown::end on screen teardown or destruction. A player error, invalid media, or an
 * empty or invalid address shows the message once and emits playbackFailed.
 */
#include "KTPreviewVideoViewController.h"

#include "KTPreviewAddress.h"
#include "platform/KTHeap.h"
#include "platform/KTPlacement.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"

#include <PlayerTeardown/PlayerTeardown.h>

#include <QAudioOutput>
#include <QLabel>

KTPreviewVideoViewController::~KTPreviewVideoViewController()
{
    // The player goes before the view that holds its video sink.
    PlayerTeardown::end(m_player);
    KTHeap::giveBackFreed();
}

void KTPreviewVideoViewController::layoutViews()
{
    KTPreviewViewerController::layoutViews();
    QWidget *content = contentView();

    m_playerView = new KTVideoSurface(content);
    m_playerView->setObjectName(QStringLiteral("playerView"));
    KTPlacement::place(m_playerView, KTPlacement::fill());

    // The title bar lies over the picture.
    layoutFrame(m_lessonName, 56, QColor(255, 255, 255, 51), 24);
    nameLabel()->setObjectName(QStringLiteral("lessonNameTextField"));

    m_controls = new KTPlayerControls(content);
    KTPlacement::place(m_controls, [](const QSize &c) { return QRect(0, c.height() - 40, c.width(), 40); });

    m_failureLabel = new QLabel(KTLocalizedString(QStringLiteral("MEDIA_PLAY_FAILED")), content);
    m_failureLabel->setObjectName(QStringLiteral("failureLabel"));
    m_failureLabel->setAlignment(Qt::AlignCenter);
    m_failureLabel->setWordWrap(true);
    QFont font = m_failureLabel->font();
    font.setPixelSize(16);
    m_failureLabel->setFont(font);
    m_failureLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    KTPlacement::place(m_failureLabel, [](const QSize &c) { return QRect(40, 56, c.width() - 80, c.height() - 96); });
    m_failureLabel->hide();
    // The bar was made before the surface, controls and label, so it is raised to stay on top of
    // them.
    titleContainerView()->raise();

    m_player = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    PlayerTeardown::track(m_player, [this] {
        m_player->setAudioOutput(m_audio);
        m_player->setVideoOutput(m_playerView->videoSink());
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &text) {
        qWarning("media cannot be played (%d): %s", int(error), qPrintable(text));
        fail();
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia)
            fail();
    });
    m_controls->setPlayer(m_player);

    // m_url is text: a blank text or an invalid converted address fails before any source is set
    // or playback starts.
    const QUrl source = KTPreviewAddress::fromText(m_url);
    if (m_url.trimmed().isEmpty() || !source.isValid()) {
        fail();
        return;
    }
    PlayerTeardown::track(m_player, [this, source] { m_player->setSource(source); });
    m_player->play();
}

void KTPreviewVideoViewController::fail()
{
    // One failure can raise several errors; only the first shows the message and emits
    // playbackFailed.
    if (m_failed)
        return;
    m_failed = true;
    if (m_failureLabel) {
        m_failureLabel->show();
        m_failureLabel->raise();
    }
    if (m_playerView)
        m_playerView->hide();
    emit playbackFailed();
}

void KTPreviewVideoViewController::tearDownScreen()
{
    KTPreviewViewerController::tearDownScreen();
    if (m_player) {
        // Disconnecting first stops errors raised while the player ends from reaching fail on a
        // screen that is being torn down.
        m_player->disconnect(this);
        PlayerTeardown::end(m_player);
    }
}

void KTPreviewVideoViewController::tellDelegateAfterBack()
{
    if (auto *d = m_delegate.get())
        d->refreshLoad();
}
