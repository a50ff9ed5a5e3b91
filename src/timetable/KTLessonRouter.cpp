#include "KTLessonRouter.h"

#include "platform/KTDispatch.h"
#include "platform/KTNetworkGateway.h"
#include "platform/KTNotificationCenter.h"
#include "platform/KTSettings.h"
#include "shell/KTBaseNavigationController.h"
#include "shell/KTBundle.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTToast.h"
#include "shell/KTUserModel.h"
#include "timetable/models/KTCurrentLessonModel.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QTimer>

namespace {

const QString kInClass = QStringLiteral("in_class");
const QString kOverClass = QStringLiteral("over_class");
const QString kHomeworkDetailPath = QStringLiteral("/learn/api/v1/back/work/clientDetail");

} // namespace

KTLessonRouter::LessonAction KTLessonRouter::lessonAction(const KTLessonModel &lesson, const QDateTime &now)
{
    const QString status = lesson.status();
    if (status != kInClass) {
        if (status == kOverClass)
            return lesson.videoList().isEmpty() ? LessonAction::Nothing : LessonAction::PlayBack;
        // A lesson without a begin time can never be said to begin soon.
        if (!lesson.beginTime().isValid() || now.addSecs(kEnterWindowSecs) < lesson.beginTime())
            return LessonAction::Nothing;
    }
    return lesson.isInteractive() ? LessonAction::LiveClass : LessonAction::Watch;
}

QUrl KTLessonRouter::defaultPlaylistUrl(qint64 lessonId)
{
    QString base = KTSettings::sharedInstance().hlsBaseUrl.toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QStringLiteral("/Brightcap/%1_540P/playlist.m3u8").arg(lessonId));
}

KTLessonRouter::KTLessonRouter(KTBaseViewController *screen, KTMeetingViewControllerDelegate *meetingDelegate)
    : QObject(screen), m_screen(screen), m_meetingDelegate(meetingDelegate),
      m_factory(std::make_unique<KTLessonScreenFactory>())
{
    KTNotificationCenter::defaultCenter().addObserver(
        this, HomeworkAnswerStoredNotification, [this](const KTNotification &note) {
            if (m_homeworkPending && note.userInfo.value(QStringLiteral("workId")).toLongLong() == m_homeworkWorkId)
                m_homeworkStoredMeanwhile = true;
        });
}

KTLessonRouter::~KTLessonRouter()
{
    releaseProbeReply(0);
}

void KTLessonRouter::setScreenFactory(std::unique_ptr<KTLessonScreenFactory> factory)
{
    m_factory = factory ? std::move(factory) : std::make_unique<KTLessonScreenFactory>();
}

QDateTime KTLessonRouter::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void KTLessonRouter::sectionBtnType(long tag, const std::shared_ptr<KTLessonModel> &model)
{
    if (!model)
        return;
    switch (tag) {
    case 0:
        lessonButton(model);
        break;
    case 1:
        homeworkButton(model);
        break;
    case 2:
        previewButton(model);
        break;
    default:
        break;
    }
}

void KTLessonRouter::lessonButton(const std::shared_ptr<KTLessonModel> &lesson)
{
    if (!lesson || !acceptsPress())
        return;
    switch (lessonAction(*lesson, now())) {
    case LessonAction::LiveClass:
        displayMeetingView(lesson);
        break;
    case LessonAction::Watch:
        displayAudienceView(lesson);
        break;
    case LessonAction::PlayBack:
        push(m_factory->makePlayBackScreen(lesson));
        break;
    case LessonAction::Nothing:
        break;
    }
}

void KTLessonRouter::displayMeetingView(const std::shared_ptr<KTLessonModel> &lesson)
{
    KTBaseViewController *meeting = m_factory->makeMeetingScreen(lesson, m_meetingDelegate.get());
    if (!meeting)
        return;
    KTCurrentLessonModel &current = KTCurrentLessonModel::sharedInstance();
    current.setSdudentId(KTUserModel::sharedInstance().id());
    current.setLessonId(lesson->id());
    current.setBeginTime(lesson->beginTime());
    current.setEndTime(lesson->endTime());
    current.setIntoClassTime(now());
    push(meeting);
}

void KTLessonRouter::displayAudienceView(const std::shared_ptr<KTLessonModel> &lesson)
{
    if (!lesson || !acceptsPress())
        return;
    // A null address is none; an empty one is an address of its own all the same.
    if (!lesson->hls().isNull()) {
        probe(lesson->id(), QUrl(lesson->hls()), [this, lesson](int) { push(m_factory->makeHlsScreen(lesson)); });
        return;
    }
    probe(lesson->id(), defaultPlaylistUrl(lesson->id()), [this, lesson](int status) {
        push(status == 200 ? m_factory->makeAudienceScreen(lesson) : m_factory->makeHlsScreen(lesson));
    });
}

