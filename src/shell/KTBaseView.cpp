/*
 * Implements two-phase creation of composite views. create<T>() raises a per-thread counter that
 * the next KTBaseView constructor consumes to mark itself, then runs setupData. After setup, every
 * parent change lays the view out again. A view not made by create stops the client with a fatal
 * message when it is attached or polished.
 */
#include "KTBaseView.h"

#include "platform/KTPlacement.h"

#include <QEvent>
#include <QtGlobal>

// Per thread, so creations on different threads never consume each other's count.
thread_local int KTBaseView::s_pendingCreations = 0;

KTBaseView::KTBaseView(QWidget *parent)
    : QWidget(parent)
{
    if (s_pendingCreations > 0) {
        --s_pendingCreations;
        m_madeByCreate = true;
    }
}

void KTBaseView::finishCreation()
{
    setupData();
    m_setUp = true;
    // A parent given at construction was attached before this class could hear of it.
    if (parentWidget())
        layoutViews();
}

void KTBaseView::requireCreated() const
{
    if (!m_madeByCreate || !m_setUp)
        qFatal("%s was not made with KTBaseView::create<T>(): its setupData never ran",
               metaObject()->className());
}

QWidget *KTBaseView::contentView()
{
    if (!m_contentView)
        m_contentView = new QWidget(this);
    return m_contentView;
}

void KTBaseView::layoutViews()
{
    QWidget *content = contentView();
    if (content->parentWidget() != this)
        content->setParent(this);
    KTPlacement::place(content, KTPlacement::fill());
    content->show();
}

bool KTBaseView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        // Parent changes during construction (before setupData) are handled by create().
        if (m_setUp && parentWidget())
            layoutViews();
        else if (!m_madeByCreate && parentWidget())
            requireCreated();
        break;
    case QEvent::Polish:
        // Polish comes before a widget is first shown, so a view made without create is caught
        // before it appears.
        if (!m_madeByCreate)
            requireCreated();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}
