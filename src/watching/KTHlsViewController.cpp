/*
 * Drives the live HLS screen. The constructor starts a self-renewing 5 s beat and queues one
 * immediate check. layoutViews stacks the player view, a black status cover with the loading
 * image, and the title bar, then makes and starts the player. Each check is a GET on the playlist,
 * decided as soon as its status code is known. apply then uncovers and plays, replacing the player
 * if it is stuck, or pauses and covers. tearDownScreen clears m_checking and aborts any pending
 * reply, which stops the beat and makes any late answer a no-op.
 */
#include "KTHlsViewController.h"

#include "KTWatchAddress.h"
#include "platform/KTDispatch.h"
#include "platform/KTNetworkGateway.h"
#include "platform/KTPlacement.h"
#include "platform/KTReachability.h"
#include "shell/KTBundle.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTToast.h"
#include "shell/KTUserModel.h"
#include "shell/views/KTFitImageView.h"
#include "timetable/KTLessonRouter.h"

#include <QNetworkReply>
#include <QTimer>

KTBaseViewController *KTHlsViewController::makeScreen(const std::shared_ptr<KTLessonModel> &lesson)
{
    auto *screen = KTBaseViewController::create<KTHlsViewController>();
    screen->setLessonModel(lesson);
    return screen;
}

KTHlsViewController::KTHlsViewController()
{
    scheduleCheck();
    // A picture stalled for a whole period means the player is stuck.
    connect(this, &KTWatchViewController::playerReplaced, this, [this] {
        // Every new player resets the stall clock and gets its own status hook. The clock starts
        // at the first StalledMedia and is cleared by any other status.
        m_stalledFor.invalidate();
        connect(player(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status != QMediaPlayer::StalledMedia)
                m_stalledFor.invalidate();
            else if (!m_stalledFor.isValid())
                m_stalledFor.start();
        });
    });
    // The first check falls at once; before the opener has set the lesson it does nothing.
    QTimer::singleShot(0, this, &KTHlsViewController::refreshStatus);
}

void KTHlsViewController::scheduleCheck()
{
    // The beat schedules the next one before it checks, so the chain continues without a timer
    // member. Once m_checking is false it schedules nothing more and the chain ends.
    auto beat = [this] {
        if (!m_checking)
            return;
        scheduleCheck();
        refreshStatus();
    };
    KTDispatch::afterOnClock(kCheckIntervalMs, this, std::move(beat));
}

QUrl KTHlsViewController::playlistUrl() const
{
    const auto lesson = lessonModel();
    if (!lesson)
        return {};
    if (!lesson->hls().isEmpty())
        return KTWatchAddress::fromServerText(lesson->hls());
    // With no lesson the address is empty, and refreshStatus does nothing.
    return KTWatchAddress::fromServerText(KTLessonRouter::defaultPlaylistUrl(lesson->id()).toString());
}

void KTHlsViewController::layoutViews()
{
    KTWatchViewController::layoutViews();
    layoutPlayerView();
    QWidget *content = contentView();

    // Made after the player view and before the title bar, so the cover hides the picture but not
    // the back button.
    m_statusView = new QWidget(content);
    m_statusView->setObjectName(QStringLiteral("statusView"));
    m_statusView->setAutoFillBackground(true);
    QPalette pal = m_statusView->palette();
    pal.setColor(QPalette::Window, Qt::black);
    m_statusView->setPalette(pal);
    KTPlacement::place(m_statusView, KTPlacement::fill());
    m_loadingImageView = new KTFitImageView(QStringLiteral("image_video_loading_placeholder"), m_statusView);
    m_loadingImageView->setObjectName(QStringLiteral("loadingImageView"));
    KTPlacement::place(m_loadingImageView, [](const QSize &c) {
        // Example: content 600 high gives an image 180 high and 1382 wide, centred.
        const int h = qRound(0.3 * c.height());
        return KTPlacement::centredRect(c, QSize(qRound(2.3028572 * c.height()), h));
    });
    layoutTitleBar();

    // The player starts under the cover; the first live answer uncovers it.
    makePlayer(playlistUrl());
    // There is no player when the playlist address was rejected.
    if (player())
        player()->play();
}

