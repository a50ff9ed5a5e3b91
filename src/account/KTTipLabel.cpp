/*
 * Draws a label's text itself: it wraps at any character to the current width and centres a block
 * of at most maximumLines lines both ways. visibleLines does the wrapping with QTextLayout, and
 * paintEvent only stacks the lines it returns.
 */
#include "KTTipLabel.h"

#include <QPainter>
#include <QTextLayout>

KTTipLabel::KTTipLabel(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

QStringList KTTipLabel::visibleLines() const
{
    QStringList lines;
    const QString content = text();
    // An empty text or a zero width gives no lines, and paintEvent then draws nothing.
    if (content.isEmpty() || width() <= 0)
        return lines;
    QTextLayout layout(content, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width());
        // With the default of 2, the first wrapped line is kept as laid out and the second takes
        // everything after it, elided at the right edge. With 1, the first line itself is the
        // elided rest. At 0 or below this never matches, and every wrapped line is kept.
        if (lines.size() == m_maximumLines - 1) {
            // The last line that fits takes the rest of the text, cut off at the end.
            const QString rest = content.mid(line.textStart());
            lines << fontMetrics().elidedText(rest, Qt::ElideRight, width());
            break;
        }
        lines << content.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

void KTTipLabel::paintEvent(QPaintEvent *)
{
    const QStringList lines = visibleLines();
    if (lines.isEmpty())
        return;
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const int lineHeight = fontMetrics().height();
    // Centres the block vertically. For a 48-high label, a 17-pixel line and two lines, y starts
    // at 7. Too many lines give a negative start, and the top line is clipped.
    int y = (height() - lineHeight * int(lines.size())) / 2;
    for (const QString &line : lines) {
        p.drawText(QRect(0, y, width(), lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}
