#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QAbstractButton;

// Titles of any button in a font and colour of the caller's, centred. Each call replaces the
// whole title: text, font, colour and underline. The colour goes through the button's
// palette (a style sheet that sets a text colour wins over it).
namespace KTButtonCustom {

void setTitle(QAbstractButton *button, const QString &title, const QFont &font, const QColor &color);
void setUnderLineTitle(QAbstractButton *button, const QString &title, const QFont &font, const QColor &color);

} // namespace KTButtonCustom
