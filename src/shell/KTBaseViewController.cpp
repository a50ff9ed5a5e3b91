/*
 * Implements the screen base. create<T>() marks the next constructed screen through a per-thread
 * counter and then runs setupData. view() builds a KTControllerView once, lays out the white
 * content view inside it and calls viewDidLoad. The view reports non-spontaneous shows and hides,
 * which become paired appear and disappear hooks. Each presented screen is recorded with its
 * animator, and both records are dropped when that screen is destroyed. A dismissal hands the
 * animator a callback that deletes the screen later.
 */
#include "KTBaseViewController.h"

#include "KTBaseNavigationController.h"
#include "KTPresentationAnimator.h"
#include "platform/KTOverlay.h"
#include "platform/KTPlacement.h"

#include <QEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QtGlobal>
#include <algorithm>

thread_local int KTBaseViewController::s_pendingCreations = 0;

// The view of a screen: tells its controller when it is shown, hidden and laid out. Its own
// handlers run after every event filter, so rules placed on it have run by then.
class KTControllerView : public QWidget {
public:
    explicit KTControllerView(KTBaseViewController *controller)
        : m_controller(controller)
    {
    }

    // Called before the controller deletes this view, so no event arriving during the deletion
    // calls into the controller.
    void detachController() { m_controller = nullptr; }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // Spontaneous show and hide events come from minimising and restoring the window.
        if (m_controller && !event->spontaneous())
            m_controller->viewShown();
    }

    void hideEvent(QHideEvent *event) override
    {
        QWidget::hideEvent(event);
        if (m_controller && !event->spontaneous())
            m_controller->viewHidden();
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Each resize counts as a layout pass for the controller.
        if (m_controller)
            m_controller->viewWillLayout();
    }

private:
    KTBaseViewController *m_controller;
};

KTBaseViewController::KTBaseViewController()
{
    // The first screen base constructed after create<T>() began belongs to that T.
    if (s_pendingCreations > 0) {
        --s_pendingCreations;
        m_madeByCreate = true;
    }
}

KTBaseViewController::~KTBaseViewController()
{
    // Set first, so show and hide reports during destruction run no hooks.
    m_destroying = true;
    // The screens this one holds (on its stack, presented) own their views, which may sit in
    // this one's: they go first, each leaving its views as Back leaves them, rather than after
    // this view has taken theirs down under them.
    QList<QPointer<KTBaseViewController>> held;
    // Kept as guarded pointers: a screen already gone by its turn reads as null, and deleting null
    // does nothing.
    for (KTBaseViewController *screen : findChildren<KTBaseViewController *>(Qt::FindDirectChildrenOnly))
        held.append(screen);
    for (const QPointer<KTBaseViewController> &screen : std::as_const(held))
        delete screen.data();
    if (m_view) {
        m_view->detachController();
        delete m_view.data();
    }
}

void KTBaseViewController::finishCreation()
{
    setupData();
    m_setUp = true;
}

void KTBaseViewController::requireCreated() const
{
    if (!m_madeByCreate || !m_setUp)
        qFatal("%s was not made with KTBaseViewController::create<T>(): its setupData never ran",
               metaObject()->className());
}

bool KTBaseViewController::isViewLoaded() const
{
    return m_view != nullptr;
}

QWidget *KTBaseViewController::view()
{
    // loadView sets m_isViewLayouted before layoutViews runs, so a view() call made during layout
    // returns the view being built rather than building another.
    if (!m_isViewLayouted) {
        requireCreated();
        loadView();
    }
    return m_view;
}

void KTBaseViewController::loadView()
{
    if (m_isViewLayouted)
        return;
    m_isViewLayouted = true;
    m_view = new KTControllerView(this);
    m_view->setAutoFillBackground(false);
    layoutViews();
    viewDidLoad();
}

void KTBaseViewController::layoutViews()
{
    QWidget *content = contentView();
    // A content view made before the view existed had no parent; it is moved into the view here.
    content->setParent(m_view);
    KTPlacement::place(content, KTPlacement::fill());
    content->show();
}

QWidget *KTBaseViewController::contentView()
{
    if (!m_contentView) {
        m_contentView = new QWidget(m_view);
        m_contentView->setAutoFillBackground(true);
        QPalette pal = m_contentView->palette();
        pal.setColor(QPalette::Window, Qt::white);
        m_contentView->setPalette(pal);
    }
    return m_contentView;
}

