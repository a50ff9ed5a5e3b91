#pragma once

#include "KTWatchViewController.h"

#include "shell/views/KTPlayerControls.h"

// The recording of a finished lesson: the last entry of its "videoList", played from the moment
// the screen is built, with play/pause and a position bar under the picture. Recordings live on
// web servers; an entry without an http(s) address plays nothing.
class KTPlayBackViewController : public KTWatchViewController {
    Q_OBJECT
public:
    static KTBaseViewController *makeScreen(const std::shared_ptr<KTLessonModel> &lesson);

    // The address of the recording played (empty when there is none).
    QUrl recordingUrl() const;

    KTPlayerControls *playerControls() const { return m_controls; }

protected:
    friend class KTBaseViewController;
    KTPlayBackViewController() = default;
    void layoutViews() override;

private:
    QPointer<KTPlayerControls> m_controls;
};
