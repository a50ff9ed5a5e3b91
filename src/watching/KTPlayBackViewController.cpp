/*
 * Builds the recording screen. makeScreen creates it and sets the lesson, and recordingUrl passes
 * the last videoList entry's address through the http(s) filter. layoutViews stacks the player
 * view, a 40-pixel control bar along the bottom and the title bar, then makes and starts the
 * player.
 */
#include "KTPlayBackViewController.h"

#include "KTWatchAddress.h"
#include "platform/KTPlacement.h"
#include "shell/KTButton.h"

KTBaseViewController *KTPlayBackViewController::makeScreen(const std::shared_ptr<KTLessonModel> &lesson)
{
    auto *screen = KTBaseViewController::create<KTPlayBackViewController>();
    screen->setLessonModel(lesson);
    return screen;
}

QUrl KTPlayBackViewController::recordingUrl() const
{
    const auto lesson = lessonModel();
    // An empty list or a null last entry means there is no recording to play.
    if (!lesson || lesson->videoList().isEmpty() || !lesson->videoList().last())
        return {};
    return KTWatchAddress::fromServerText(lesson->videoList().last()->videoUrl());
}

void KTPlayBackViewController::layoutViews()
{
    KTWatchViewController::layoutViews();
    layoutPlayerView();
    QWidget *content = contentView();

    m_controls = new KTPlayerControls(content);
    KTPlacement::place(m_controls, [](const QSize &c) { return QRect(0, c.height() - 40, c.width(), 40); });
    layoutTitleBar();

    makePlayer(recordingUrl());
    // Without a player the controls stay visible but disabled.
    m_controls->setEnabled(player() != nullptr);
    m_controls->setPlayer(player());
    if (player())
        player()->play();
}
