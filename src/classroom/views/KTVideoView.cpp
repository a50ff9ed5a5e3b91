/*
 * Shows one participant's stream: the SDK view on a black ground, a status panel with two centred
 * text lines over it, and a loading picture over both. Each is made on first use and stacked by
 * layoutViews. setModel turns a record's layout state, stage flags and mute flag into which of
 * these show and what the lines say, and passes the record to the SDK view once that view exists.
 * Tiles made with a record show it from setupData and size the status fonts from their strips
 * through the event filter. A corner mask rounds the whole tile and is rebuilt on each resize.
 */
#include "KTVideoView.h"

#include "platform/KTPlacement.h"
#include "shell/KTBundle.h"
#include "shell/KTImage.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTViewStyle.h"

#include <XYLinkSDK/XYLinkSDKVideoView.h>

#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int kVideoClosed = 2;
constexpr int kVideoLoading = 3;

// The status panel: its picture stretched over the whole panel, the two lines above it.
class KTStatusPanel : public QWidget {
public:
    explicit KTStatusPanel(QWidget *parent)
        : QWidget(parent)
    {
        // Clicks pass through the panel to the widgets below it, so a tile's own mouse handling
        // still works while the status is shown.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        KTImage::draw(&painter, rect(), QStringLiteral("image_video_status_normal"));
    }
};

} // namespace

KTVideoView::KTVideoView(QWidget *parent)
    : KTBaseView(parent)
{
}

KTVideoView::KTVideoView(KTVideoModelPtr model, QWidget *parent)
    : KTBaseView(parent)
    , m_initialModel(std::move(model))
    , m_watchStatusFonts(true)
{
}

KTVideoView::KTVideoView(MainVideoViewTag, bool bMainVideoView, QWidget *parent)
    : KTBaseView(parent)
    , m_bMainVideoView(bMainVideoView)
{
}

KTVideoView::~KTVideoView() = default;

void KTVideoView::setupData()
{
    KTBaseView::setupData();
    // Runs once the object is whole, so that a subclass's setModel shows the first record.
    if (m_watchStatusFonts) {
        // std::exchange empties m_initialModel, so afterwards the tile holds the record only in
        // m_model. An empty initial record takes setModel's null branch and shows the loading
        // picture.
        setModel(std::exchange(m_initialModel, {}));
        statusTextField()->installEventFilter(this);
        statusAddTextField()->installEventFilter(this);
    }
}

int KTVideoView::layoutStateOf(const KTVideoModelPtr &model)
{
    // A null record and one without layout info both give 0, which matches neither the closed nor
    // the loading state.
    return model && model->layoutInfo() ? model->layoutInfo()->layoutState : 0;
}

bool KTVideoView::isAudioMuteOf(const KTVideoModelPtr &model)
{
    return model && model->layoutInfo() && model->layoutInfo()->isAudioMute;
}

QString KTVideoView::remoteNameOf(const KTVideoModelPtr &model)
{
    return model && model->layoutInfo() ? model->layoutInfo()->remoteName : QString();
}

QString KTVideoView::microphoneImageNameOf(const KTVideoModelPtr &model)
{
    return isAudioMuteOf(model) ? QStringLiteral("icon_microphone_status_cancel")
                                : QStringLiteral("icon_microphone_status_normal");
}

