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
#include "shell/views/KTLabel.h"
#include "shell/views/KTViewStyle.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QtMath>
#include <cmath>

// The strip tiles come with the video arrangement; a build without them counts cups on the own
// tile only.
#if __has_include("classroom/views/KTParticipantVideoView.h")
#include "classroom/views/KTParticipantVideoView.h"
#endif

namespace {

// How long the cup overlay stays, in milliseconds.
constexpr int kOverlayMs = 3000;

// How much wider than the minutes-only text ("00:00") the clock text is: its hours.
double clockTextExtra(const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    // Clamped at zero, so a text no wider than "00:00" adds nothing.
    return qMax(0.0, metrics.horizontalAdvance(text) - metrics.horizontalAdvance(QStringLiteral("00:00")));
}

// The clock's font at a clock height: bold, half the text's height of 17/24 of the clock's.
QFont clockFont(double clockHeight)
{
    // A clock 24 px high gives a font size of 24 × 17 / 24 / 2 = 8.5.
    return KTViewStyle::systemFont(clockHeight * 17.0 / 24 / 2, true);
}

// A text of another length (hours coming or going) changes the clock's width too.
void setClockText(QLabel *label, QWidget *clock, const QString &text)
{
    // Only a change in length triggers a relayout, e.g. "59:59" to "1:00:00"; same-length ticks
    // just set the text.
    const bool resized = label->text().size() != text.size();
    label->setText(text);
    if (resized && clock && clock->parentWidget())
        KTPlacement::apply(clock->parentWidget());
}

// The clock picture. A view wider than the picture (a text with hours) keeps the clock face
// and the right end as they are and stretches the plain band between them.
class KTClockFaceView : public QWidget {
public:
    explicit KTClockFaceView(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        // Clicks fall through to the video beneath the clock.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        static const QString kName = QStringLiteral("image_clock");
        const int h = height();
        // The picture's natural width is 136/55 of its height: 55 px high gives 136 px wide.
        const int natural = qRound(h * 136.0 / 55);
        if (h <= 0 || natural <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const int extra = width() - natural;
        // Not wider than the picture: it is drawn centred at natural width, unstretched.
        if (extra <= 0) {
            KTImage::draw(&p, QRect((width() - natural) / 2, 0, natural, h), kName);
            return;
        }
        // Example at h 55, width 176: natural 136, extra 40, half 68; the left half draws into
        // 0–68 and the right half, shifted by 40, into 108–176.
        const int half = natural / 2;
        p.setClipRect(0, 0, half, h);
        KTImage::draw(&p, QRect(0, 0, natural, h), kName);
        p.setClipRect(half + extra, 0, natural - half, h);
        KTImage::draw(&p, QRect(extra, 0, natural, h), kName);
        // The middle fifth of the picture is plain band; stretched, it fills the gap.
        p.setClipRect(half, 0, extra, h);
        // Drawn 5 × extra wide and centred on the gap, so its middle fifth lands exactly in it:
        // with extra 40 the picture spans −12 to 188 and its fifth from 68 to 108 fills the clip.
        KTImage::draw(&p, QRect(half + extra / 2 - 5 * extra / 2, 0, 5 * extra, h), kName);
    }
};

} // namespace

void KTMeetingViewController::showCupAnimation(const QJsonObject &message)
{
    const QJsonObject data = message.value(QLatin1String("data")).toObject();
    const qint64 playerId = KTSignalValue::toInt64(data.value(QLatin1String("playerid")));
    const qint64 count = KTSignalValue::toInt64(data.value(QLatin1String("count")));
    const QString username = KTJsonValue::toText(data.value(QLatin1String("username")));
    KTUserModel &user = KTUserModel::sharedInstance();

    // The ledger gets the cup records, unmatched cups, user list and both of this user's ids; its
    // tile count goes to the player's tiles.
    const KTCupLedger::Award award = KTCupLedger::award(m_cupRecordArray, m_unmatchedCups, m_userListArray,
                                                        user.playerId(), user.id(), playerId, count);

    showCupsOnTiles(playerId, award.tileCount);

    // The overlay and sound appear only when the award resolves to this user's own id.
    if (award.known && award.userId == user.id()) {
        showCupOverlay(username);
        playCupAudio();
    }
}

void KTMeetingViewController::showCupsOnTiles(qint64 playerId, qint64 count)
{
    const KTVideoModelPtr own = localVideoModel();
    // Tiles are matched by remoteID; the own tile is reloaded, and strip tiles get their record
    // set again to redraw.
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
        // The cup is a centred square 220/369 of the container's height: a 369 px container gives
        // a 220 px cup.
        const double side = c.height() * 220.0 / 369;
        return QRectF((c.width() - side) / 2, (c.height() - side) / 2, side, side).toRect();
    });

    auto *avatar = new KTRoundImageView(cup);
    avatar->setBackgroundColor(QColor(255, 242, 255));
    avatar->setBorder(QColor(255, 186, 57), 2);
    avatar->setCircular(true);
    KTPlacement::place(avatar, [](const QSize &c) {
        // Avatar side is 5/22 of the cup (50 for a 220 cup), centred at 12/11 of half its height
        // (120).
        const double side = c.height() * 5.0 / 22;
        return QRectF(c.width() / 2.0 - side / 2, c.height() / 2.0 * 12 / 11 - side / 2, side, side).toRect();
    });
    const QPixmap placeholder = KTImage::named(QStringLiteral("image_user_head")).pixmap(QSize(96, 96));
    KTImageLoader::sharedInstance().setImage(avatar, QUrl(KTUserModel::sharedInstance().avatar()), placeholder);

    auto *ribbon = new KTFitImageView(QStringLiteral("image_lace"), cup);
    KTPlacement::place(ribbon, [](const QSize &c) {
        const double h = c.height() * 5.0 / 44;
        // Ribbon height is 5/44 of the cup (25 for 220), width 4.0625 times that (about 102),
        // centred at 141/110 of half the cup's height (141).
        const double w = h * 4.0625;
        return QRectF(c.width() / 2.0 - w / 2, c.height() / 2.0 * 141 / 110 - h / 2, w, h).toRect();
    });
    auto *name = new KTLabel(username, ribbon);
    name->setObjectName(QStringLiteral("cupName"));
    name->setAlignment(Qt::AlignCenter);
    KTViewStyle::setTextColor(name, Qt::white);
    // The ribbon is 5/44 of the cup high and the name 3/55 of it.
    KTPlacement::place(name, [name](const QSize &c) {
        // Converted back from the ribbon's height to 3/55 of the cup: a 25 px ribbon gives a 12 px
        // name with a 9.36 font.
        const double h = c.height() / (5.0 / 44) * (3.0 / 55);
        name->setFont(KTViewStyle::systemFont(h * 0.78, true));
        return QRectF(0, c.height() / 2.0 * 0.8 - h / 2, c.width(), h).toRect();
    });

    auto *messageField = new KTColorEdgeTextField(Qt::white, QColor(255, 185, 25), 6, container);
    messageField->setObjectName(QStringLiteral("cupMessage"));
    messageField->setText(KTLocalizedString(QStringLiteral("CUP_MESSAGE")));
    KTPlacement::place(messageField, [messageField](const QSize &c) {
        const double cupSide = c.height() * 220.0 / 369;
        // The message is 19/110 of the cup high (38 for a 369 px container), its width taken from
        // sizeHint after the font is set, centred at 15/22 of half the container (about 126).
        const double h = cupSide * 19.0 / 110;
        messageField->setFont(KTViewStyle::systemFont(h * 0.58, true));
        const double w = messageField->sizeHint().width();
        return QRectF((c.width() - w) / 2, c.height() / 2.0 * 15 / 22 - h / 2, w, h).toRect();
    });

    for (QWidget *w : {static_cast<QWidget *>(avatar), static_cast<QWidget *>(ribbon), static_cast<QWidget *>(name)})
        w->show();
    cup->show();
    messageField->show();
    // Applying the placements on the container computes every geometry registered above.
    KTPlacement::apply(container);

    // Guarded pointers let the timed removal skip a cup or message already deleted.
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
    // A new cue replaces any still playing; a player already gone is a null delete.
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

