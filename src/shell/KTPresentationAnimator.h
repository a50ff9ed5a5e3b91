#pragma once

#include <functional>

class KTBaseViewController;

// Animates how a presented screen appears over its presenter and goes again. The animator
// is not owned by the presentation: it must outlive it (the alert is its own animator; the
// sheet animator is a shared stateless instance).
class KTPresentationAnimator {
public:
    virtual ~KTPresentationAnimator() = default;

    virtual void animatePresentationOfViewController(KTBaseViewController *presented,
                                                     KTBaseViewController *presenter) = 0;
    // Must call `done` once the presented view has left its parent.
    virtual void animateDismissalOfViewController(KTBaseViewController *presented,
                                                  KTBaseViewController *presenter,
                                                  std::function<void()> done) = 0;

    // Fills the presenter's content view with the presented view, fading in and out over 0.4 s.
    static KTPresentationAnimator *sheet();
};
