#pragma once

#include "shell/KTBaseViewController.h"
#include "shell/views/KTVideoSurface.h"
#include "timetable/models/KTLessonModel.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <memory>

#include "shell/KTButton.h"

#include <QAudioOutput>
#include <QLabel>

// What the HLS screen and the recording playback share: a player view filling the screen that
// keeps the picture's proportions, a title bar over it with the back button and the lesson's
// name, and the player itself, which falls silent as the screen is torn down (Back, its window
// replaced, the client quitting) and ends with it.
class KTWatchViewController : public KTBaseViewController {
    Q_OBJECT
public:
    ~KTWatchViewController() override;

    std::shared_ptr<KTLessonModel> lessonModel() const { return m_lessonModel; }
    virtual void setLessonModel(const std::shared_ptr<KTLessonModel> &lesson) { m_lessonModel = lesson; }

    KTVideoSurface *playerView() const { return m_playerView; }
    QMediaPlayer *player() const { return m_player; }
    KTButton *backButton() const { return m_backButton; }
    QLabel *lessonNameTextField() const { return m_lessonNameTextField; }
    QWidget *titleBar() const { return m_titleBar; }
    // Whether the current player has shown a picture.
    bool isReadyForDisplay() const { return m_readyForDisplay; }
    // Whether the current player reported an error or media it cannot play.
    bool hasPlayerFailed() const { return m_playerFailed; }
    // Players made so far.
    int playersMade() const { return m_playersMade; }

    // Pops the screen; pressed again while it slides out, nothing more.
    void e__back();

signals:
    void playerReplaced();

protected:
    KTWatchViewController() = default;

    // The player view, then (above it) whatever the subclass adds, then the title bar.
    void layoutPlayerView();
    void layoutTitleBar();
    // Replaces the player by a new one for `source` (none for an empty address).
    void makePlayer(const QUrl &source);
    void tearDownScreen() override;
    bool holdsLiveMedia() const override { return true; }

private:
    void dropPlayer();

    std::shared_ptr<KTLessonModel> m_lessonModel;
    QPointer<KTVideoSurface> m_playerView;
    QPointer<QMediaPlayer> m_player;
    QPointer<QAudioOutput> m_audio;
    QPointer<QWidget> m_titleBar;
    QPointer<KTButton> m_backButton;
    QPointer<QLabel> m_lessonNameTextField;
    bool m_readyForDisplay = false;
    bool m_playerFailed = false;
    bool m_leaving = false;
    int m_playersMade = 0;
};
