#pragma once

#include "KTPreviewViewerController.h"
#include "shell/views/KTPlayerControls.h"
#include "shell/views/KTVideoSurface.h"
#include "platform/KTWeakDelegate.h"

#include <QMediaPlayer>
#include <QUrl>

class QAudioOutput;

class KTPreviewVideoViewControllerDelegate : public KTDelegate {
public:
    virtual void refreshLoad() = 0;
};

// Plays one audio or video file over the whole screen, with play/pause and a position bar
// under the picture. `url` is text: "file://" and a path for a local file, else a web
// address. Set it (and `lessonName`, `delegate`) before the push; playback starts when the
// screen is first shown and ends when it goes away. Media that cannot be played shows that
// it failed.
class KTPreviewVideoViewController : public KTPreviewViewerController {
    Q_OBJECT
public:
    QString url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }
    QString lessonName() const { return m_lessonName; }
    void setLessonName(const QString &name) { m_lessonName = name; }
    void setDelegate(KTPreviewVideoViewControllerDelegate *delegate) { m_delegate = delegate; }

    QMediaPlayer *player() const { return m_player; }
    KTVideoSurface *playerView() const { return m_playerView; }
    // Shown over the player when the media could not be played.
    QLabel *failureLabel() const { return m_failureLabel; }
    bool hasFailed() const { return m_failed; }

signals:
    void playbackFailed();

protected:
    friend class KTBaseViewController;
    KTPreviewVideoViewController() = default;
    ~KTPreviewVideoViewController() override;
    void layoutViews() override;
    void tellDelegateAfterBack() override;
    // The player falls silent at once, while the screen slides out or its window goes.
    void tearDownScreen() override;
    bool holdsLiveMedia() const override { return true; }

private:
    void fail();

    QString m_url;
    QString m_lessonName;
    KTWeakDelegate<KTPreviewVideoViewControllerDelegate> m_delegate;
    QPointer<QMediaPlayer> m_player;
    QPointer<QAudioOutput> m_audio;
    QPointer<KTVideoSurface> m_playerView;
    QPointer<KTPlayerControls> m_controls;
    QPointer<QLabel> m_failureLabel;
    bool m_failed = false;
};
