/*
 * Draws a button that never takes focus, in one of two ways: as a styled push button with its
 * pressed and focus states removed, or, once setImage() has stored an icon, as that icon fitted to
 * the button with the title on top. setImage() caches the picture's natural size, and paintEvent()
 * uses it when fitting.
 */
#include "KTButton.h"

#include "KTImage.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <cmath>

KTButton::KTButton(QWidget *parent)
    : KTButton(QString(), parent)
{
}

KTButton::KTButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void KTButton::setImage(const QIcon &image)
{
    m_image = image;
    m_imageNaturalSize = KTImage::naturalSize(image);
    update();
}

QSize KTButton::sizeHint() const
{
    QSize hint = QPushButton::sizeHint();
    // The extra width is the current height ÷ 1.14, rounded: a button 32 pixels high gains 28
    // pixels.
    hint.rwidth() += int(std::lround(height() / 1.14));
    return hint;
}

void KTButton::paintEvent(QPaintEvent *)
{
    if (m_image.isNull()) {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.state &= ~(QStyle::State_Sunken | QStyle::State_HasFocus);
        if (!isChecked())
            option.state |= QStyle::State_Raised;
        p.drawControl(QStyle::CE_PushButton, option);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image's natural proportions, scaled up or down to fit the button.
    QSize natural = m_imageNaturalSize;
    if (natural.isEmpty())
        natural = size();
    // For example, a 40 × 20 picture in a 100 × 30 button fits to 60 × 30 and is drawn starting at
    // x 20, y 0.
    const QSize fitted = natural.scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    m_image.paint(&p, target, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    if (!text().isEmpty()) {
        p.setFont(font());
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
}
