/*
 * Sets m_bInside on pointer enter and clears it on leave, then lets QLineEdit handle each event as
 * usual.
 */
#include "KTPerUserNameTextField.h"

#include <QEnterEvent>

KTPerUserNameTextField::KTPerUserNameTextField(QWidget *parent)
    : QLineEdit(parent)
{
}

void KTPerUserNameTextField::enterEvent(QEnterEvent *event)
{
    m_bInside = true;
    QLineEdit::enterEvent(event);
}

void KTPerUserNameTextField::leaveEvent(QEvent *event)
{
    m_bInside = false;
    QLineEdit::leaveEvent(event);
}
