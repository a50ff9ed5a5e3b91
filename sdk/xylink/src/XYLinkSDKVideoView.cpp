/*
 * Draws one video tile. It shows the local camera picture for the local preview stream, moving
 * colour bars for a remote participant while the room client is serving, or otherwise a disc with
 * an initial and a caption. An optional mute mark, border and name label go on top. Setters store
 * state and then recompute which picture applies: updateCamera creates or drops the camera
 * preview, and updateMotion starts or stops the frame timer. The view also follows the engine's
 * video mute and the room client's serving state through their signals, so it changes without a
 * call from the client.
 */
#include "XYLinkSDKEngine.h"
#include "XYLinkSDKLocalPreview.h"
#include "XYLinkSDKRoomClient.h"

#include <XYLinkSDK/XYLinkSDKVideoView.h>

#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <iterator>

namespace {
const QString kLocalPreviewStream = QStringLiteral("LocalPreviewID");
constexpr int kVideoClosed = 2;
constexpr int kFrameIntervalMs = 66; // about 15 pictures a second
} // namespace

XYLinkSDKVideoView::XYLinkSDKVideoView(QWidget *parent)
    : QWidget(parent)
    , m_nameLabel(new QLabel(this))
{
    // paintEvent fills the whole rect first, so Qt does not need to clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_nameLabel->setObjectName(QStringLiteral("XYLinkSDKVideoViewName"));
    m_nameLabel->setStyleSheet(QStringLiteral(
        "color: white; background: rgba(0, 0, 0, 110); padding: 1px 4px; font-size: 11px;"));
    m_nameLabel->hide();
    // localCameraAllowed has no signal, so a change to it shows only at the next
    // setCurrentVideoState or setLayoutInfo call.
    connect(&XYLinkSDKEngine::instance(), &XYLinkSDKEngine::videoMutedChanged, this,
            [this] { updateCamera(); });
    connect(&XYLinkSDKRoomClient::instance(), &XYLinkSDKRoomClient::servingChanged, this,
            [this] { updateMotion(); });
}

XYLinkSDKVideoView::~XYLinkSDKVideoView() = default;

void XYLinkSDKVideoView::setNameLableShow(bool show)
{
    m_nameLableShow = show;
    refresh();
}

void XYLinkSDKVideoView::setEnableBorder(bool enable)
{
    m_enableBorder = enable;
    update();
}

void XYLinkSDKVideoView::videoViewEnableMicMute(bool mute)
{
    m_micMute = mute;
    update();
}

void XYLinkSDKVideoView::setCurrentVideoState(int state)
{
    m_videoState = state;
    // Closing the view's video drops the camera and stops the motion timer, and reopening it
    // starts them again.
    updateCamera();
    updateMotion();
    update();
}

void XYLinkSDKVideoView::setLayoutInfo(XYLinkSDKLayoutInfoPtr layoutInfo)
{
    m_layoutInfo = std::move(layoutInfo);
    refresh();
    updateCamera();
    updateMotion();
}

void XYLinkSDKVideoView::startRendering()
{
    m_rendering = true;
    update();
}

void XYLinkSDKVideoView::stopRendering()
{
    // No repaint here: the last camera picture or bar frame stays until rendering resumes.
    m_rendering = false;
}

bool XYLinkSDKVideoView::isShowingCamera() const
{
    // Stays false until the preview has delivered a first picture while rendering.
    return m_preview && !m_frame.isNull();
}

bool XYLinkSDKVideoView::wantsCamera() const
{
    const auto &engine = XYLinkSDKEngine::instance();
    // Every condition must hold, and losing any of them later drops the preview in updateCamera.
    return m_layoutInfo && m_layoutInfo->streamID == kLocalPreviewStream
           && m_videoState != kVideoClosed && !engine.videoMuted && engine.localCameraAllowed;
}