// Creates the clock only when the slot is empty, so its three connections are made once per clock
// object.
KTCountDownClock *KTMeetingViewController::makeClock(QPointer<KTCountDownClock> &slot)
{
    if (!slot) {
        slot = new KTCountDownClock(this);
        KTCountDownClock *clock = slot;
        connect(clock, &KTCountDownClock::textChanged, this, [this, clock](const QString &text) {
            // Text is shown only for the clock that currently owns the face.
            if (m_shownClock == clock && m_clockTimeCountDownTextField)
                setClockText(m_clockTimeCountDownTextField, m_clockView, text);
        });
        connect(clock, &KTCountDownClock::fiveSecondsLeft, this, [this, clock] {
            playAudioClock();
            // Records which clock started the tick sound so cancelClock stops only its own.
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
    // The flag keeps repeated calls from stacking extra finished handlers.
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
        m_clockView = new KTClockFaceView;
        m_clockView->setObjectName(QStringLiteral("clockImageView"));
    }
    if (!m_clockTimeCountDownTextField)
        m_clockTimeCountDownTextField = new QLabel;
    QLabel *text = m_clockTimeCountDownTextField;
    // The label is parented, placed and styled only once, on its first move into the face.
    if (text->parentWidget() != m_clockView) {
        text->setParent(m_clockView);
        text->setAlignment(Qt::AlignCenter);
        KTViewStyle::setTextColor(text, Qt::white);
        KTPlacement::place(text, [text](const QSize &c) {
            const double h = c.height() * 17.0 / 24;
            // The label's font follows its height wherever the clock is resized.
            text->setFont(clockFont(c.height()));
            const double natural = c.height() * 136.0 / 55;
            // Example for a clock 24 high: natural width about 59.3, text centre x about 36.8,
            // centre y 16.8, text height 17.
            const double centreX = natural / 2 * 1.24;
            const double centreY = c.height() / 2.0 * 1.4;
            const double w = text->sizeHint().width();
            // Hours go to the right, into the room the clock widened by, so that the text keeps
            // the distance from the clock face that minutes alone have.
            const double left = centreX - (w - clockTextExtra(text->font(), text->text())) / 2;
            return QRectF(left, centreY - h / 2, w, h).toRect();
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
    // The text is set before placement so the width below already includes any hours.
    setClockText(m_clockTimeCountDownTextField, m_clockView, clock->text());
    if (container && view->parentWidget() != container) {
        view->setParent(container);
        QLabel *text = m_clockTimeCountDownTextField;
        KTPlacement::place(view, [text](const QSize &c) {
            // The clock is 24/369 of the container's height: 24 px high and about 59 px wide for a
            // 369 px container, centred at 1.7164634 × half the width and 16 px down.
            const double h = c.height() * 24.0 / 369;
            const double w = h * 136.0 / 55;
            const double centreX = c.width() / 2.0 * 1.7164634;
            const double centreY = c.height() / 2.0 * 32.0 / 369;
            QRect rect = QRectF(centreX - w / 2, centreY - h / 2, w, h).toRect();
            rect.setWidth(rect.width() + qCeil(clockTextExtra(clockFont(rect.height()), text->text())));
            return rect;
        });
    }
    view->show();
    view->raise();
}

void KTMeetingViewController::startClock(KTCountDownClock *clock, qint64 seconds)
{
    // Leaves full screen first, since the clock is placed in the video container.
    leaveFullScreen();
    clock->start(seconds);
    showClock(clock);
}

void KTMeetingViewController::clockStopped(KTCountDownClock *clock)
{
    // A clock that is not shown stops silently.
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
        // Unparented and unplaced so the next showClock places it again, because its parent check
        // no longer matches.
        m_clockView->setParent(nullptr);
        KTPlacement::remove(m_clockView);
    }
}

void KTMeetingViewController::cancelClock(KTCountDownClock *clock)
{
    // Only a running clock is cancelled; it then gives up the face exactly as if it had finished.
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
