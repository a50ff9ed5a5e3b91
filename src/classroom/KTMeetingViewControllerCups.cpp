// Cups and the countdown clocks of the class screen.
#include "KTMeetingViewController.h"

#include "KTCountDownClock.h"
#include "KTCupLedger.h"
#include "KTSignalValue.h"
#include "KTSoundCue.h"
#include "classroom/views/KTColorEdgeTextField.h"
#include "platform/KTDispatch.h"
#include "platform/KTImageLoader.h"
#include "platform/KTJsonValue.h"
#include "platform/KTPlacement.h"
#include "shell/KTBundle.h"
#include "shell/KTImage.h"
#include "shell/KTUserModel.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTRoundImageView.h"
#include "shell/views/KTViewStyle.h"

#include <QLabel>
#include <QMediaPlayer>
#include <cmath>

// The strip tiles come with the video arrangement; a build without them counts cups on the own
// tile only.
#if __has_include("classroom/views/KTParticipantVideoView.h")
#include "classroom/views/KTParticipantVideoView.h"
#endif

namespace {

constexpr int kOverlayMs = 3000;

} // namespace

void KTMeetingViewController::showCupAnimation(const QJsonObject &message)
{
    const QJsonObject data = message.value(QLatin1String("data")).toObject();
    const qint64 playerId = KTSignalValue::toInt64(data.value(QLatin1String("playerid")));
    const qint64 count = KTSignalValue::toInt64(data.value(QLatin1String("count")));
    const QString username = KTJsonValue::toText(data.value(QLatin1String("username")));
    KTUserModel &user = KTUserModel::sharedInstance();

    const KTCupLedger::Award award = KTCupLedger::award(m_cupRecordArray, m_unmatchedCups, m_userListArray,
                                                        user.playerId(), user.id(), playerId, count);

    showCupsOnTiles(playerId, award.tileCount);

    if (award.known && award.userId == user.id()) {
        showCupOverlay(username);
        playCupAudio();
    }
}

void KTMeetingViewController::showCupsOnTiles(qint64 playerId, qint64 count)
{
    const KTVideoModelPtr own = localVideoModel();
    if (own->layoutInfo() && own->layoutInfo()->remoteID == playerId) {
        own->setCupNum(count);
        reloadLocalVideoView();
    }
#if __has_include("classroom/views/KTParticipantVideoView.h")
    for (const QPointer<KTParticipantVideoView> &tile : std::as_const(m_videoViewArray)) {
        if (!tile)
            continue;
        const KTVideoModelPtr record = tile->model();
        if (record && record->layoutInfo() && record->layoutInfo()->remoteID == playerId) {
            record->setCupNum(count);
            tile->setModel(record);
        }
    }
#endif
}

void KTMeetingViewController::showCupOverlay(const QString &username)
{
    QWidget *container = m_mainVideoContainerView;
    if (!container)
        return;
    auto *cup = new KTFitImageView(QStringLiteral("image_cup"), container);
    cup->setObjectName(QStringLiteral("cupView"));
    KTPlacement::place(cup, [](const QSize &c) {
        const double side = c.height() * 220.0 / 369;
        return QRectF((c.width() - side) / 2, (c.height() - side) / 2, side, side).toRect();
    });

    auto *avatar = new KTRoundImageView(cup);
    avatar->setBackgroundColor(QColor(255, 242, 255));
    avatar->setBorder(QColor(255, 186, 57), 2);
    avatar->setCircular(true);
    KTPlacement::place(avatar, [](const QSize &c) {
        const double side = c.height() * 5.0 / 22;
        return QRectF(c.width() / 2.0 - side / 2, c.height() / 2.0 * 12 / 11 - side / 2, side, side).toRect();
    });
    const QPixmap placeholder = KTImage::named(QStringLiteral("image_user_head")).pixmap(QSize(96, 96));
    KTImageLoader::sharedInstance().setImage(avatar, QUrl(KTUserModel::sharedInstance().avatar()), placeholder);

    auto *ribbon = new KTFitImageView(QStringLiteral("image_lace"), cup);
    KTPlacement::place(ribbon, [](const QSize &c) {
        const double h = c.height() * 5.0 / 44;
        const double w = h * 4.0625;
        return QRectF(c.width() / 2.0 - w / 2, c.height() / 2.0 * 141 / 110 - h / 2, w, h).toRect();
    });
    auto *name = new QLabel(username, ribbon);
    name->setObjectName(QStringLiteral("cupName"));
    name->setAlignment(Qt::AlignCenter);
    KTViewStyle::setTextColor(name, Qt::white);
    // The ribbon is 5/44 of the cup high and the name 3/55 of it.
    KTPlacement::place(name, [name](const QSize &c) {
        const double h = c.height() / (5.0 / 44) * (3.0 / 55);
        name->setFont(KTViewStyle::systemFont(h * 0.78, true));
        return QRectF(0, c.height() / 2.0 * 0.8 - h / 2, c.width(), h).toRect();
    });

    auto *messageField = new KTColorEdgeTextField(Qt::white, QColor(255, 185, 25), 6, container);
    messageField->setObjectName(QStringLiteral("cupMessage"));
    messageField->setText(KTLocalizedString(QStringLiteral("CUP_MESSAGE")));
    KTPlacement::place(messageField, [messageField](const QSize &c) {
        const double cupSide = c.height() * 220.0 / 369;
        const double h = cupSide * 19.0 / 110;
        messageField->setFont(KTViewStyle::systemFont(h * 0.58, true));
        const double w = messageField->sizeHint().width();
        return QRectF((c.width() - w) / 2, c.height() / 2.0 * 15 / 22 - h / 2, w, h).toRect();
    });

    for (QWidget *w : {static_cast<QWidget *>(avatar), static_cast<QWidget *>(ribbon), static_cast<QWidget *>(name)})
        w->show();
    cup->show();
    messageField->show();
    KTPlacement::apply(container);

    QPointer<QWidget> cupGuard(cup);
    QPointer<QWidget> messageGuard(messageField);
    KTDispatch::after(kOverlayMs, this, [cupGuard, messageGuard] {
        delete cupGuard.data();
        delete messageGuard.data();
    });
}

