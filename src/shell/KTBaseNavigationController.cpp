/*
 * Keeps the screen stack as guarded pointers and moves screens with one parallel slide at a time.
 * Push and pop first complete any running slide, put the incoming view one content width beside
 * the visible area, raise presented views above it, then slide both views. The completion callback
 * detaches the covered or popped view and places the new top with the fill rule. m_slide marks the
 * running group and is cleared only by that same group.
 */
#include "KTBaseNavigationController.h"

#include "platform/KTEasing.h"
#include "platform/KTPlacement.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

void KTBaseNavigationController::setRootViewController(KTBaseViewController *controller)
{
    // Only an empty stack takes a root; a later call leaves the existing root in place.
    if (!controller || !m_stack.isEmpty())
        return;
    controller->requireCreated();
    controller->setParent(this);
    controller->setNavigationController(this);
    m_stack.append(controller);
}

KTBaseViewController *KTBaseNavigationController::rootViewController() const
{
    return m_stack.isEmpty() ? nullptr : m_stack.first().data();
}

KTBaseViewController *KTBaseNavigationController::topViewController() const
{
    return m_stack.isEmpty() ? nullptr : m_stack.last().data();
}

QList<KTBaseViewController *> KTBaseNavigationController::viewControllers() const
{
    QList<KTBaseViewController *> list;
    for (const auto &c : m_stack)
        if (c)
            list.append(c.data());
    return list;
}

bool KTBaseNavigationController::isAnimating() const
{
    return m_slide != nullptr;
}

void KTBaseNavigationController::finishRunningSlide()
{
    // Jumping to the end stops the group, so its finished handler runs at once and m_slide is
    // cleared before the caller goes on.
    if (m_slide)
        m_slide->setCurrentTime(m_slide->totalDuration());
}

void KTBaseNavigationController::attachForSlide(KTBaseViewController *controller, int x)
{
    QWidget *content = contentView();
    QWidget *v = controller->view();
    KTPlacement::remove(v);
    if (v->parentWidget() != content)
        v->setParent(content);
    v->setGeometry(x, 0, content->width(), content->height());
    KTPlacement::apply(v);
    v->raise();
    v->show();
}

void KTBaseNavigationController::slide(KTBaseViewController *in, int inFrom, KTBaseViewController *out,
                                       int outTo, std::function<void()> finished)
{
    auto *group = new QParallelAnimationGroup(this);
    auto addMove = [group](QWidget *v, QPoint from, QPoint to) {
        auto *anim = new QPropertyAnimation(v, "pos", group);
        anim->setDuration(kSlideDuration);
        anim->setStartValue(from);
        anim->setEndValue(to);
        anim->setEasingCurve(KTEaseInEaseOut());
        group->addAnimation(anim);
    };
    if (in)
        addMove(in->view(), QPoint(inFrom, 0), QPoint(0, 0));
    // The outgoing view is moved only while it sits in the content view; its placement rules are
    // lifted first, as for the incoming view.
    if (out && out->isViewLoaded() && out->view()->parentWidget() == contentView()) {
        KTPlacement::remove(out->view());
        addMove(out->view(), out->view()->pos(), QPoint(outTo, 0));
    }
    m_slide = group;
    // m_slide is cleared only if it still points at this group, then the caller's completion runs.
    connect(group, &QAbstractAnimation::finished, this, [this, group, finished = std::move(finished)] {
        if (m_slide == group)
            m_slide = nullptr;
        group->deleteLater();
        finished();
    });
    group->start();
}

void KTBaseNavigationController::pushViewController(KTBaseViewController *controller)
{
    // Ignored without a root or when the screen is already on the stack, so a screen appears on it
    // at most once.
    if (!controller || m_stack.isEmpty() || m_stack.contains(controller))
        return;
    controller->requireCreated();
    finishRunningSlide();
    controller->setParent(this);
    controller->setNavigationController(this);
    m_stack.append(controller);
    // E.g. with a stack [A, B], pushing C slides C in from x = width to 0 and B out to x = -width.
    QPointer<KTBaseViewController> from = m_stack.at(m_stack.size() - 2);
    QPointer<KTBaseViewController> to = controller;

    const int width = contentView()->width();
    attachForSlide(controller, width);
    raisePresentedViews();
    slide(controller, width, from, -width, [this, from, to] {
        // The covered view is hidden and detached unless that screen is the top again; hiding it
        // runs its disappear hook.
        if (from && from->isViewLoaded() && from != topViewController()) {
            from->view()->hide();
            from->view()->setParent(nullptr);
        }
        if (to && to->isViewLoaded() && to->view()->parentWidget() == contentView())
            KTPlacement::place(to->view(), KTPlacement::fill());
    });
}

void KTBaseNavigationController::popViewController()
{
    finishRunningSlide();
    if (m_stack.size() < 2)
        return;
    QPointer<KTBaseViewController> top = m_stack.last();
    QPointer<KTBaseViewController> below = m_stack.at(m_stack.size() - 2);
    // The screen ends what it started before it slides out.
    if (top)
        top->tearDown();

    const int width = contentView()->width();
    // The screen below starts one width to the left while the top slides out to +width; the top is
    // raised so it stays over the incoming view.
    attachForSlide(below, -width);
    if (top && top->isViewLoaded())
        top->view()->raise();
    raisePresentedViews();
    slide(below, -width, top, width, [this, top, below] {
        if (top) {
            if (top->isViewLoaded()) {
                top->view()->hide();
                top->view()->setParent(nullptr);
            }
            // The popped screen leaves the stack only here, so during its slide topViewController
            // still returns it.
            m_stack.removeAll(top);
            top->setNavigationController(nullptr);
            top->deleteLater();
        }
        if (below && below->isViewLoaded() && below->view()->parentWidget() == contentView())
            KTPlacement::place(below->view(), KTPlacement::fill());
    });
}

void KTBaseNavigationController::popScreensHoldingLiveMedia()
{
    // A screen on its way out stays on the stack until its slide ends: counted with it, the
    // pops would reach below the screens that hold live media.
    finishRunningSlide();
    // The scan stops at index 1, so the root is never counted; e.g. five screens with live media
    // at indices 2 and 4 give lowest 2 and 5 - 2 = 3 pops.
    qsizetype lowest = -1;
    for (qsizetype i = m_stack.size() - 1; i > 0; --i) {
        if (m_stack.at(i) && m_stack.at(i)->holdsLiveMedia())
            lowest = i;
    }
    // Each pop first completes the slide of the one before.
    for (qsizetype pops = lowest < 0 ? 0 : m_stack.size() - lowest; pops > 0; --pops)
        popViewController();
}

void KTBaseNavigationController::tearDownScreen()
{
    // Iterates over a copy, so changes to m_stack while screens tear down do not disturb the loop.
    const QList<QPointer<KTBaseViewController>> stack = m_stack;
    for (qsizetype i = stack.size() - 1; i >= 0; --i) {
        if (stack.at(i))
            stack.at(i)->tearDown();
    }
}
