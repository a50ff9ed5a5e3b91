#pragma once

#include <QColor>
#include <QFont>

class QWidget;

// The type and text colours every screen sets on its views.
namespace KTViewStyle {

// The system font at a size in pixels (the "points" of the layouts), rounded to whole pixels
// and never below 1.
QFont systemFont(double pixels, bool bold = false);
QFont systemFont(double pixels, QFont::Weight weight);
// The largest pixel size up to `font`'s own, and not below `minimumPixels`, at which `text`
// fits within `width`.
int fittingPixelSize(const QFont &font, const QString &text, int width, int minimumPixels = 1);
// The colour a label or text field draws its text in, whatever its state.
void setTextColor(QWidget *widget, const QColor &color);
// Gives `widget` a tooltip that shows `text` as it stands. Qt reads a tooltip as markup when it
// looks like markup, so a server's "<b>notes</b>.pdf" would lose its tags unless escaped.
void setPlainToolTip(QWidget *widget, const QString &text);

} // namespace KTViewStyle
