/*
 * Draws a flat KTButton by hand in three layers: an optional filled rounded rectangle with a
 * border inset inside its edges, then an image either stretched or fitted with its aspect kept,
 * then the title centred in the palette's ButtonText colour. Both image setters record the image's
 * natural size once; sizeHint and proportional painting use that size, and the setters call
 * updateGeometry so layouts ask for the hint again. A negative corner radius is resolved against
 * the current height at each paint.
 */
#include "KTRoundedButton.h"

#include "shell/KTImage.h"

#include <QPainter>
#include <algorithm>

KTRoundedButton::KTRoundedButton(QWidget *parent)
    : KTButton(parent)
{
    setFlat(true);
    setCursor(Qt::ArrowCursor);
}

void KTRoundedButton::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

qreal KTRoundedButton::cornerRadius() const
{
    // A negative radius gives a pill shape: a height of 30 yields 15.
    return m_cornerRadius < 0 ? height() / 2.0 : m_cornerRadius;
}

void KTRoundedButton::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void KTRoundedButton::setBorder(const QColor &color, int width)
{
    m_borderColor = color;
    m_borderWidth = width;
    update();
}

QColor KTRoundedButton::titleColor() const
{
    return palette().color(QPalette::Active, QPalette::ButtonText);
}

void KTRoundedButton::setImage(const QIcon &image, ImageScaling scaling)
{
    m_image = image;
    // Asked once: a vector icon renders itself at the size it is asked for.
    m_naturalSize = image.isNull() ? QSize() : image.actualSize(QSize(256, 256));
    m_scaling = scaling;
    // An image given directly clears the name, so imageName() is empty unless the image was set by
    // name.
    m_imageName.clear();
    updateGeometry();
    update();
}

void KTRoundedButton::setImageNamed(const QString &name, ImageScaling scaling)
{
    m_image = KTImage::named(name);
    m_scaling = scaling;
    m_imageName = name;
    m_naturalSize = KTImage::naturalSize(name);
    updateGeometry();
    update();
}

void KTRoundedButton::setDisabledLook(DisabledLook look)
{
    m_disabledLook = look;
    update();
}

QSize KTRoundedButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // The hint is the title's width plus 2 by the font's line height, grown to the image's natural
    // size capped at 64x64, plus 4 each way. For example, a title 40 wide in a 16-pixel-high font
    // with a 100x100 image gives max(42x16, 64x64) + 4 = 68x68.
    QSize hint(fm.horizontalAdvance(text()) + 2, fm.height());
    if (!m_image.isNull())
        hint = hint.expandedTo(m_naturalSize.boundedTo(QSize(64, 64)));
    return hint + QSize(4, 4);
}

QSize KTRoundedButton::minimumSizeHint() const
{
    return QSize(0, 0);
}

void KTRoundedButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Opacity 0.5 applies to everything painted after it: fill, border, image and title alike.
    if (!isEnabled() && m_disabledLook == DisabledLook::Dimmed)
        p.setOpacity(0.5);
    if (m_background.alpha() > 0 || m_borderWidth > 0) {
        // A border lies inside the edges, as a layer's border does.
        const qreal half = m_borderWidth / 2.0;
        const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
        // The radius is capped at half of each side of the inset rectangle. For example, a 40x20
        // button with a border of 2 has an inset rectangle of 38x18, so the radius is
        // min(cornerRadius, 19, 9) = 9.
        const qreal radius = std::min({cornerRadius(), r.width() / 2, r.height() / 2});
        p.setPen(m_borderWidth > 0 ? QPen(m_borderColor, m_borderWidth) : QPen(Qt::NoPen));
        p.setBrush(m_background);
        p.drawRoundedRect(r, radius, radius);
    }
    if (!m_image.isNull()) {
        if (m_scaling == ImageScaling::Fill) {
            // Both axes scaled independently, so the image covers the whole button.
            p.drawPixmap(rect(), m_image.pixmap(size(), devicePixelRatioF()));
        } else {
            QSize natural = m_naturalSize;
            // Without a known natural size the target becomes the whole button, and QIcon::paint
            // centres the icon within it.
            if (natural.isEmpty())
                natural = size();
            const QSize fitted = natural.scaled(size(), Qt::KeepAspectRatio);
            // The fitted image is centred. For example, a natural size of 32x16 in a 40x40 button
            // fits to 40x20, placed at (0, 10).
            const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
            m_image.paint(&p, target, Qt::AlignCenter);
        }
    }
    if (!text().isEmpty()) {
        p.setFont(font());
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
}