void XYLinkSDKVideoView::updateCamera()
{
    if (!wantsCamera()) {
        delete m_preview;
        m_preview = nullptr;
        // The frame is dropped too, so paintEvent falls back at once to the bars or the disc.
        m_frame = QImage();
        update();
        return;
    }
    // An existing preview is kept as it is. With no camera module, none is made and the disc
    // stays.
    if (m_preview || !XYLinkSDKLocalPreview::available())
        return;
    m_preview = new XYLinkSDKLocalPreview(this);
    connect(m_preview, &XYLinkSDKLocalPreview::frameReady, this, [this](const QImage &image) {
        // While rendering is stopped the last picture stays.
        if (!m_rendering)
            return;
        m_frame = image;
        update();
    });
}

bool XYLinkSDKVideoView::showsLivePicture() const
{
    // Needs a remote, non-content stream, neither the view's state nor the stream's layoutState
    // closed, and the room client serving.
    return m_layoutInfo && !m_layoutInfo->isContent && m_layoutInfo->streamID != kLocalPreviewStream
           && m_videoState != kVideoClosed && m_layoutInfo->layoutState != kVideoClosed
           && XYLinkSDKRoomClient::instance().isServing();
}

void XYLinkSDKVideoView::updateMotion()
{
    // The picture moves only while somebody can see it.
    const bool run = showsLivePicture() && isVisible();
    if (!run) {
        if (m_motion)
            m_motion->stop();
        update();
        return;
    }
    if (!m_motion) {
        m_motion = new QTimer(this);
        m_motion->setInterval(kFrameIntervalMs);
        connect(m_motion, &QTimer::timeout, this, [this] {
            if (!m_rendering)
                return;
            // Ticks only while rendering, so the sweep freezes where it stood.
            ++m_tick;
            update();
        });
    }
    if (!m_motion->isActive())
        m_motion->start();
}

void XYLinkSDKVideoView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Visibility is part of updateMotion's test, so both showing and hiding must rerun it.
    updateMotion();
}

void XYLinkSDKVideoView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateMotion();
}

void XYLinkSDKVideoView::paintLivePicture(QPainter &painter)
{
    // Colour bars tinted per participant, a bar sweeping across and the name in the middle.
    static const QColor bars[] = {QColor(192, 192, 192), QColor(192, 192, 0), QColor(0, 192, 192),
                                  QColor(0, 192, 0), QColor(192, 0, 192), QColor(192, 0, 0), QColor(0, 0, 192)};
    const int count = int(std::size(bars));
    const qreal w = qreal(width()) / count;
    // Each remoteID rotates the bar hues. The grey bar has no hue (hsvHue returns -1), so it stays
    // grey.
    const int hueShift = int(m_layoutInfo->remoteID % 360);
    for (int i = 0; i < count; ++i) {
        QColor c = bars[i];
        if (c.hsvHue() >= 0)
            c.setHsv((c.hsvHue() + hueShift) % 360, c.hsvSaturation(), c.value());
        painter.fillRect(QRectF(i * w, 0, w + 1, height()), c.darker(140));
    }
    const qreal barWidth = qMax<qreal>(6, width() / 12.0);
    const qreal travel = width() + barWidth;
    // One sweep takes 45 ticks, about 3 s at 66 ms. Example: width 240 gives barWidth 20 and
    // travel 260, and tick 9 puts the bar at 9*260/45 - 20 = 32.
    const qreal x = std::fmod(m_tick * travel / 45.0, travel) - barWidth;
    painter.fillRect(QRectF(x, 0, barWidth, height()), QColor(255, 255, 255, 150));

    // The remote id is used when no name is given.
    const QString name = m_layoutInfo->remoteName.isEmpty() ? QString::number(m_layoutInfo->remoteID)
                                                            : m_layoutInfo->remoteName;
    QFont font = painter.font();
    font.setPixelSize(qMax(10, qMin(width(), height()) / 7));
    painter.setFont(font);
    const QRectF box(0, height() * 0.38, width(), height() * 0.24);
    painter.fillRect(box, QColor(0, 0, 0, 140));
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, name);
}

void XYLinkSDKVideoView::refresh()
{
    const QString name = m_layoutInfo ? m_layoutInfo->remoteName : QString();
    m_nameLabel->setText(name);
    // Hidden when names are turned off or the stream has no name, including when no layout is set.
    m_nameLabel->setVisible(m_nameLableShow && !name.isEmpty());
    placeNameLabel();
    update();
}

