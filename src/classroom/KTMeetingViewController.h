#pragma once

#include "classroom/KTFeedBackViewControllerDelegate.h"
#include "classroom/KTSocketHandlerDelegate.h"
#include "classroom/KTSpeakerVideoViewDelegate.h"
#include "classroom/KTVideoArrangement.h"
#include "classroom/views/KTParticipantVideoView.h"
#include "classroom/views/KTSpeakerVideoView.h"
#include "classroom/views/KTUpPlatformVideoView.h"
#include "classroom/views/KTVideoView.h"
#include "shell/views/KTFitImageView.h"
#include "classroom/models/KTAnswerModel.h"
#include "classroom/models/KTCupRecordModel.h"
#include "classroom/models/KTUserListModel.h"
#include "platform/KTCaptureAccess.h"
#include "platform/KTNotificationCenter.h"
#include "platform/KTWeakDelegate.h"
#include "shell/KTBaseViewController.h"
#include "shell/KTButton.h"
#include "shell/KTVideoModel.h"
#include "shell/XYLinkUtilDelegate.h"
#include "shell/views/KTRoundedButton.h"
#include "timetable/KTMeetingViewControllerDelegate.h"
#include "timetable/models/KTLessonModel.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QMessageBox>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class KTAnswerView;
class KTColorEdgeTextField;
class KTCountDownClock;
class KTFitImageView;
class KTFeedBackViewController;
class KTHTMLView;
class KTParticipantVideoView;
class KTSpeakerVideoView;
class KTUpPlatformVideoView;
class KTVideoView;
class QKeyEvent;
class QLabel;
class QMediaPlayer;
class KTFitImageView;
class QVariantAnimation;
class QTimer;

// One student on stage, or being called on stage: known by player id (from a "PLATFORM" event)
// or, from a restored room state, by account id.
struct KTUpPlatformEntry {
    bool isPlayerId = true;
    qint64 playerId = 0;
    bool operator==(const KTUpPlatformEntry &other) const = default;
};