QMediaPlayer *KTMeetingViewController::audioCupPlayer() const
{
    return m_audioCupPlayer;
}

QMediaPlayer *KTMeetingViewController::audioClockPlayer() const
{
    return m_audioClockPlayer;
}

KTCountDownClock *KTMeetingViewController::shownClock() const
{
    return m_shownClock;
}

void KTMeetingViewController::playCupAudio()
{
    delete m_audioCupPlayer.data();
    m_audioCupPlayer = KTSoundCue::play(QStringLiteral("audio_cup.mp3"), this);
}

void KTMeetingViewController::playAudioClock()
{
    delete m_audioClockPlayer.data();
    m_audioClockPlayer = KTSoundCue::play(QStringLiteral("audio_clock.mp3"), this);
}

QString KTMeetingViewController::countDownTime(qint32 seconds)
{
    return KTCountDownClock::countDownTime(seconds);
}

KTCountDownClock *KTMeetingViewController::makeClock(QPointer<KTCountDownClock> &slot)
{
    if (!slot) {
        slot = new KTCountDownClock(this);
        KTCountDownClock *clock = slot;
        connect(clock, &KTCountDownClock::textChanged, this, [this, clock](const QString &text) {
            if (m_shownClock == clock && m_clockTimeCountDownTextField)
                m_clockTimeCountDownTextField->setText(text);
        });
        connect(clock, &KTCountDownClock::fiveSecondsLeft, this, [this, clock] {
            playAudioClock();
            m_clockSoundOwner = clock;
        });
        connect(clock, &KTCountDownClock::finished, this, [this, clock] { clockStopped(clock); });
    }
    return slot;
}

KTCountDownClock *KTMeetingViewController::restClock()
{
    return makeClock(m_restClock);
}

KTCountDownClock *KTMeetingViewController::quizClock()
{
    KTCountDownClock *clock = makeClock(m_quizClock);
    if (!m_quizClockWired) {
        m_quizClockWired = true;
        // The quiz's time is up: the panel closes without an answer.
        connect(clock, &KTCountDownClock::finished, this, [this] { removeAnswerView(); });
    }
    return clock;
}

QWidget *KTMeetingViewController::clockView()
{
    if (!m_clockView) {
        m_clockView = new KTFitImageView(QStringLiteral("image_clock"));
        m_clockView->setObjectName(QStringLiteral("clockImageView"));
    }
    if (!m_clockTimeCountDownTextField)
        m_clockTimeCountDownTextField = new QLabel;
    QLabel *text = m_clockTimeCountDownTextField;
    if (text->parentWidget() != m_clockView) {
        text->setParent(m_clockView);
        text->setAlignment(Qt::AlignCenter);
        KTViewStyle::setTextColor(text, Qt::white);
        KTPlacement::place(text, [text](const QSize &c) {
            const double h = c.height() * 17.0 / 24;
            // The label's font follows its height wherever the clock is resized.
            text->setFont(KTViewStyle::systemFont(h / 2, true));
            const double centreX = c.width() / 2.0 * 1.24;
            const double centreY = c.height() / 2.0 * 1.4;
            const double w = text->sizeHint().width();
            return QRectF(centreX - w / 2, centreY - h / 2, w, h).toRect();
        });
        text->show();
    }
    return m_clockView;
}

void KTMeetingViewController::showClock(KTCountDownClock *clock)
{
    QWidget *container = m_mainVideoContainerView;
    QWidget *view = clockView();
    m_shownClock = clock;
    m_clockTimeCountDownTextField->setText(clock->text());
    if (container && view->parentWidget() != container) {
        view->setParent(container);
        KTPlacement::place(view, [](const QSize &c) {
            const double h = c.height() * 24.0 / 369;
            const double w = h * 136.0 / 55;
            const double centreX = c.width() / 2.0 * 1.7164634;
            const double centreY = c.height() / 2.0 * 32.0 / 369;
            return QRectF(centreX - w / 2, centreY - h / 2, w, h).toRect();
        });
    }
    view->show();
    view->raise();
}

void KTMeetingViewController::startClock(KTCountDownClock *clock, qint64 seconds)
{
    leaveFullScreen();
    clock->start(seconds);
    showClock(clock);
}

void KTMeetingViewController::clockStopped(KTCountDownClock *clock)
{
    if (m_shownClock != clock)
        return;
    // The other clock, still counting, takes the face back.
    KTCountDownClock *other = clock == m_restClock ? m_quizClock.data() : m_restClock.data();
    if (other && other->isRunning()) {
        showClock(other);
        return;
    }
    m_shownClock = nullptr;
    if (m_clockView) {
        m_clockView->hide();
        m_clockView->setParent(nullptr);
        KTPlacement::remove(m_clockView);
    }
}

void KTMeetingViewController::cancelClock(KTCountDownClock *clock)
{
    if (!clock || !clock->isRunning())
        return;
    clock->cancel();
    if (m_clockSoundOwner == clock) {
        delete m_audioClockPlayer.data();
        m_clockSoundOwner = nullptr;
    }
    clockStopped(clock);
}

void KTMeetingViewController::showCountDownAnimation(qint64 seconds)
{
    startClock(restClock(), seconds);
}

void KTMeetingViewController::cancelCountDownAnimation()
{
    cancelClock(m_restClock);
}
