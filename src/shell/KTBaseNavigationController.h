#pragma once

#include "KTBaseViewController.h"

#include <QList>
#include <QPointer>

class QAbstractAnimation;

// A screen stack: root at the bottom, top screen showing. Pushing slides the new screen in
// from the right while the covered one leaves to the left; popping is the reverse; both take
// 0.4 s, ease-in-ease-out. A covered screen stays on the stack with its view detached (so
// its appearance hooks run again when it comes back).
//
// Ownership: the stack owns every screen on it, the root included (they are its QObject
// children). A popped screen leaves the stack at the end of its slide and is deleted then
// (deleteLater); work it started with itself as context object is dropped with it.
//
// Pushing onto a stack without root and popping the root do nothing. An operation started
// while a slide runs first completes that slide.
//
// A popped screen is torn down as its pop begins (KTBaseViewController::tearDown); tearing
// the stack down tears down every screen on it, the top one first.
class KTBaseNavigationController : public KTBaseViewController {
    Q_OBJECT
public:
    static constexpr int kSlideDuration = 400;

    // The root screen; the owning window's root controller places its view.
    void setRootViewController(KTBaseViewController *controller);
    KTBaseViewController *rootViewController() const;
    KTBaseViewController *topViewController() const;
    // The screens on the stack, root first.
    QList<KTBaseViewController *> viewControllers() const;

    void pushViewController(KTBaseViewController *controller);
    void popViewController();
    bool isAnimating() const;
    // Pops, one after the other, every screen from the top down to the lowest one that holds
    // live media (nothing when none does), once a slide under way has completed.
    void popScreensHoldingLiveMedia();

protected:
    void tearDownScreen() override;

private:
    void finishRunningSlide();
    void attachForSlide(KTBaseViewController *controller, int x);
    void slide(KTBaseViewController *in, int inFrom, KTBaseViewController *out, int outTo,
               std::function<void()> finished);

    QList<QPointer<KTBaseViewController>> m_stack;
    QPointer<QAbstractAnimation> m_slide;
};