// The screen of one interactive lesson: joins the lesson's video call and the signalling
// connection, acts on the teacher's class events and on the student's controls, restores a
// class that was already running, and reports attendance when the student leaves.
//
// The screen's code is split by concern: life and leaving (KTMeetingViewController.cpp), the
// view tree (…Layout.cpp), class events (…Events.cpp), the student's controls (…Controls.cpp),
// the room-state restore (…Restore.cpp), and the video arrangement, stage, cups, countdown,
// quiz and web page in files of their own.
class KTMeetingViewController : public KTBaseViewController,
                                public XYLinkUtilDelegate,
                                public KTSocketHandlerDelegate,
                                public KTFeedBackViewControllerDelegate,
                                public KTSpeakerVideoViewDelegate {
    Q_OBJECT
public:
    // Paths of the live class's REST requests.
    static constexpr const char *kAttendancePath = "/learn/api/v1/back/studentStudy/saveStudentLesson";
    static constexpr const char *kRoomStatePath = "/learn/api/v1/back/courseRoomInfo/select/";
    static constexpr const char *kRoomStatusPath = "/learn/api/v1/back/courseRoomInfo/updateStatus";
    static constexpr const char *kStageResetPath = "/lesson/api/v1/conferenceControls/stepStage/";
    static constexpr const char *kCupListPath = "/learn/api/v1/back/getCupRecord/selectList";
    // How long a badge stays after a hand or feedback operation.
    static constexpr int kResponseViewMs = 3000;

    // The class screen for a lesson, as the timetable opens it.
    static KTBaseViewController *makeScreen(const std::shared_ptr<KTLessonModel> &lesson,
                                            KTMeetingViewControllerDelegate *delegate);
    // Makes the timetable's lesson button open this screen for a running interactive lesson.
    static void registerWithTimetable();

    ~KTMeetingViewController() override;

    // ---- Life (KTMeetingViewController.cpp) ----
    std::shared_ptr<KTLessonModel> lessonModel() const { return m_lessonModel; }
    void setLessonModel(const std::shared_ptr<KTLessonModel> &lesson) { m_lessonModel = lesson; }
    KTMeetingViewControllerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KTMeetingViewControllerDelegate *delegate) { m_delegate = delegate; }
    bool bOver() const { return m_bOver; }

    void initializedSocketSignal();
    // The join message of the signed-in user for the attended lesson.
    static QJsonObject joinMessage();
    // Leaves the class: once per screen, whoever asks.
    void e__back(QObject *sender = nullptr);
    // True from the first leaving on (Back, or the screen torn down any other way).
    bool isLeaving() const { return m_leaving; }
    bool holdsLiveMedia() const override { return true; }

    // The clock of the attendance report and of the restore (tests set it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    QDateTime now() const;

    // XYLinkUtilDelegate
    void detectionFinished() override;
    void courseOver() override;

    // ---- Camera and microphone access (KTMeetingViewController.cpp) ----
    // The alert's text key for the two statuses; empty when no alert is due.
    static QString captureAlertKey(KTCaptureAccess::Status camera, KTCaptureAccess::Status microphone);
    void checkCaptureAccess();
    // The access alert while it is shown.
    QMessageBox *captureAlert() const { return m_captureAlert; }

    // ---- Class events (KTMeetingViewControllerEvents.cpp) ----
    // KTSocketHandlerDelegate
    void signalSocketRecivedData(const QJsonObject &message) override;
    void signalSocketConnectionLost() override;
    void signalSocketReconnected() override;
    void showHandUpState(const QJsonObject &message);
    QList<std::shared_ptr<KTUserListModel>> userListArray() const { return m_userListArray; }
    QList<KTUpPlatformEntry> upPlatformUserArray() const { return m_upPlatformUserArray; }
    void setUpPlatformUserArray(const QList<KTUpPlatformEntry> &list) { m_upPlatformUserArray = list; }

    // ---- Controls (KTMeetingViewControllerControls.cpp) ----
    bool isHandUp() const { return m_isHandUp; }
    void e__switchHand(QObject *sender = nullptr);
    void e__switchCamera(QObject *sender = nullptr);
    void e__switchMicrophone(QObject *sender = nullptr);
    void e__switchSpeaker(QObject *sender = nullptr);
    void e__fullScreen(QObject *sender = nullptr);
    // Esc leaves full screen; the event always goes on (the return value is false).
    bool keyDown(QKeyEvent *event);
    // XYLinkUtilDelegate
    void microphoneMuted(bool muted) override;
    // KTFeedBackViewControllerDelegate
    void feedBack(KTRoundedButton *button) override;
    // The badge shown for `text` in `color` over the main video (at most one at a time).
    QWidget *showResponseView(const QString &text, const QColor &color);
    void dismissResponseView(QWidget *badge);
    QList<QPointer<QWidget>> arrResponseView() const { return m_arrResponseView; }
    bool isFullScreenMode() const;
    // Leaves full screen as the full-screen button does (nothing to leave outside full screen),
    // then shows the mode on the full-screen button.
    void leaveFullScreen();

    // ---- Room-state restore (KTMeetingViewControllerRestore.cpp) ----
    // On entry the room state is applied whole. After a reconnection the screen already shows
    // what it was told before the connection dropped, and what the student did since: only
    // what differs from that is applied.
    enum class RoomStateUse { Entry, Reconnection };
    void parseCourseRoomInfo(RoomStateUse use = RoomStateUse::Entry);
    void parseCupRecordList();
    // Applies the "data" of a room-state reply.
    void restoreRoomState(const QJsonObject &data, RoomStateUse use = RoomStateUse::Entry);
    void applyCupRecordList(const QJsonValue &data);
    static QDateTime getLocalDateFromUTCDate(const QString &text);
    QList<std::shared_ptr<KTCupRecordModel>> cupRecordArray() const { return m_cupRecordArray; }

    // ---- View tree (KTMeetingViewControllerLayout.cpp) ----
    QWidget *mainContainerView() const { return m_mainContainerView; }
    QWidget *mainVideoContainerView() const { return m_mainVideoContainerView; }
    QWidget *titleContainerView() const { return m_titleContainerView; }
    KTButton *backButton() const { return m_backButton; }
    KTRoundedButton *handButton() const { return m_handButton; }
    KTRoundedButton *feedbackButton() const { return m_feedbackButton; }
    KTRoundedButton *cameraButton() const { return m_cameraButton; }
    KTRoundedButton *microphoneButton() const { return m_microphoneButton; }
    KTRoundedButton *speakerButton() const { return m_speakerButton; }
    KTRoundedButton *fullScreenButton() const { return m_fullScreenButton; }
    // The two arrangements of the video frame and the control bar (normal, and beside a quiz).
    void layoutNormalArrangement();
    void layoutQuizArrangement();

    // ---- Video arrangement (pending) ----
    // XYLinkUtilDelegate
    void rosterChanged(const QList<KTVideoModelPtr> &videoModels) override;
    void videoStreamChanged(const QList<KTVideoModelPtr> &videoModels) override;
    // KTSpeakerVideoViewDelegate
    void clickSpeakVideoView() override;
    void e__scroll(QObject *sender = nullptr);
    KTVideoModelPtr localVideoModel();
    void windowWillStartResize() override;
    void windowDidEndResize() override;
    void frameDidChange(const KTNotification &notification);
    // Gives the own tile, and the stage tile, their records again after a device change.
    void reloadLocalVideoView();
    void reloadUpPlatformVideoView();
    // The record of the stage tile; none while no stage tile is shown.
    KTVideoModelPtr upPlatformVideoModel() const;

    // The entry points below that class events and the restore call are virtual, so that tests
    // can watch what the dispatcher hands on.

    // ---- Student on stage (pending) ----
    virtual void layoutUpPlatform(qint64 playerId);
    void upPlatform(qint64 playerId);
    virtual void downPlatform(qint64 playerId);
    // XYLinkUtilDelegate
    qint64 obtainUpPlatformPlayerId() override;
    QList<qint64> convertUpPlatformArrToPlayerIdArr(const QList<KTUpPlatformEntry> &entries);
    // Whether two on-stage entries name one person: equal, or a player id and an account id
    // that the member list links.
    bool isSamePerson(const KTUpPlatformEntry &a, const KTUpPlatformEntry &b) const;

    // ---- Cups and countdown (pending) ----
    virtual void showCupAnimation(const QJsonObject &message);
    void playCupAudio();
    virtual void showCountDownAnimation(qint64 seconds);
    QString countDownTime(qint32 seconds);
    virtual void cancelCountDownAnimation();
    void playAudioClock();

    // ---- Quiz and web page (pending) ----
    virtual void displayAnswerView(const std::shared_ptr<KTAnswerModel> &model);
    virtual void closeAnswerView();
    void submitStatus(const KTNotification &notification);
    virtual void displayHTMLView(const QString &url);
    virtual void closeHTMLView();
    void closeHTMLView(const KTNotification &notification);

    // ---- Feedback popover (pending) ----
    void e__feedback(QObject *sender = nullptr);

    // ---- Cups, countdown, quiz and web page: own parts (…Cups.cpp, …Quiz.cpp) ----
    // The rest countdown and an open quiz's time limit count apart, each on a clock of its
    // own; the clock view shows the one started last while it runs.
    KTCountDownClock *restClock();
    KTCountDownClock *quizClock();
    KTCountDownClock *shownClock() const;
    QWidget *clockView();
    KTAnswerView *answerView() const;
    KTHTMLView *htmlView() const;
    QMediaPlayer *audioCupPlayer() const;
    QMediaPlayer *audioClockPlayer() const;
    QMediaPlayer *audioAnswerPlayer() const;

