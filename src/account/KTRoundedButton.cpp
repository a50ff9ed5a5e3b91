/*
 * Draws a flat push button as a filled rounded rectangle, then an optional image, then its title
 * centred on top, with nothing else from the button's own style. Each setter stores its value and
 * calls update(); the image setters also call updateGeometry, because the image's natural size
 * feeds sizeHint. setImage takes that size from the icon, and setImageNamed reads it from the
 * image file. paintEvent then uses it to fit the image into the button, keeping its proportions
 * unless Fill is chosen.
 */
#include "KTRoundedButton.h"

#include "shell/KTImage.h"

#include <QImageReader>
#include <QPainter>
#include <algorithm>

KTRoundedButton::KTRoundedButton(QWidget *parent)
    : QPushButton(parent)
{
    // No focus and a flat look: the button never takes the caret and shows no frame of its own.
    // With the default radius of 0 the corners stay square until setCornerRadius is called.
    setFocusPolicy(Qt::NoFocus);
    setFlat(true);
    setCursor(Qt::ArrowCursor);
}

void KTRoundedButton::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

double KTRoundedButton::cornerRadius() const
{
    // A stored radius of -1 on a 30-pixel-high button gives 15, a full pill shape that follows
    // later resizes.
    return m_cornerRadius < 0 ? height() / 2.0 : m_cornerRadius;
}

void KTRoundedButton::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    update();
}

void KTRoundedButton::setImage(const QIcon &image, ImageScaling scaling)
{
    m_image = image;
    // Asked once: a vector icon renders itself at the size it is asked for.
    m_naturalSize = image.isNull() ? QSize() : image.actualSize(QSize(256, 256));
    m_scaling = scaling;
    // Clearing the name leaves imageName() empty for an icon that was not looked up by name.
    m_imageName.clear();
    updateGeometry();
    update();
}

void KTRoundedButton::setImageNamed(const QString &name, ImageScaling scaling)
{
    m_image = KTImage::named(name);
    m_scaling = scaling;
    m_imageName = name;
    // If the file cannot be read, this size is invalid, and paintEvent then fits the image to the
    // whole button.
    m_naturalSize = QImageReader(KTImage::path(name)).size();
    updateGeometry();
    update();
}

QSize KTRoundedButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // The 2 extra pixels keep the title's advance from being cut off. For a title 40 wide and a
    // font 16 high the hint starts at 42x16.
    QSize hint(fm.horizontalAdvance(text()) + 2, fm.height());
    if (!m_image.isNull())
        hint = hint.expandedTo(m_naturalSize.boundedTo(QSize(64, 64)));
    return hint + QSize(4, 4);
}

QSize KTRoundedButton::minimumSizeHint() const
{
    // Callers are free to shrink the button to nothing; layouts get no lower limit from it.
    return QSize(0, 0);
}

void KTRoundedButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_background.alpha() > 0) {
        // The radius is capped at half the height, so a large stored radius still draws a pill and
        // never a distorted shape.
        const qreal radius = std::min<qreal>(cornerRadius(), height() / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(m_background);
        p.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    // A disabled button draws its image in the icon's Disabled mode.
    if (!m_image.isNull()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        if (m_scaling == ImageScaling::Fill) {
            // Both axes scaled independently, so the image covers the whole button.
            p.drawPixmap(rect(), m_image.pixmap(size(), devicePixelRatioF(), mode));
        } else {
            QSize natural = m_naturalSize;
            if (natural.isEmpty())
                natural = size();
            // A natural 100x50 image in a 60x60 button scales to 60x30. The centring below then
            // puts it at (0, 15).
            const QSize fitted = natural.scaled(size(), Qt::KeepAspectRatio);
            const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
            m_image.paint(&p, target, Qt::AlignCenter, mode);
        }
    }
    if (!text().isEmpty()) {
        p.setFont(font());
        p.setPen(palette().color(QPalette::ButtonText));
        // Single-line text centred over the whole rect; a title wider than the button is clipped,
        // not wrapped.
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
}
