// The classroom's view tree: the top bar with the back button and the participant strip, the
// lower area with the main video, its title and full-screen button, and the control bar; the
// normal and the quiz arrangement of the lower area; the fonts that follow the frames.
#include "KTMeetingViewController.h"

#include "classroom/views/KTParticipantVideoView.h"
#include "classroom/views/KTVideoView.h"
#include "platform/KTPlacement.h"
#include "shell/KTButton.h"
#include "shell/KTImage.h"
#include "shell/XYLinkUtil.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTPictureView.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTViewStyle.h"

#include <QChildEvent>
#include <QLabel>
#include <QPainter>

namespace {

using SimpleRule = KTPlacement::SimpleRule;

// A view that keeps every child filling it, also a child that comes back from full screen.
class KTFillView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::LayoutRequest)
            fillChildren();
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        fillChildren();
    }

private:
    void fillChildren()
    {
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow())
                child->setGeometry(rect());
        }
    }
};

// The main background picture, stretched on both axes.
class KTStretchedPicture : public QWidget {
public:
    KTStretchedPicture(const QString &name, QWidget *parent)
        : QWidget(parent), m_name(name)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        KTImage::draw(&painter, rect(), m_name);
    }

private:
    QString m_name;
};

// Runs `hook` whenever the watched view's size changes.
class KTResizeHook : public QObject {
public:
    KTResizeHook(QWidget *watched, std::function<void()> hook)
        : QObject(watched), m_hook(std::move(hook))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_hook();
        return false;
    }

private:
    std::function<void()> m_hook;
};

KTRoundedButton *imageButton(QWidget *parent, const QString &image)
{
    auto *button = new KTRoundedButton(parent);
    button->setImageNamed(image);
    button->setFocusPolicy(Qt::NoFocus);
    // Each control shows its state through the image it is given.
    button->setDisabledLook(KTRoundedButton::DisabledLook::Own);
    return button;
}

// A rule in the container's coordinates that may read siblings placed before it.
void place(QWidget *child, SimpleRule rule)
{
    KTPlacement::place(child, std::move(rule));
    child->show();
}

QRect rectAt(double x, double y, double w, double h)
{
    return QRect(qRound(x), qRound(y), qRound(w), qRound(h));
}

// Rounds the edges rather than the size, so that a row of views ends where the exact sum of
// their sizes ends.
QRect rectBetween(double x, double y, double w, double h)
{
    return QRect(QPoint(qRound(x), qRound(y)), QPoint(qRound(x + w) - 1, qRound(y + h) - 1));
}

// The lesson name's font at a title height.
QFont lessonNameFont(int titleHeight)
{
    return KTViewStyle::systemFont(0.44 * titleHeight);
}

// The control bar's width follows from its five buttons and four spacers: 6.36 times its
// height, the whole pixels of that height.
QRect controlBarRect(const QSize &container, int top, int height)
{
    const int width = qRound(6.36 * height);
    return QRect((container.width() - width) / 2, top, width, height);
}

} // namespace

