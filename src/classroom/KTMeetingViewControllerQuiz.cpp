// The quiz, its result, the web page and the feedback popover of the class screen.
#include "KTMeetingViewController.h"

#include "KTCountDownClock.h"
#include "KTFeedBackViewController.h"
#include "KTSoundCue.h"
#include "classroom/views/KTAnswerView.h"
#include "classroom/views/KTColorEdgeTextField.h"
#include "classroom/views/KTHTMLView.h"
#include "platform/KTDispatch.h"
#include "platform/KTPlacement.h"
#include "shell/KTBundle.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTViewStyle.h"

#include <QMediaPlayer>

namespace {

constexpr int kResultMs = 3000;

struct ResultLook {
    QString picture;
    double widthFactor = 0;
    QString caption;
    QColor outline;
    QString sound;
};

ResultLook resultLook(int status)
{
    if (status == KTAnswerView::kStatusRight)
        return {QStringLiteral("Live_AnswerRight"), 1.375, KTLocalizedString(QStringLiteral("ANSWER_RIGHT")),
                QColor(255, 185, 25), QStringLiteral("audio_right.mp3")};
    return {QStringLiteral("Live_AnswerWrong"), 286.0 / 189, KTLocalizedString(QStringLiteral("ANSWER_WRONG")),
            QColor(79, 112, 154), QStringLiteral("audio_wrong.mp3")};
}

// A caption 100/738 of the container high, its font half its height, as wide as its text;
// `top` places its top edge, else it is centred vertically.
KTColorEdgeTextField *makeCaption(QWidget *container, const QString &text, const QColor &outline,
                                  std::function<double(const QSize &)> top)
{
    auto *caption = new KTColorEdgeTextField(Qt::white, outline, 6, container);
    caption->setObjectName(QStringLiteral("resultCaption"));
    caption->setText(text);
    KTPlacement::place(caption, [caption, top](const QSize &c) {
        const double h = c.height() * 100.0 / 738;
        // The font follows the height the caption really gets, whole pixels and all.
        const double y = top ? top(c) : (c.height() - h) / 2;
        const QRect band = QRectF(0, y, 0, h).toRect();
        caption->setFont(KTViewStyle::systemFont(band.height() / 2.0, true));
        const double w = caption->sizeHint().width();
        return QRectF((c.width() - w) / 2, band.y(), w, band.height()).toRect();
    });
    caption->show();
    return caption;
}

} // namespace

KTAnswerView *KTMeetingViewController::answerView() const
{
    return m_answerView;
}

KTHTMLView *KTMeetingViewController::htmlView() const
{
    return m_htmlView;
}

QMediaPlayer *KTMeetingViewController::audioAnswerPlayer() const
{
    return m_audioAnswerPlayer;
}

void KTMeetingViewController::removeAnswerView()
{
    cancelClock(m_quizClock);
    if (m_blankLeftView)
        m_blankLeftView->hide();
    if (!m_answerView)
        return;
    KTAnswerView *panel = m_answerView;
    m_answerView = nullptr;
    KTPlacement::remove(panel);
    panel->hide();
    panel->deleteLater();
    layoutNormalArrangement();
}

void KTMeetingViewController::displayAnswerView(const std::shared_ptr<KTAnswerModel> &model)
{
    if (!model)
        return;
    leaveFullScreen();
    if (m_answerView) {
        cancelClock(m_quizClock);
        KTAnswerView *old = m_answerView;
        m_answerView = nullptr;
        KTPlacement::remove(old);
        old->hide();
        old->deleteLater();
    }
    auto *panel = KTBaseView::create<KTAnswerView>(model);
    panel->setObjectName(QStringLiteral("answerView"));
    m_answerView = panel;
    m_quizId = model->questionid();
    if (model->time() > 0)
        startClock(quizClock(), model->time());

    layoutQuizArrangement();
    // The panel lies beside the video at the lower area's right edge. It is a child of the
    // content view, so that it can also lie above a web page shown meanwhile: a timed quiz
    // hidden under a page would run out unseen.
    QWidget *content = contentView();
    QPointer<QWidget> lowerArea = m_wrapContainerView ? m_wrapContainerView->parentWidget() : nullptr;
    panel->setParent(content);
    KTPlacement::place(panel, [this, lowerArea](const QSize &c) {
        const QRect area = lowerArea ? lowerArea->geometry() : QRect(QPoint(0, 0), c);
        const int w = qRound(area.width() * 49.0 / 160);
        int top = area.top();
        // The page's close badge stays free above the panel.
        if (m_htmlView && m_htmlView->badge())
            top = qMax(top, m_htmlView->badge()->geometry().bottom() + 1 + 20);
        return QRect(area.right() + 1 - w, top, w, area.bottom() + 1 - top);
    });
    panel->show();
    panel->raise();
    KTPlacement::apply(content);
}

