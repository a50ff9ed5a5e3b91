/*
 * Sets up the invisible button so that clicks never take keyboard focus.
 */
#include "KTClearButton.h"

KTClearButton::KTClearButton(QWidget *parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}