void KTMeetingViewController::layoutViews()
{
    KTBaseViewController::layoutViews();
    QWidget *content = contentView();
    QPalette ground = content->palette();
    ground.setColor(QPalette::Window, QColor(198, 238, 248));
    content->setPalette(ground);
    content->setAutoFillBackground(true);

    // 1-2: sky and trees.
    place(new KTPictureView(QStringLiteral("image_sky_background"), Qt::AlignTop, content), KTPlacement::fill());
    place(new KTPictureView(QStringLiteral("image_tree_background"), Qt::AlignBottom, content), KTPlacement::fill());

    // 3-4: the top bar and the back button.
    QWidget *topBar = new QWidget(content);
    m_topContainerView = topBar;
    place(topBar, [](const QSize &c) { return rectAt(0, 22, c.width(), c.height() * 9.0 / 52); });
    m_backButton = new KTButton(topBar);
    m_backButton->setImage(KTImage::named(QStringLiteral("icon_back_large")));
    connect(m_backButton, &QAbstractButton::clicked, this, [this] { e__back(m_backButton); });
    place(m_backButton, [](const QSize &c) {
        const double h = 0.18 * c.height();
        return rectAt(24, 0.16 * c.height() - h / 2, h, h);
    });

    // 5-13: the participant strip.
    m_participantContainerView = new QWidget(topBar);
    place(m_participantContainerView, [](const QSize &c) {
        const double w = c.width() * 5.0 / 6, h = 0.96 * c.height();
        return rectAt((c.width() - w) / 2, (c.height() - h) / 2, w, h);
    });
    auto *others = new KTRoundedView(Qt::white, m_participantContainerView);
    others->setCornerRadius(6);
    m_otherParticipantContainerView = others;
    place(others, KTPlacement::fill());

    QWidget *holder = new KTRoundedView(Qt::white, others);
    place(holder, [](const QSize &c) { return rectAt(0, 0, c.width() * (1 - 0.056) / 5, c.height()); });
    m_localVideoView = KTBaseView::create<KTParticipantVideoView>(localVideoModel(), KTParticipantVideoView::Own);
    m_localVideoView->setParent(holder);
    place(m_localVideoView, [](const QSize &c) {
        return rectAt(0.03 * c.width(), 0.03 * c.height(), 0.94 * c.width(), 0.94 * c.height());
    });

    m_participantScrollView = new KTRoundedView(Qt::blue, others);
    place(m_participantScrollView, [holder](const QSize &c) {
        const QRect h = holder->geometry();
        return QRect(h.right() + 1, 0, 4 * h.width(), c.height());
    });
    m_participantScrollContentView = new KTRoundedView(Qt::white, m_participantScrollView);
    place(m_participantScrollContentView, [this](const QSize &c) {
        const double factor = KTVideoArrangement::stripContentWidthFactor(m_videoViewArray.size());
        return rectAt(-m_stripScrollOffset, 0, c.width() * factor, c.height());
    });
    // Four light-blue places; tiles lie over them where there are any.
    for (int i = 0; i < 4; ++i) {
        QWidget *slot = new QWidget(m_participantScrollContentView);
        QWidget *scroll = m_participantScrollView;
        place(slot, [i, scroll](const QSize &c) {
            const double w = 0.25 * scroll->width();
            return rectAt(i * w, 0, w, c.height());
        });
        auto *background = new KTRoundedView(QColor(219, 238, 255), slot);
        background->setCornerRadius(4);
        place(background, [](const QSize &c) {
            return rectAt(0.03 * c.width(), 0.03 * c.height(), 0.94 * c.width(), 0.94 * c.height());
        });
        auto *picture = new KTFitImageView(QStringLiteral("image_participant_placeholder"), background);
        place(picture, [slot](const QSize &c) {
            const double w = 0.75 * slot->width(), h = 0.75 * slot->height();
            return rectAt((c.width() - w) / 2, (c.height() - h) / 2, w, h);
        });
    }

    m_scrollButton = imageButton(others, QString());
    m_scrollButton->setEnabled(false);
    connect(m_scrollButton, &QAbstractButton::clicked, this, [this] { e__scroll(m_scrollButton); });
    QWidget *scroll = m_participantScrollView;
    place(m_scrollButton, [scroll](const QSize &c) {
        const int left = scroll->geometry().right() + 1;
        return QRect(left, 0, c.width() - left, c.height());
    });
    m_scrollImageView = new KTFitImageView(QStringLiteral("icon_scroll_disable"), others);
    m_scrollImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    KTRoundedButton *scrollButton = m_scrollButton;
    place(m_scrollImageView, [scrollButton](const QSize &) {
        const QRect b = scrollButton->geometry();
        const double w = 0.4 * b.width(), h = 0.4 * b.height();
        return rectAt(b.center().x() + 0.5 - w / 2, b.center().y() + 0.5 - h / 2, w, h);
    });

    // 14-16: the lower area, the wrap and the main container.
    QWidget *lower = new QWidget(content);
    place(lower, [topBar](const QSize &c) {
        const int top = topBar->geometry().bottom() + 1;
        return QRect(0, top, c.width(), c.height() - top);
    });
    m_wrapContainerView = new QWidget(lower);
    m_mainContainerView = new QWidget(m_wrapContainerView);
    place(m_mainContainerView, KTPlacement::fill());
    place(new KTStretchedPicture(QStringLiteral("image_main_background"), m_mainContainerView), KTPlacement::fill());

    // 18-23: the video frame with the main video, its button and its title.
    m_videoFrameView = new KTFillView(m_mainContainerView);
    auto *videoContainer = new KTRoundedView(Qt::black, m_videoFrameView);
    videoContainer->setCornerRadius(6);
    m_mainVideoContainerView = videoContainer;
    videoContainer->show();
    m_mainVideoView = KTBaseView::create<KTVideoView>(KTVideoView::MainVideoView, true);
    m_mainVideoView->setParent(videoContainer);
    // The frame's rounded corners would be hidden under the square video that fills it.
    m_mainVideoView->setCornerRadius(kVideoCornerRadius, KTRoundedView::AllCorners);
    place(m_mainVideoView, KTPlacement::fill());
    m_fullScreenButton = imageButton(m_mainVideoView, QStringLiteral("icon_fullscreen_normal"));
    connect(m_fullScreenButton, &QAbstractButton::clicked, this, [this] { e__fullScreen(m_fullScreenButton); });
    QWidget *containerForButton = videoContainer;
    place(m_fullScreenButton, [containerForButton](const QSize &c) {
        const double s = 0.05 * containerForButton->height();
        return rectAt(c.width() - 10 - s, c.height() - 10 - s, s, s);
    });
    auto *title = new KTRoundedView(QColor(0, 0, 0, qRound(0.3 * 255)), videoContainer);
    title->setCornerRadius(4);
    title->setRoundedCorners(KTRoundedView::BottomRight);
    m_titleContainerView = title;
    m_lessonNameTextField = new QLabel(m_lessonModel ? m_lessonModel->name() : QString(), title);
    m_lessonNameTextField->setTextFormat(Qt::PlainText);
    m_lessonNameTextField->setFont(KTViewStyle::systemFont(10.6));
    KTViewStyle::setTextColor(m_lessonNameTextField, Qt::white);
    QLabel *name = m_lessonNameTextField;
    place(title, [name](const QSize &c) {
        // The name is measured in the font it is drawn with, which follows the title's height:
        // measured before its font was set, a name came out a letter or two wide.
        const int height = qRound(c.height() * 44.0 / 738);
        name->setFont(lessonNameFont(height));
        return QRect(0, 0, name->sizeHint().width() + 32, height);
    });
    place(name, [](const QSize &c) { return QRect(16, 0, qMax(0, c.width() - 32), c.height()); });
    // The title's height follows the window; its font follows the title. It lies in the frame's
    // top-left corner, so that corner is rounded as the video below it is.
    new KTResizeHook(title, [this, title] {
        title->setMask(KTRoundedView::roundedRegion(title->size(), kVideoCornerRadius, KTRoundedView::TopLeft));
        viewWillLayout();
    });
    // The countdown's text lives over the main video; the clock places it.
    m_clockTimeCountDownTextField = new QLabel(videoContainer);
    m_clockTimeCountDownTextField->setTextFormat(Qt::PlainText);
    KTViewStyle::setTextColor(m_clockTimeCountDownTextField, Qt::white);
    m_clockTimeCountDownTextField->hide();

    // 24-33: the control bar.
    m_controlBarView = new QWidget(m_mainContainerView);
    m_handButton = imageButton(m_controlBarView, QStringLiteral("icon_hand_disable"));
    m_handButton->setEnabled(false);
    m_feedbackButton = imageButton(m_controlBarView, QStringLiteral("icon_feedback_normal"));
    XYLinkUtil &link = XYLinkUtil::sharedInstance();
    m_cameraButton = imageButton(m_controlBarView, link.isVideoMute() ? QStringLiteral("icon_camera_cancel")
                                                                      : QStringLiteral("icon_camera_normal"));
    m_microphoneButton = imageButton(m_controlBarView, QStringLiteral("icon_microphone_normal"));
    m_speakerButton = imageButton(m_controlBarView, link.isSpeakerMute() ? QStringLiteral("icon_speaker_cancel")
                                                                         : QStringLiteral("icon_speaker_normal"));
    connect(m_handButton, &QAbstractButton::clicked, this, [this] { e__switchHand(m_handButton); });
    connect(m_feedbackButton, &QAbstractButton::clicked, this, [this] { e__feedback(m_feedbackButton); });
    connect(m_cameraButton, &QAbstractButton::clicked, this, [this] { e__switchCamera(m_cameraButton); });
    connect(m_microphoneButton, &QAbstractButton::clicked, this, [this] { e__switchMicrophone(m_microphoneButton); });
    connect(m_speakerButton, &QAbstractButton::clicked, this, [this] { e__switchSpeaker(m_speakerButton); });
    // Buttons of 0.6 of the bar's height with spacers of 1.4 times that between them.
    int index = 0;
    for (KTRoundedButton *button : {m_handButton.data(), m_feedbackButton.data(), m_cameraButton.data(),
                                    m_microphoneButton.data(), m_speakerButton.data()}) {
        place(button, [index](const QSize &c) {
            const double s = 0.6 * c.height();
            return rectBetween(index * s * 2.4, (c.height() - s) / 2, s, s);
        });
        ++index;
    }

    layoutNormalArrangement();
}

