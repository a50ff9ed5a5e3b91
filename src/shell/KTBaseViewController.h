#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <utility>
#include <vector>

class KTBaseNavigationController;
class KTPresentationAnimator;
class KTControllerView;

// Base of every screen. A screen sets up its data at construction (`setupData`) and builds
// its view once, the first time `view()` is asked for (`loadView`, then `layoutViews`, which
// subclasses extend after calling the base, placing their subviews in `contentView()`).
//
// Make screens with `KTBaseViewController::create<T>(args...)`: it constructs T and then runs
// T's `setupData`, which a base constructor cannot do. A screen made otherwise stops the
// client with a fatal message as soon as its view is used or it is put on a stack.
//
// Ownership: a screen is a QObject that owns its view and the views inside it. The screen
// stack owns the screens on it (they are its QObject children); a popped screen is deleted
// at the end of its slide. A presenting screen owns what it presents until the dismissal has
// finished. A screen deleted deletes the screens it owns before its view, so that each of them
// leaves its views as it does when it goes alone. A REST request made by a screen should pass
// the screen as its context object, so that a reply arriving after the screen has been popped
// is dropped rather than touching it.
//
// Appearance hooks follow the view: `viewWillAppear`/`viewDidAppear` when it becomes visible
// (attached to a shown window, or its window shown), `viewDidDisappear` when it stops being
// visible (detached, or its window hidden). Minimising and restoring the window run no hooks.
class KTBaseViewController : public QObject {
    Q_OBJECT
public:
    ~KTBaseViewController() override;

    template <class T, class... Args>
    static T *create(Args &&...args)
    {
        ++s_pendingCreations;
        T *controller = new T(std::forward<Args>(args)...);
        controller->finishCreation();
        return controller;
    }

    // The screen's view, built on first use.
    QWidget *view();
    bool isViewLoaded() const;
    bool isViewLayouted() const { return m_isViewLayouted; }
    // White, filling the view; the screen's subviews go here. Made on first use.
    QWidget *contentView();
    // The stack that holds this screen, or null before it is put on one.
    KTBaseNavigationController *navigationController() const;
    bool isAppeared() const { return m_appeared; }

    // Presents `controller` over this screen, taking ownership of it until it is dismissed.
    // Without an animator the sheet animator is used.
    void presentViewController(KTBaseViewController *controller, KTPresentationAnimator *animator = nullptr);
    // Dismisses a screen presented by this one; it is deleted once its dismissal has finished.
    void dismissViewController(KTBaseViewController *controller);
    const std::vector<KTBaseViewController *> &presentedViewControllers() const { return m_presented; }
    KTBaseViewController *presentingViewController() const { return m_presenting; }

    // Live resize of the main window (sent by its window controller); nothing in the base.
    virtual void windowWillStartResize() {}
    virtual void windowDidEndResize() {}

    // Ends what the screen started (a call, a connection, players, a recording), whatever makes
    // it go: popped off its stack (Back), its window replaced (a sign-out, a log-out), the
    // client quitting. Screens it presents are torn down first. Runs once; the screen does
    // nothing more afterwards and is deleted by its owner as before.
    void tearDown();
    // Whether the screen plays or captures while it is shown (a call, a stream, a player, a
    // recording): it ends when the student closes its window instead of going on unseen.
    virtual bool holdsLiveMedia() const { return false; }

protected:
    KTBaseViewController();

    virtual void setupData() {}
    virtual void loadView();
    virtual void layoutViews();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewDidDisappear() {}
    // Each layout pass, once the geometry of every placed subview is final.
    virtual void viewWillLayout() {}
    // What tearDown() ends for this screen; it never waits on a worker.
    virtual void tearDownScreen() {}

    // Raises the views of presented screens above anything added to the content view since.
    void raisePresentedViews();

private:
    friend class KTBaseNavigationController;
    friend class KTControllerView;

    void finishCreation();
    void requireCreated() const;
    void viewShown();
    void viewHidden();
    void setNavigationController(KTBaseNavigationController *nav);

    static thread_local int s_pendingCreations;

    QPointer<KTControllerView> m_view;
    QPointer<QWidget> m_contentView;
    QPointer<KTBaseNavigationController> m_navigationController;
    QPointer<KTBaseViewController> m_presenting;
    std::vector<KTBaseViewController *> m_presented;
    std::vector<std::pair<KTBaseViewController *, KTPresentationAnimator *>> m_animators;
    bool m_madeByCreate = false;
    bool m_setUp = false;
    bool m_isViewLayouted = false;
    bool m_appeared = false;
    bool m_destroying = false;
    bool m_tornDown = false;
};
