/*
 * Sets up every label as plain, non-interactive text with no filled background; the styled
 * constructor runs the plain one first, then applies the font and colour.
 */
#include "KTLabel.h"

#include "KTViewStyle.h"

KTLabel::KTLabel(QWidget *parent) : KTLabel(QString(), parent) {}

KTLabel::KTLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAutoFillBackground(false);
    setText(text);
}

KTLabel::KTLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
    : KTLabel(text, parent)
{
    setFont(font);
    KTViewStyle::setTextColor(this, color);
}
