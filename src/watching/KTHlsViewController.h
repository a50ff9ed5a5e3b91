#pragma once

#include "KTWatchViewController.h"

#include <QElapsedTimer>
#include <QPointer>
#include <functional>

#include "shell/views/KTFitImageView.h"

#include <QNetworkReply>

// Watching a running lesson that is not interactive as an HLS stream. The playlist is the
// lesson's own "hls" address, or the lesson's default playlist when it has none. Every 5 s (the
// first check at once) a plain GET asks whether the playlist answers 200: while it does the
// picture shows and plays, otherwise playback pauses under a black cover with the loading
// picture. The checks run one at a time and never wait on the event loop; checks falling due
// while one is out are merged into it. The screen reports once that the student watches.
class KTHlsViewController : public KTWatchViewController {
    Q_OBJECT
public:
    static constexpr const char *kReportPath = "/learn/api/v1/back/learningLesson/saveLessonObserver";
    static constexpr int kCheckIntervalMs = 5000;
    static constexpr int kCheckTimeoutMs = 4000;

    static KTBaseViewController *makeScreen(const std::shared_ptr<KTLessonModel> &lesson);

    // The playlist checked and played: the lesson's own "hls", else its default playlist.
    QUrl playlistUrl() const;

    QWidget *statusView() const { return m_statusView; }
    KTFitImageView *loadingImageView() const { return m_loadingImageView; }
    // Whether the periodic checks run: from construction until the screen is torn down.
    bool isChecking() const { return m_checking; }
    bool isCheckPending() const { return m_checkReply != nullptr; }

    // One check of the playlist; its answer is applied when it comes.
    void refreshStatus();
    void setCheckTimeout(int ms) { m_checkTimeoutMs = ms; }

signals:
    // A check's answer has been applied: the playlist was live or not.
    void statusApplied(bool live);

protected:
    friend class KTBaseViewController;
    KTHlsViewController();
    void layoutViews() override;
    void viewDidLoad() override;
    void viewDidAppear() override;
    void tearDownScreen() override;

private:
    // The next periodic check, one interval from now.
    void scheduleCheck();
    void apply(bool live);
    // The current player cannot go on: it failed, ended, or has stalled for a whole period.
    bool playerIsStuck() const;

    QPointer<QWidget> m_statusView;
    QPointer<KTFitImageView> m_loadingImageView;
    bool m_checking = true;
    QPointer<QNetworkReply> m_checkReply;
    bool m_tickMissed = false;
    int m_checkTimeoutMs = kCheckTimeoutMs;
    QElapsedTimer m_stalledFor;
};