protected:
    friend class KTBaseViewController;
    KTMeetingViewController();
    void layoutViews() override;
    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewWillLayout() override;
    // Every way out: the leave task (attendance, signalling, hang-up) is queued.
    void tearDownScreen() override;

private:
    // Life
    void installKeyMonitor();
    void removeObservers();
    // Reports attendance as of `now`, then ends the signalling visit and the call; `release`
    // runs once the call has ended.
    static void runLeaveTask(const QDateTime &now, const std::function<void()> &release);
    // Restore
    void resetOwnStage();
    // The student on stage as the room state names them (Stage.cpp).
    void restoreStage(qint64 userId, RoomStateUse use);
    // Takes whoever is on stage or called there off it (Stage.cpp).
    void clearStage();
    void restoreQuiz(const std::shared_ptr<KTAnswerModel> &model, RoomStateUse use);
    void closeAnsweredQuiz(qint64 questionId, RoomStateUse use);
    void restoreRestCountdown(qint64 seconds, RoomStateUse use);
    void restoreWebPage(const QString &url, RoomStateUse use);
    // Controls
    void showOwnAudioMute(bool muted);
    void updateFullScreenButton();
    void showCaptureAlert(const QString &key, bool cameraPane);

    // ---- State of the screen ----
    std::shared_ptr<KTLessonModel> m_lessonModel;
    KTWeakDelegate<KTMeetingViewControllerDelegate> m_delegate;
    bool m_bOver = false;
    bool m_isHandUp = false;
    bool m_leaving = false;
    bool m_loaded = false;
    bool m_lossToasted = false;
    // After a reconnection the next "PLAYS" replaces the member list.
    bool m_membersStale = false;
    std::function<QDateTime()> m_clock;
    QObject *m_keyMonitor = nullptr;
    QObject *m_frameObserver = nullptr;
    QPointer<QMessageBox> m_captureAlert;
    QPointer<KTFeedBackViewController> m_feedBackVC;
    QList<QPointer<QWidget>> m_arrResponseView;
    QList<std::shared_ptr<KTUserListModel>> m_userListArray;
    QList<std::shared_ptr<KTCupRecordModel>> m_cupRecordArray;
    QList<KTUpPlatformEntry> m_upPlatformUserArray;
    KTVideoModelPtr m_localVideoModel;
    QList<QPointer<KTParticipantVideoView>> m_videoViewArray;
    QPointer<KTAnswerView> m_answerView;
    QPointer<KTHTMLView> m_htmlView;
    QPointer<QTimer> m_clockTimer;
    QPointer<QMediaPlayer> m_audioCupPlayer;
    QPointer<QMediaPlayer> m_audioClockPlayer;
    QPointer<QMediaPlayer> m_audioAnswerPlayer;
    // What a reconnection's room state is compared with: the quiz shown last and the address
    // of the page shown last, open or closed by the student. The teacher's close forgets them.
    qint64 m_quizId = 0;
    QString m_htmlUrl;

    // ---- Views ----
    QPointer<KTButton> m_backButton;
    QPointer<QWidget> m_mainContainerView;
    QPointer<QWidget> m_topContainerView;
    QPointer<QWidget> m_wrapContainerView;
    QPointer<QWidget> m_titleContainerView;
    QPointer<QLabel> m_lessonNameTextField;
    QPointer<QWidget> m_mainVideoContainerView;
    QPointer<KTVideoView> m_mainVideoView;
    QPointer<KTRoundedButton> m_fullScreenButton;
    QPointer<KTSpeakerVideoView> m_speakerVideoView;
    QPointer<QWidget> m_speakerVideoContainerView;
    QPointer<QWidget> m_speakerVideoSpaceView;
    QPointer<QWidget> m_participantContainerView;
    QPointer<QWidget> m_otherParticipantContainerView;
    QPointer<QWidget> m_participantScrollView;
    QPointer<QWidget> m_participantScrollContentView;
    QPointer<KTRoundedButton> m_scrollButton;
    QPointer<KTFitImageView> m_scrollImageView;
    QPointer<KTParticipantVideoView> m_localVideoView;
    QPointer<KTUpPlatformVideoView> m_upPlatformVideoView;
    QPointer<QWidget> m_blankLeftView;
    QPointer<KTRoundedButton> m_handButton;
    QPointer<KTRoundedButton> m_feedbackButton;
    QPointer<KTRoundedButton> m_cameraButton;
    QPointer<KTRoundedButton> m_microphoneButton;
    QPointer<KTRoundedButton> m_speakerButton;
    QPointer<QLabel> m_clockImageView;
    QPointer<QLabel> m_clockTimeCountDownTextField;
    // Where the main video sits when it is not in full screen.
    QPointer<QWidget> m_videoFrameView;
    QPointer<QWidget> m_controlBarView;

    // ---- Cups, countdown, quiz and web page ----
    KTCountDownClock *makeClock(QPointer<KTCountDownClock> &slot);
    void showClock(KTCountDownClock *clock);
    void startClock(KTCountDownClock *clock, qint64 seconds);
    void clockStopped(KTCountDownClock *clock);
    void cancelClock(KTCountDownClock *clock);
    void showCupOverlay(const QString &username);
    void showCupsOnTiles(qint64 playerId, qint64 count);
    void removeAnswerView();
    QPointer<KTCountDownClock> m_restClock;
    QPointer<KTCountDownClock> m_quizClock;
    QPointer<KTCountDownClock> m_shownClock;
    QPointer<KTCountDownClock> m_clockSoundOwner;
    bool m_quizClockWired = false;
    QPointer<QWidget> m_clockView;
    // Cups of players the member list does not know, by player id.
    QHash<qint64, qint64> m_unmatchedCups;
    // ---- Video arrangement and stage (…Layout.cpp, …Video.cpp, …Stage.cpp) ----