void KTMeetingViewController::viewWillLayout()
{
    if (m_lessonNameTextField && m_titleContainerView)
        m_lessonNameTextField->setFont(lessonNameFont(m_titleContainerView->height()));
}

void KTMeetingViewController::layoutNormalArrangement()
{
    if (!m_wrapContainerView)
        return;
    place(m_wrapContainerView, [](const QSize &c) {
        const double w = c.width() * 5.0 / 6, h = 0.98 * c.height();
        return rectAt((c.width() - w) / 2, (c.height() - h) / 2, w, h);
    });
    place(m_videoFrameView, [](const QSize &c) {
        const double h = c.height() * 31.0 / 35, w = h * 16 / 9;
        return rectAt((c.width() - w) / 2, c.height() / 70.0, w, h);
    });
    QWidget *frame = m_videoFrameView;
    place(m_controlBarView, [frame](const QSize &c) {
        const int top = frame->geometry().bottom() + 1;
        return controlBarRect(c, top, c.height() - top);
    });
    if (m_blankLeftView)
        m_blankLeftView->hide();
}

void KTMeetingViewController::layoutQuizArrangement()
{
    if (!m_wrapContainerView)
        return;
    QWidget *lower = m_wrapContainerView->parentWidget();
    if (!m_blankLeftView)
        m_blankLeftView = new QWidget(lower);
    place(m_blankLeftView, [](const QSize &c) { return rectAt(0, 0, c.width() / 24.0, c.height()); });
    QWidget *wrap = m_wrapContainerView;
    place(wrap, [](const QSize &c) {
        const double h = 0.98 * c.height();
        return rectAt(c.width() / 24.0, (c.height() - h) / 2, c.width() * 65.0 / 96, h);
    });
    place(m_videoFrameView, [](const QSize &c) {
        const double w = 0.95 * c.width(), h = w * 9 / 16;
        return rectAt((c.width() - w) / 2, c.height() / 14.0, w, h);
    });
    place(m_controlBarView, [wrap](const QSize &c) {
        const int h = qRound(wrap->height() * 4.0 / 35);
        return controlBarRect(c, c.height() - h, h);
    });
}