QLabel *KTVideoView::makeTextField(QWidget *parent, double pixels)
{
    auto *label = new QLabel(parent);
    label->setFont(KTViewStyle::systemFont(pixels));
    KTViewStyle::setTextColor(label, Qt::white);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Plain text keeps a name from being read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

XYLinkSDKVideoView *KTVideoView::videoView()
{
    if (!m_videoView) {
        m_videoView = new XYLinkSDKVideoView(contentView());
        m_videoView->setNameLableShow(false);
        m_videoView->setEnableBorder(false);
        // The tile draws the name itself; whatever caption the SDK view holds stays out of sight.
        for (QLabel *caption : m_videoView->findChildren<QLabel *>()) {
            caption->hide();
            caption->setFixedSize(0, 0);
        }
        // setModel only passes a record to the SDK view when that view already exists, so a record
        // set before the view was made is applied here.
        if (m_model)
            applyModelToVideoView();
    }
    return m_videoView;
}

KTFitImageView *KTVideoView::loadingImageView()
{
    if (!m_loadingImageView) {
        m_loadingImageView = new KTFitImageView(QStringLiteral("image_video_loading_placeholder"), contentView());
        m_loadingImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return m_loadingImageView;
}

QWidget *KTVideoView::statusView()
{
    if (!m_statusView) {
        m_statusView = new KTStatusPanel(contentView());
        m_statusView->hide();
    }
    return m_statusView;
}

QLabel *KTVideoView::makeStatusText()
{
    QLabel *label = makeTextField(statusView());
    label->setText(KTLocalizedString(QStringLiteral("VIDEO_CLOSED")));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *KTVideoView::statusTextField()
{
    if (!m_statusTextField)
        m_statusTextField = makeStatusText();
    return m_statusTextField;
}

QLabel *KTVideoView::statusAddTextField()
{
    if (!m_statusAddTextField) {
        m_statusAddTextField = makeStatusText();
        m_statusAddTextField->hide();
    }
    return m_statusAddTextField;
}

void KTVideoView::layoutViews()
{
    KTBaseView::layoutViews();
    QWidget *content = contentView();
    // The auto-filled black Window palette paints the ground wherever the video does not cover the
    // content view.
    content->setAutoFillBackground(true);
    QPalette black = content->palette();
    black.setColor(QPalette::Window, Qt::black);
    content->setPalette(black);

    // Stacked in this order: the status panel over the video, the loading picture over both.
    XYLinkSDKVideoView *video = videoView();
    video->setParent(content);
    if (m_bMainVideoView)
        KTPlacement::place(video, KTRule().widthOf(1).heightByOwnWidth(9.0 / 16).centreY());
    else
        KTPlacement::place(video, KTPlacement::fill());
    video->show();

    QWidget *panel = statusView();
    panel->raise();
    KTPlacement::place(panel, KTPlacement::fill());

    if (!m_firstLineStrip) {
        m_firstLineStrip = new QWidget(panel);
        m_firstLineStrip->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_secondLineStrip = new QWidget(panel);
        m_secondLineStrip->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QWidget *first = m_firstLineStrip;
    KTPlacement::place(first, KTRule().widthOf(1).heightOf(5.0 / 21).centreY());
    KTPlacement::place(m_secondLineStrip, KTPlacement::Rule([first](const QSize &c, const QWidget *) {
                           // Worked example for a 210 px panel: if the first strip is 50 px high
                           // at y 80, its geometry().bottom() is 129. The second strip then starts
                           // at 130 and is round(210 / 6) = 35 px high.
                           return QRect(0, first->geometry().bottom() + 1, c.width(), qRound(c.height() / 6.0));
                       }));
    // The texts stay children of the panel, centred on their strips.
    QLabel *line1 = statusTextField();
    QLabel *line2 = statusAddTextField();
    QWidget *second = m_secondLineStrip;
    line1->raise();
    line2->raise();
    // These rules read the strips' current geometry, so the strips must be placed first, as they
    // are above.
    KTPlacement::place(line1, KTPlacement::Rule([first](const QSize &, const QWidget *child) {
                           return KTPlacement::centredRect(first->size(), child->sizeHint()).translated(first->pos());
                       }));
    KTPlacement::place(line2, KTPlacement::Rule([second](const QSize &, const QWidget *child) {
                           return KTPlacement::centredRect(second->size(), child->sizeHint()).translated(second->pos());
                       }));

    KTFitImageView *loading = loadingImageView();
    loading->raise();
    KTPlacement::place(loading, KTRule().heightOf(0.3).widthByOwnHeight(403.0 / 175).centre());
    // A tile without a record shows the loading picture; with one, setModel decided already.
    if (!m_model)
        loading->show();
}

void KTVideoView::applyModelToVideoView()
{
    // Needs both m_videoView and a non-null m_model; both callers check them first.
    m_videoView->videoViewEnableMicMute(isAudioMuteOf(m_model));
    m_videoView->setCurrentVideoState(layoutStateOf(m_model));
    m_videoView->setLayoutInfo(m_model->layoutInfo());
}

void KTVideoView::setModel(KTVideoModelPtr model)
{
    if (!model) {
        loadingImageView()->show();
        statusView()->hide();
        return;
    }
    m_model = std::move(model);
    if (m_videoView)
        applyModelToVideoView();

    const int state = layoutStateOf(m_model);
    const bool onStage = m_model->isUpPlatform();
    // Example: state 3 for a student off stage shows the loading picture, while the same state on
    // stage hides it and lets the panel say the student is on stage.
    loadingImageView()->setVisible(state == kVideoLoading && !onStage);

    QWidget *panel = statusView();
    // For a closed video, the main on-stage record gets the closed line alone, and any other
    // on-stage record gets the on-stage line with the closed line below it. Off stage, the closed
    // line stands alone; in the main view its font is 8% of the tile's height, e.g. 48 px at 600.
    if (state == kVideoClosed) {
        panel->show();
        if (m_model->isMainUpPlatform()) {
            statusTextField()->setText(KTLocalizedString(QStringLiteral("VIDEO_CLOSED")));
        } else if (onStage) {
            statusTextField()->setText(KTLocalizedString(QStringLiteral("ONSHOW")));
            statusAddTextField()->setText(KTLocalizedString(QStringLiteral("VIDEO_CLOSED")));
            statusAddTextField()->show();
        } else {
            statusTextField()->setText(KTLocalizedString(QStringLiteral("VIDEO_CLOSED")));
            if (m_bMainVideoView)
                statusTextField()->setFont(KTViewStyle::systemFont(0.08 * height()));
            statusAddTextField()->hide();
        }
    } else if (onStage) {
        panel->show();
        statusTextField()->setText(KTLocalizedString(QStringLiteral("ONSHOW")));
        statusAddTextField()->hide();
    } else {
        panel->hide();
    }
}

void KTVideoView::startRendering()
{
    videoView()->startRendering();
}

void KTVideoView::stopRendering()
{
    videoView()->stopRendering();
}

void KTVideoView::setCornerRadius(qreal radius, int corners)
{
    m_cornerRadius = radius;
    m_roundedCorners = corners;
    updateCornerMask();
}

void KTVideoView::updateCornerMask()
{
    // A mask rather than a painted overlay: the video redraws every frame, and the clip costs
    // nothing there, while an overlay would have to be drawn again with each frame.
    // A tile that fills a full-screen window has the screen's corners, which stay square.
    QWidget *win = window();
    // The tile counts as filling the screen only when it is not itself the window, the window is
    // full screen, and the tile covers it exactly from the window's origin.
    const bool fillsScreen = win != this && win->isFullScreen() && size() == win->size()
                             && mapTo(win, QPoint(0, 0)) == QPoint(0, 0);
    if (m_cornerRadius <= 0 || m_roundedCorners == 0 || fillsScreen)
        clearMask();
    else
        setMask(KTRoundedView::roundedRegion(size(), m_cornerRadius, m_roundedCorners));
}

void KTVideoView::resizeEvent(QResizeEvent *event)
{
    KTBaseView::resizeEvent(event);
    // The rounded region is built for one size, so it must follow every resize; tiles without
    // rounded corners skip the work.
    if (m_roundedCorners != 0)
        updateCornerMask();
}

bool KTVideoView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_watchStatusFonts && event->type() == QEvent::Resize) {
        QWidget *strip = nullptr;
        if (watched == m_statusTextField)
            strip = m_firstLineStrip;
        else if (watched == m_statusAddTextField)
            strip = m_secondLineStrip;
        // Example: a 50 px first strip gives its line a 25 px font. A strip of height 0 is not
        // placed yet, so the font is left as it is.
        if (strip && strip->height() > 0)
            static_cast<QLabel *>(watched)->setFont(KTViewStyle::systemFont(strip->height() / 2.0));
    }
    return KTBaseView::eventFilter(watched, event);
}
