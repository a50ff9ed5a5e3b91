/*
 * Holds its delegate weakly and turns a press on its background into a nickname submit while the
 * name field is being edited; every press is accepted.
 */
#include "KTPersonalContainerView.h"

#include "KTPerUserNameTextField.h"

#include <QMouseEvent>

KTPersonalContainerView::KTPersonalContainerView(QWidget *parent)
    : QWidget(parent)
{
}

KTPersonalContainerViewDelegate *KTPersonalContainerView::delegate() const
{
    return m_delegate.get();
}

void KTPersonalContainerView::setDelegate(KTPersonalContainerViewDelegate *delegate)
{
    m_delegate = delegate;
}

void KTPersonalContainerView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    KTPersonalContainerViewDelegate *d = delegate();
    // Nothing is submitted without a delegate or when the delegate's obtainTextFieldBeInside
    // returns true.
    if (!d || d->obtainTextFieldBeInside())
        return;
    if (!m_userNameTextField || !m_userNameTextField->isEditing())
        return;
    d->submitUserName();
}