void KTHlsViewController::viewDidLoad()
{
    KTWatchViewController::viewDidLoad();
    const auto lesson = lessonModel();
    KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient();
    if (!client || !lesson)
        return;
    // The report's answer and any failure are ignored.
    client->POST(QString::fromLatin1(kReportPath),
                 {{QStringLiteral("lessonId"), lesson->id()}, {QStringLiteral("studentId"), KTUserModel::sharedInstance().id()}},
                 [](const QJsonValue &) {}, [](int, const QString &, const KTError &) {}, [] {}, this);
}

void KTHlsViewController::viewDidAppear()
{
    KTWatchViewController::viewDidAppear();
    if (!KTReachability::sharedInstance().isReachable())
        KTToast::show(KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")));
}

void KTHlsViewController::tearDownScreen()
{
    m_checking = false;
    // Aborting makes the reply finish. decide then runs, and apply returns at once because
    // m_checking is already false.
    if (m_checkReply)
        m_checkReply->abort();
    KTWatchViewController::tearDownScreen();
}

void KTHlsViewController::refreshStatus()
{
    const QUrl url = playlistUrl();
    if (url.isEmpty() || !m_checking)
        return;
    // Only one check is out at a time. A tick that comes meanwhile is remembered and run right
    // after the answer.
    if (m_checkReply) {
        m_tickMissed = true;
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(m_checkTimeoutMs);
    QNetworkReply *reply = KTNetworkGateway::sharedInstance().get(request);
    KTNetworkGateway::abortWith(reply, this);
    m_checkReply = reply;
    // Only the status counts: it is known once the headers are in.
    auto decide = [this, reply] {
        // This drops a reply that is no longer current, including a second call (metaDataChanged,
        // then finished) for a reply already decided.
        if (reply != m_checkReply)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // If headers have come without a status yet, the code waits for more.
        if (!reply->isFinished() && !status.isValid())
            return;
        m_checkReply = nullptr;
        // Disconnecting before the abort keeps the abort's finished signal from running decide
        // again.
        reply->disconnect(this);
        // A network error, a timeout or any status other than 200 (say 404) counts as not live and
        // shows the cover.
        const bool live = status.isValid() && status.toInt() == 200;
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
        apply(live);
        // At most one catch-up check runs, however many ticks were missed.
        if (m_tickMissed) {
            m_tickMissed = false;
            refreshStatus();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, decide);
    connect(reply, &QNetworkReply::finished, this, decide);
}

bool KTHlsViewController::playerIsStuck() const
{
    QMediaPlayer *p = player();
    if (!p || hasPlayerFailed())
        return true;
    switch (p->mediaStatus()) {
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::InvalidMedia:
    case QMediaPlayer::EndOfMedia:
        return true;
    case QMediaPlayer::StalledMedia:
        // A stall counts as stuck only after lasting a whole interval (5000 ms). A shorter
        // buffering pause keeps the player.
        return m_stalledFor.isValid() && m_stalledFor.elapsed() >= kCheckIntervalMs;
    default:
        return false;
    }
}

void KTHlsViewController::apply(bool live)
{
    // An answer that comes as the screen is torn down plays nothing more.
    if (!m_statusView || !m_checking)
        return;
    if (live) {
        m_statusView->hide();
        // A stream still waiting for its first picture keeps its player: only a player that
        // cannot go on is replaced.
        if (playerIsStuck()) {
            makePlayer(playlistUrl());
        }
        if (QMediaPlayer *p = player())
            p->play();
    } else {
        if (QMediaPlayer *p = player())
            p->pause();
        m_statusView->show();
    }
    // Emitted for every applied answer, live or not.
    emit statusApplied(live);
}
