#pragma once

#include "timetable/KTLessonScreenFactory.h"
#include "timetable/KTMeetingViewControllerDelegate.h"
#include "timetable/models/KTLessonModel.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class KTBaseViewController;
class QTimer;

// What the timetable's lesson cards and header open. Every screen is made by the screen
// factory and pushed onto the stack of the timetable screen given at construction; REST
// requests carry that screen as their context object.
//
// A lesson that is not interactive is watched: a plain GET probes its HLS playlist (only the
// status counts) and the audience or the HLS screen follows. The probe has a time-out of its
// own. While it is pending every card button and header entry does nothing, so its answer
// always finds the timetable on top and opens its screen; should another screen have come
// over the timetable meanwhile, nothing is pushed over that screen, and once the student has
// closed the window nothing opens at all. The timetable shows the pending probe on the pressed
// card (probeStarted, probeFinished).
//
// One screen per press: nothing is opened unless the timetable is the top screen, so a
// second click of a double click, or a click while a slide runs, opens nothing more. The
// homework button likewise waits for its detail request; a reply that arrives once the
// timetable is no longer on top opens nothing.
class KTLessonRouter : public QObject {
    Q_OBJECT
public:
    // A lesson not yet started may be entered from this many seconds before its begin.
    static constexpr qint64 kEnterWindowSecs = 900;
    static constexpr int kDefaultProbeTimeoutMs = 10000;

    enum class LessonAction { Nothing, LiveClass, Watch, PlayBack };
    // What the lesson button of `lesson` does at the moment `now`.
    static LessonAction lessonAction(const KTLessonModel &lesson, const QDateTime &now);
    // The default playlist of a lesson on the HLS streaming server:
    // base address + "/Brightcap/<id>_540P/playlist.m3u8".
    static QUrl defaultPlaylistUrl(qint64 lessonId);

    KTLessonRouter(KTBaseViewController *screen, KTMeetingViewControllerDelegate *meetingDelegate);
    ~KTLessonRouter() override;

    // Replaces the factory (tests, and later screens that need more than the default).
    void setScreenFactory(std::unique_ptr<KTLessonScreenFactory> factory);
    KTLessonScreenFactory &screenFactory() { return *m_factory; }

    // A card's button: 0 lesson, 1 homework, 2 preview; any other tag does nothing.
    void sectionBtnType(long tag, const std::shared_ptr<KTLessonModel> &model);
    void lessonButton(const std::shared_ptr<KTLessonModel> &lesson);
    void homeworkButton(const std::shared_ptr<KTLessonModel> &lesson);
    void previewButton(const std::shared_ptr<KTLessonModel> &lesson);
    // Fills the attended-lesson record and opens the live class.
    void displayMeetingView(const std::shared_ptr<KTLessonModel> &lesson);
    // Probes and opens the audience or the HLS screen.
    void displayAudienceView(const std::shared_ptr<KTLessonModel> &lesson);

    // The header.
    void e__toPersonal();
    void e__toDetect();
    void displayOpition();

    bool isProbePending() const { return m_probeReply || m_probeWithoutRequest; }
    // The lesson whose stream the pending probe asks about (0 with none).
    qint64 probedLessonId() const { return isProbePending() ? m_probeLessonId : 0; }
    bool isHomeworkPending() const { return m_homeworkPending; }
    int probeTimeout() const { return m_probeTimeoutMs; }
    void setProbeTimeout(int ms) { m_probeTimeoutMs = ms; }

    // The present moment; tests set their own clock.
    QDateTime now() const;
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

signals:
    // A lesson's stream is being asked whether it is live: the lesson is being opened.
    void probeStarted(qint64 lessonId);
    // A probe has answered (status 0: no response, a failure or the time-out).
    void probeFinished(const QUrl &url, int status);

private:
    void probe(qint64 lessonId, const QUrl &url, std::function<void(int status)> answered);
    void finishProbe(int status);
    // Lets go of the probe's reply without waiting for the rest of its body.
    void releaseProbeReply(int status);
    // Fetches the homework's detail and opens it; fetches again when an answer of it was stored
    // meanwhile, so a homework reopened as its last answer lands shows that answer.
    void fetchHomework(const std::shared_ptr<KTLessonModel> &lesson, qint64 workId);
    void push(KTBaseViewController *controller);
    bool isScreenOnTop() const;
    // A card button or header entry may act now.
    bool acceptsPress() const;

    QPointer<KTBaseViewController> m_screen;
    KTWeakDelegate<KTMeetingViewControllerDelegate> m_meetingDelegate;
    std::unique_ptr<KTLessonScreenFactory> m_factory;
    QPointer<QNetworkReply> m_probeReply;
    bool m_probeWithoutRequest = false;
    QUrl m_probeUrl;
    qint64 m_probeLessonId = 0;
    QTimer *m_probeTimer = nullptr;
    std::function<void(int)> m_probeAnswered;
    int m_probeTimeoutMs = kDefaultProbeTimeoutMs;
    std::function<QDateTime()> m_clock;
    bool m_homeworkPending = false;
    qint64 m_homeworkWorkId = 0;
    bool m_homeworkStoredMeanwhile = false;
};
