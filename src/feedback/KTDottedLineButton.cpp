#include "KTDottedLineButton.h"

#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kFill(254, 251, 238);
const QColor kDash(111, 82, 51);
constexpr qreal kRadius = 6;
constexpr qreal kLineWidth = 1.5;
} // namespace

KTDottedLineButton::KTDottedLineButton(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
}

void KTDottedLineButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The line is drawn inside the edges, so that none of it is cut off.
    const QRectF outline = QRectF(rect()).adjusted(kLineWidth / 2, kLineWidth / 2, -kLineWidth / 2, -kLineWidth / 2);
    QPainterPath path;
    path.addRoundedRect(outline, kRadius, kRadius);
    painter.fillPath(path, kFill);
    QPen pen(kDash, kLineWidth, Qt::CustomDashLine, Qt::RoundCap);
    // The pattern is in units of the line's width: 4 drawn, 4 left out.
    pen.setDashPattern({4 / kLineWidth, 4 / kLineWidth});
    pen.setDashOffset(0);
    painter.setPen(pen);
    painter.drawPath(path);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
