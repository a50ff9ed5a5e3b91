/*
 * A badge sized to its text: sizeHint adds 5 pixels on each side, the same margin paintEvent takes
 * off before drawing the centred text.
 */
#include "KTQTypeView.h"

#include "shell/views/KTViewStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
const QColor kOrange(254, 160, 51);
} // namespace

KTQTypeView::KTQTypeView(const QString &strType, QWidget *parent) : QWidget(parent), m_strType(strType) {}

QSize KTQTypeView::sizeHint() const
{
    const double text = QFontMetricsF(KTViewStyle::systemFont(11)).horizontalAdvance(m_strType);
    // Rounded up so a text width such as 30.4 still fits, giving 41 by 20.
    return {int(std::ceil(text)) + 10, 20};
}

void KTQTypeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // 3-pixel corners on a half-pixel inset keep the 1-pixel border sharp.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.fillPath(path, Qt::white);
    painter.setPen(QPen(kOrange, 1));
    painter.drawPath(path);
    painter.setFont(KTViewStyle::systemFont(11));
    painter.drawText(rect().adjusted(5, 0, -5, 0), Qt::AlignCenter, m_strType);
}
