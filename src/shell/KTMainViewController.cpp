/*
 * Builds the main window's screen stack. setupData takes its root screen from the process-wide
 * root factory, falling back to a placeholder when no factory is set or the factory returns null.
 * layoutViews gives the stack's view the main window's minimum size and makes the root's view fill
 * the content view.
 */
#include "KTMainViewController.h"

#include "KTMainWindow.h"
#include "KTPlaceholderViewController.h"
#include "platform/KTPlacement.h"

namespace {
KTMainViewController::RootFactory &rootFactory()
{
    // One factory for the whole process. Each setRootFactory call replaces it, and only stacks set
    // up after that call use the new one.
    static KTMainViewController::RootFactory factory;
    return factory;
}
} // namespace

void KTMainViewController::setRootFactory(RootFactory factory)
{
    rootFactory() = std::move(factory);
}

void KTMainViewController::setupData()
{
    KTBaseNavigationController::setupData();
    KTBaseViewController *root = rootFactory() ? rootFactory()() : nullptr;
    if (!root)
        root = create<KTPlaceholderViewController>();
    setRootViewController(root);
}

void KTMainViewController::layoutViews()
{
    KTBaseNavigationController::layoutViews();
    view()->setMinimumSize(KTMainWindow::kMinimumWidth, KTMainWindow::kMinimumHeight);
    QWidget *rootView = rootViewController()->view();
    rootView->setParent(contentView());
    KTPlacement::place(rootView, KTPlacement::fill());
    rootView->show();
}