void KTMeetingViewController::closeAnswerView()
{
    removeAnswerView();
}

void KTMeetingViewController::submitStatus(const KTNotification &notification)
{
    const QVariantMap info = notification.userInfo;
    const int status = info.value(QStringLiteral("status")).toInt();
    // A reply belongs to the quiz that sent it: a late one must not close the next quiz.
    const bool ownQuiz = m_answerView
        && (!info.contains(QStringLiteral("quiz"))
            || info.value(QStringLiteral("quiz")).toULongLong() == m_answerView->quizSerial());

    QWidget *container = m_mainVideoContainerView;
    if (status == KTAnswerView::kStatusFailed) {
        // The panel stays open, so the student can send the answer again while time lasts.
        QString message = info.value(QStringLiteral("message")).toString();
        if (message.isEmpty())
            message = KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL"));
        if (!container)
            return;
        QPointer<QWidget> caption = makeCaption(container, message, QColor(79, 112, 154), {});
        caption->raise();
        KTDispatch::after(kResultMs, this, [caption] { delete caption.data(); });
        return;
    }
    if (ownQuiz)
        removeAnswerView();
    if (status != KTAnswerView::kStatusRight && status != KTAnswerView::kStatusWrong)
        return;
    if (!container)
        return;

    const ResultLook look = resultLook(status);
    auto *picture = new KTFitImageView(look.picture, container);
    picture->setObjectName(QStringLiteral("resultPicture"));
    const double factor = look.widthFactor;
    KTPlacement::place(picture, [factor](const QSize &c) {
        const double h = c.height() * 200.0 / 738;
        const double w = h * factor;
        return QRectF((c.width() - w) / 2, (c.height() - h) / 2, w, h).toRect();
    });
    picture->show();
    // The caption overlaps the picture's lower edge by 20.
    auto *caption = makeCaption(container, look.caption, look.outline, [](const QSize &c) {
        const double h = c.height() * 200.0 / 738;
        return (c.height() - h) / 2 + h - 20;
    });
    KTPlacement::apply(container);

    delete m_audioAnswerPlayer.data();
    m_audioAnswerPlayer = KTSoundCue::play(look.sound, this);

    QPointer<QWidget> pictureGuard(picture);
    QPointer<QWidget> captionGuard(caption);
    KTDispatch::after(kResultMs, this, [pictureGuard, captionGuard] {
        delete pictureGuard.data();
        delete captionGuard.data();
    });
}

void KTMeetingViewController::displayHTMLView(const QString &url)
{
    leaveFullScreen();
    closeHTMLView();
    auto *overlay = KTBaseView::create<KTHTMLView>(QUrl(url));
    overlay->setObjectName(QStringLiteral("htmlView"));
    m_htmlView = overlay;
    m_htmlUrl = url;
    QWidget *content = contentView();
    overlay->setParent(content);
    KTPlacement::place(overlay, KTPlacement::fill());
    overlay->show();
    overlay->raise();
    // An open quiz stays above the page (see displayAnswerView).
    if (m_answerView)
        m_answerView->raise();
    KTPlacement::apply(content);
    raisePresentedViews();
}

void KTMeetingViewController::closeHTMLView()
{
    if (!m_htmlView)
        return;
    KTHTMLView *overlay = m_htmlView;
    m_htmlView = nullptr;
    KTPlacement::remove(overlay);
    overlay->hide();
    overlay->deleteLater();
    KTPlacement::apply(contentView());
}

void KTMeetingViewController::closeHTMLView(const KTNotification &)
{
    closeHTMLView();
}

void KTMeetingViewController::e__feedback(QObject *)
{
    auto *controller = KTBaseViewController::create<KTFeedBackViewController>();
    controller->setParent(this);
    m_feedBackVC = controller;
    controller->setDelegate(this);
    const int videoHeight = m_mainVideoContainerView ? m_mainVideoContainerView->height() : 0;
    controller->initializedHeight(videoHeight * 80.0 / 369);
    // Each press of the feedback button makes its own popover; it goes when it closes.
    connect(controller, &KTFeedBackViewController::popoverClosed, controller, &QObject::deleteLater);
    controller->presentAsPopover(m_feedbackButton);
}
