/*
 * Draws one line of text as a painter path: the outline is stroked first in the edge colour, then
 * the glyph shape is filled in the body colour over it. Setters that change the text's size (text,
 * edge width) also call updateGeometry so layouts ask sizeHint again, while colour and alignment
 * setters only repaint. A font change refreshes the size hint the same way.
 */
#include "KTColorEdgeTextField.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

KTColorEdgeTextField::KTColorEdgeTextField(const QColor &colorBody, const QColor &colorEdge, qint64 edgeWidth,
                                           QWidget *parent)
    : QWidget(parent), m_colorBody(colorBody), m_colorEdge(colorEdge), m_edgeWidth(edgeWidth)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KTColorEdgeTextField::setColorBody(const QColor &color)
{
    m_colorBody = color;
    update();
}

void KTColorEdgeTextField::setColorEdge(const QColor &color)
{
    m_colorEdge = color;
    update();
}

void KTColorEdgeTextField::setEdgeWidth(qint64 width)
{
    m_edgeWidth = width;
    updateGeometry();
    update();
}

void KTColorEdgeTextField::setText(const QString &text)
{
    // Equal text skips both the relayout and the repaint.
    if (m_text == text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void KTColorEdgeTextField::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QSize KTColorEdgeTextField::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // A negative edge width counts as none. For example, 40 px of text with edge 6 gives a hint
    // width of 40 + 6 + 4 = 50.
    const qreal edge = qMax<qint64>(m_edgeWidth, 0);
    return QSizeF(metrics.horizontalAdvance(m_text) + edge + 4, metrics.height() + edge).toSize();
}

void KTColorEdgeTextField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void KTColorEdgeTextField::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    const QFontMetricsF metrics(font());
    const qreal textWidth = metrics.horizontalAdvance(m_text);
    qreal x = 0;
    // Without a horizontal flag the text starts at x = 0. Centred text 60 wide in a 100 px widget
    // starts at x = 20.
    if (m_alignment & Qt::AlignHCenter)
        x = (width() - textWidth) / 2;
    else if (m_alignment & Qt::AlignRight)
        x = width() - textWidth;
    // y is the baseline. For vertical centring with height 30, font height 20 and ascent 16, the
    // baseline is 5 + 16 = 21.
    qreal y = metrics.ascent();
    if (m_alignment & Qt::AlignVCenter)
        y = (height() - metrics.height()) / 2 + metrics.ascent();
    else if (m_alignment & Qt::AlignBottom)
        y = height() - metrics.descent();

    QPainterPath path;
    path.addText(QPointF(x, y), font(), m_text);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke goes first so that the fill then covers its inner half, leaving only the outer
    // half visible as the edge.
    if (m_edgeWidth > 0) {
        painter.strokePath(path, QPen(m_colorEdge, qreal(m_edgeWidth), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    painter.fillPath(path, m_colorBody);
}
