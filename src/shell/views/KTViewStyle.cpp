/*
 * Helpers for fonts, text colour and tooltips that screens apply to their widgets; each changes
 * only the font, palette or tooltip it returns or is given.
 */
#include "KTViewStyle.h"

#include <QFontMetrics>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace KTViewStyle {

QFont systemFont(double pixels, bool bold)
{
    return systemFont(pixels, bold ? QFont::Bold : QFont::Normal);
}

QFont systemFont(double pixels, QFont::Weight weight)
{
    QFont font;
    // Rounded to whole pixels and at least 1: 0.4 gives 1 and 12.5 gives 13.
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setWeight(weight);
    return font;
}

int fittingPixelSize(const QFont &font, const QString &text, int width, int minimumPixels)
{
    QFont trial = font;
    int pixels = font.pixelSize();
    // Shrinks one pixel at a time from the font's own size and stops at the first size that fits;
    // when none above the minimum fits, the result is the minimum. A font sized in points reports
    // a pixel size of -1, so the loop never runs and the minimum is returned.
    for (; pixels > minimumPixels; --pixels) {
        trial.setPixelSize(pixels);
        if (QFontMetrics(trial).horizontalAdvance(text) <= width)
            break;
    }
    return std::max(pixels, minimumPixels);
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette pal = widget->palette();
    // Both WindowText, used by labels, and Text, used by editable fields, are set.
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    widget->setPalette(pal);
}

void setPlainToolTip(QWidget *widget, const QString &text)
{
    // A text that does not look like markup is shown as plain text already; escaping it would
    // show the entities themselves.
    widget->setToolTip(Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text);
}

} // namespace KTViewStyle