void XYLinkSDKVideoView::placeNameLabel()
{
    m_nameLabel->adjustSize();
    // Kept 6 px from the bottom-left corner; resizeEvent reapplies this placement.
    m_nameLabel->move(6, height() - m_nameLabel->height() - 6);
}

void XYLinkSDKVideoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeNameLabel();
}

void XYLinkSDKVideoView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    painter.fillRect(area, QColor(24, 26, 30));

    if (!m_frame.isNull()) {
        // The camera picture fills the view, cut to its proportions, mirrored like a mirror.
        const QImage mirrored = m_frame.mirrored(true, false);
        // Example: a 640x480 frame in a 200x200 view scales to about 267x200 and is drawn from x
        // about -33, so both sides are cut evenly.
        const QSize scaled = mirrored.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - scaled.width()) / 2,
                                  (height() - scaled.height()) / 2),
                           scaled);
        painter.drawImage(target, mirrored);
    } else if (showsLivePicture()) {
        paintLivePicture(painter);
    } else if (m_layoutInfo) {
        // A neutral stand-in for the stream: an initial in a disc, the name and the number.
        const qreal unit = qMax<qreal>(8, qMin(area.width(), area.height()) / 6);
        const QPointF centre = area.center() - QPointF(0, unit * 0.5);
        const QString name = m_layoutInfo->remoteName;
        painter.setPen(Qt::NoPen);
        // The disc is dimmer when the view's video is closed.
        painter.setBrush(m_videoState == kVideoClosed ? QColor(60, 62, 68) : QColor(74, 96, 128));
        painter.drawEllipse(centre, unit, unit);

        QFont font = painter.font();
        font.setPixelSize(int(unit));
        painter.setFont(font);
        painter.setPen(QColor(230, 232, 236));
        painter.drawText(QRectF(centre.x() - unit, centre.y() - unit, 2 * unit, 2 * unit),
                         Qt::AlignCenter, name.isEmpty() ? QStringLiteral("?") : name.left(1));

        // participantId is used when remoteID is 0.
        const qint64 number = m_layoutInfo->remoteID ? m_layoutInfo->remoteID
                                                     : m_layoutInfo->participantId;
        QString caption = name;
        // Content streams show only the name. Others add the number, as in "Ann (42)", or show
        // just "42" when there is no name.
        if (!m_layoutInfo->isContent && number != 0)
            caption = name.isEmpty() ? QString::number(number)
                                     : QStringLiteral("%1 (%2)").arg(name).arg(number);
        font.setPixelSize(int(qMax<qreal>(8, unit * 0.4)));
        painter.setFont(font);
        painter.setPen(QColor(170, 174, 182));
        painter.drawText(QRectF(0, centre.y() + unit * 1.2, area.width(), unit),
                         Qt::AlignHCenter | Qt::AlignTop, caption);
    }

    // Drawn after every picture, so the mark stays on top of the camera and the bars.
    if (m_micMute) {
        // A struck-through microphone in the top-left corner.
        const qreal s = qMax<qreal>(10, qMin(area.width(), area.height()) / 12);
        const QRectF mic(6 + s * 0.3, 6, s * 0.4, s * 0.65);
        painter.setPen(QPen(QColor(235, 80, 80), qMax<qreal>(1.5, s / 10)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(mic, s * 0.2, s * 0.2);
        painter.drawArc(QRectF(6 + s * 0.15, 6 + s * 0.3, s * 0.7, s * 0.55), 180 * 16, 180 * 16);
        painter.drawLine(QPointF(6 + s * 0.5, 6 + s * 0.85), QPointF(6 + s * 0.5, 6 + s));
        painter.drawLine(QPointF(6, 6), QPointF(6 + s, 6 + s));
    }

    if (m_enableBorder) {
        painter.setPen(QPen(QColor(90, 94, 102), 1));
        painter.setBrush(Qt::NoBrush);
        // Inset by half a pixel so that the 1 px line falls on whole pixels with antialiasing on.
        painter.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}