KTBaseNavigationController *KTBaseViewController::navigationController() const
{
    return m_navigationController.data();
}

void KTBaseViewController::setNavigationController(KTBaseNavigationController *nav)
{
    m_navigationController = nav;
}

void KTBaseViewController::viewShown()
{
    // m_appeared pairs the hooks: a second show without a hide in between runs nothing, and a hide
    // without a prior show runs nothing either.
    if (m_destroying || m_appeared)
        return;
    m_appeared = true;
    viewWillAppear();
    viewDidAppear();
}

void KTBaseViewController::viewHidden()
{
    if (m_destroying || !m_appeared)
        return;
    m_appeared = false;
    viewDidDisappear();
}

void KTBaseViewController::tearDown()
{
    if (m_tornDown)
        return;
    m_tornDown = true;
    // Presented screens are torn down before this screen's own tearDownScreen; guarded copies skip
    // any that are deleted on the way.
    QList<QPointer<KTBaseViewController>> presented;
    for (KTBaseViewController *p : m_presented)
        presented.append(p);
    for (const QPointer<KTBaseViewController> &p : presented)
        if (p)
            p->tearDown();
    tearDownScreen();
}

void KTBaseViewController::presentViewController(KTBaseViewController *controller, KTPresentationAnimator *animator)
{
    if (!controller || controller == this)
        return;
    requireCreated();
    controller->requireCreated();
    // A screen already presented here is ignored, so it is recorded only once.
    if (std::find(m_presented.begin(), m_presented.end(), controller) != m_presented.end())
        return;
    if (!animator)
        animator = KTPresentationAnimator::sheet();
    controller->setParent(this);
    controller->m_presenting = this;
    m_presented.push_back(controller);
    m_animators.emplace_back(controller, animator);
    // Whatever destroys a presented screen, both lists forget it; the handler compares addresses
    // only and never dereferences the dying screen.
    connect(controller, &QObject::destroyed, this, [this, controller] {
        std::erase(m_presented, controller);
        std::erase_if(m_animators, [controller](const auto &a) { return a.first == controller; });
    });
    animator->animatePresentationOfViewController(controller, this);
}

void KTBaseViewController::dismissViewController(KTBaseViewController *controller)
{
    auto it = std::find(m_presented.begin(), m_presented.end(), controller);
    if (it == m_presented.end())
        return;
    m_presented.erase(it);
    // Falls back to the sheet animator when no animator was recorded for this screen.
    KTPresentationAnimator *animator = KTPresentationAnimator::sheet();
    for (auto a = m_animators.begin(); a != m_animators.end(); ++a) {
        if (a->first == controller) {
            animator = a->second;
            m_animators.erase(a);
            break;
        }
    }
    // The guard covers a screen destroyed before the dismissal ends; deleteLater is queued only
    // for a live one.
    QPointer<KTBaseViewController> guard(controller);
    animator->animateDismissalOfViewController(controller, this, [guard] {
        if (guard)
            guard->deleteLater();
    });
}

void KTBaseViewController::raisePresentedViews()
{
    for (KTBaseViewController *p : m_presented) {
        if (p->isViewLoaded())
            p->view()->raise();
    }
}

namespace {

class KTSheetAnimator : public KTPresentationAnimator {
public:
    void animatePresentationOfViewController(KTBaseViewController *presented,
                                             KTBaseViewController *presenter) override
    {
        // The presented view is put over the presenter's content view by KTOverlay, with no slide.
        KTOverlay::present(presented->view(), presenter->contentView());
    }

    void animateDismissalOfViewController(KTBaseViewController *presented, KTBaseViewController *,
                                          std::function<void()> done) override
    {
        // Fades the view out over KTFade's default duration, then runs done, which queues the
        // screen's deletion.
        KTOverlay::dismiss(presented->view(), KTFade::kDefaultDuration, std::move(done));
    }
};

} // namespace

KTPresentationAnimator *KTPresentationAnimator::sheet()
{
    // A function-local static: made on first use and shared by every sheet presentation and
    // dismissal.
    static KTSheetAnimator animator;
    return &animator;
}
