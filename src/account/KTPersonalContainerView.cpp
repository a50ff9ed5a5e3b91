#include "KTPersonalContainerView.h"

#include "KTPerUserNameTextField.h"

#include <QMouseEvent>

KTPersonalContainerView::KTPersonalContainerView(QWidget *parent)
    : QWidget(parent)
{
}

KTPersonalContainerViewDelegate *KTPersonalContainerView::delegate() const
{
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void KTPersonalContainerView::setDelegate(KTPersonalContainerViewDelegate *delegate)
{
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

void KTPersonalContainerView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    KTPersonalContainerViewDelegate *d = delegate();
    if (!d || d->obtainTextFieldBeInside())
        return;
    if (!m_userNameTextField || !m_userNameTextField->isEditing())
        return;
    d->submitUserName();
}