void KTLessonRouter::probe(qint64 lessonId, const QUrl &url, std::function<void(int status)> answered)
{
    m_probeUrl = url;
    m_probeLessonId = lessonId;
    m_probeAnswered = std::move(answered);
    if (!m_probeTimer) {
        m_probeTimer = new QTimer(this);
        m_probeTimer->setSingleShot(true);
        connect(m_probeTimer, &QTimer::timeout, this, [this] { finishProbe(0); });
    }
    m_probeTimer->start(m_probeTimeoutMs);

    // Playlists live on web servers: any other kind of address (a local file, a resource) is
    // not asked for and counts as not live.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        m_probeWithoutRequest = true;
        emit probeStarted(lessonId);
        KTDispatch::async(this, [this] { finishProbe(0); });
        return;
    }
    // The probe timer bounds the whole exchange; the request's own time-out is never shorter.
    QNetworkRequest request(url);
    request.setTransferTimeout(qMax(m_probeTimeoutMs, KTNetworkGateway::defaultTimeoutMs));
    QNetworkReply *reply = KTNetworkGateway::sharedInstance().get(request);
    m_probeReply = reply;
    // Only the status counts: it is known once the headers are in, so a long body is not read.
    auto decide = [this, reply] {
        if (reply != m_probeReply)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (reply->isFinished() || (status.isValid() && (status.toInt() < 300 || status.toInt() >= 400)))
            finishProbe(reply->error() == QNetworkReply::NoError || status.isValid() ? status.toInt() : 0);
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, decide);
    connect(reply, &QNetworkReply::finished, this, decide);
    emit probeStarted(lessonId);
}

void KTLessonRouter::releaseProbeReply(int status)
{
    QNetworkReply *reply = m_probeReply;
    if (!reply)
        return;
    m_probeReply = nullptr;
    reply->disconnect(this);
    const bool errorStatus = status >= 400;
    if (reply->isFinished()) {
        reply->deleteLater();
    } else if (!errorStatus && reply->error() == QNetworkReply::NoError) {
        // The rest of a body that may be long (or never come) is of no use.
        reply->abort();
        reply->deleteLater();
    } else {
        // An error status: the reply ends by itself once its short body is in, and aborting
        // it now would race the network layer's own error report.
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }
}

void KTLessonRouter::finishProbe(int status)
{
    if (!isProbePending())
        return;
    m_probeWithoutRequest = false;
    if (m_probeTimer)
        m_probeTimer->stop();
    releaseProbeReply(status);
    auto answered = std::move(m_probeAnswered);
    m_probeAnswered = nullptr;
    const QUrl url = m_probeUrl;
    emit probeFinished(url, status);
    // A screen the student opened meanwhile stays on top. With the window closed meanwhile
    // (the timetable no longer shown) the stream would play unseen: nothing opens.
    if (answered && isScreenOnTop() && m_screen->isAppeared())
        answered(status);
}

void KTLessonRouter::homeworkButton(const std::shared_ptr<KTLessonModel> &lesson)
{
    if (!lesson || !lesson->homeworkModel() || !KTNetAPIClientManager::sharedInstance().defaultClient()
        || m_homeworkPending || !acceptsPress())
        return;
    m_homeworkPending = true;
    fetchHomework(lesson, lesson->homeworkModel()->workId());
}

void KTLessonRouter::fetchHomework(const std::shared_ptr<KTLessonModel> &lesson, qint64 workId)
{
    KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient();
    if (!client) {
        m_homeworkPending = false;
        return;
    }
    const QVariantMap params{
        {QStringLiteral("userId"), QString::number(KTUserModel::sharedInstance().id())},
        {QStringLiteral("workId"), QString::number(workId)},
    };
    m_homeworkWorkId = workId;
    m_homeworkStoredMeanwhile = false;
    client->GET(
        kHomeworkDetailPath, params,
        [this, lesson, workId](const QJsonValue &data) {
            // The answers still on their way show on the screen; one that landed while this
            // reply was on its way may be missing from it.
            if (m_homeworkStoredMeanwhile) {
                fetchHomework(lesson, workId);
                return;
            }
            m_homeworkPending = false;
            auto homework = KTJsonModel::sharedFromJson<KTHomeworkModel>(data);
            if (!homework)
                return;
            lesson->setHomeworkModel(homework);
            // An empty list still opens the homework; a missing one does not.
            if (data.toObject().value(QStringLiteral("qmsQuestionList")).isArray())
                push(m_factory->makeHomeworkScreen(homework));
        },
        [this](int, const QString &, const KTError &error) {
            m_homeworkPending = false;
            if (error.code == KTError::NotConnectedToInternet)
                KTToast::show(KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")));
        },
        nullptr, m_screen);
}

void KTLessonRouter::previewButton(const std::shared_ptr<KTLessonModel> &lesson)
{
    if (!lesson || !lesson->previewModel() || !acceptsPress())
        return;
    push(m_factory->makeMaterialScreen(lesson->previewModel()));
}

void KTLessonRouter::e__toPersonal()
{
    if (acceptsPress())
        push(m_factory->makePersonalScreen());
}

void KTLessonRouter::e__toDetect()
{
    if (acceptsPress())
        push(m_factory->makeDeviceTestScreen());
}

void KTLessonRouter::displayOpition()
{
    if (acceptsPress())
        push(m_factory->makeFeedbackScreen());
}

bool KTLessonRouter::acceptsPress() const
{
    // While a probe runs its answer decides what opens next; it ends at the latest with the
    // probe's time-out.
    return !isProbePending() && isScreenOnTop();
}

bool KTLessonRouter::isScreenOnTop() const
{
    KTBaseNavigationController *nav = m_screen ? m_screen->navigationController() : nullptr;
    return nav && nav->topViewController() == m_screen;
}

void KTLessonRouter::push(KTBaseViewController *controller)
{
    if (!controller)
        return;
    KTBaseNavigationController *nav = m_screen ? m_screen->navigationController() : nullptr;
    // Only from the top: a press that arrives while another screen is on its way in, or a
    // reply for a screen the student has left, opens nothing.
    if (!nav || !isScreenOnTop()) {
        delete controller;
        return;
    }
    nav->pushViewController(controller);
}
