/*
 * Sets a button's text, font, underline and a single colour in one call. Both public functions go
 * through applyTitle() and differ only in the underline flag.
 */
#include "KTButtonCustom.h"

#include <QAbstractButton>

namespace {

void applyTitle(QAbstractButton *button, const QString &title, QFont font, const QColor &color, bool underline)
{
    if (!button)
        return;
    font.setUnderline(underline);
    QPalette pal = button->palette();
    // The colour goes into all three colour groups and all three text roles, so the title keeps it
    // when the button is disabled or its window is inactive.
    for (auto role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) {
        pal.setColor(QPalette::Active, role, color);
        pal.setColor(QPalette::Inactive, role, color);
        pal.setColor(QPalette::Disabled, role, color);
    }
    button->setPalette(pal);
    button->setFont(font);
    button->setText(title);
}

} // namespace

namespace KTButtonCustom {

void setTitle(QAbstractButton *button, const QString &title, const QFont &font, const QColor &color)
{
    applyTitle(button, title, font, color, false);
}

void setUnderLineTitle(QAbstractButton *button, const QString &title, const QFont &font, const QColor &color)
{
    applyTitle(button, title, font, color, true);
}

} // namespace KTButtonCustom