public:
    QWidget *participantScrollView() const { return m_participantScrollView; }
    QWidget *participantScrollContentView() const { return m_participantScrollContentView; }
    QWidget *otherParticipantContainerView() const { return m_otherParticipantContainerView; }
    QWidget *speakerVideoContainerView() const { return m_speakerVideoContainerView; }
    KTVideoView *mainVideoView() const { return m_mainVideoView; }
    KTSpeakerVideoView *speakerVideoView() const { return m_speakerVideoView; }
    KTParticipantVideoView *localVideoView() const { return m_localVideoView; }
    KTUpPlatformVideoView *upPlatformVideoView() const { return m_upPlatformVideoView; }
    KTRoundedButton *scrollButton() const { return m_scrollButton; }
    KTFitImageView *scrollImageView() const { return m_scrollImageView; }
    QLabel *lessonNameTextField() const { return m_lessonNameTextField; }
    QList<KTParticipantVideoView *> videoViewArray() const;
    const KTVideoArrangement &arrangement() const { return *m_arrangement; }
    // How far the strip is scrolled, in pixels (a slide moves it by one tile, then back).
    int stripScrollOffset() const { return m_stripScrollOffset; }

private:
    void putUpSpeakerColumn();
    void takeDownSpeakerColumn();
    void removeStripTile(qint64 participantId);
    void insertStripTile(qsizetype index, const KTVideoModelPtr &model);
    void placeStripCells(const QHash<QWidget *, int> &slideFrom = {});
    void applyCups();
    void updateScrollButton();
    void placeStageTile();
    void showOwnVideoOnStage();
    // The rounding of the video frame's outer corners, kept by the main view and the stage tile.
    static constexpr qreal kVideoCornerRadius = 6;
    KTVideoModelPtr makeStageModel(const KTVideoModelPtr &from) const;
    QList<KTVideoArrangement::Member> members() const;

    std::unique_ptr<KTVideoArrangement> m_arrangement = std::make_unique<KTVideoArrangement>();
    // The strip's cells, in the order of the tiles.
    QList<QPointer<QWidget>> m_stripCells;
    QPointer<QVariantAnimation> m_cellSlide;
    QPointer<QVariantAnimation> m_stripSlide;
    int m_stripScrollOffset = 0;
};
