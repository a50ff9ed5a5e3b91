/*
 * Builds the entrance stack's root screen from a registered factory and lays it out within the
 * window's fixed size.
 */
#include "KTEntranceViewController.h"

#include "KTEntranceWindow.h"
#include "KTPlaceholderViewController.h"
#include "platform/KTPlacement.h"

namespace {
KTEntranceViewController::RootFactory &rootFactory()
{
    static KTEntranceViewController::RootFactory factory;
    return factory;
}
} // namespace

void KTEntranceViewController::setRootFactory(RootFactory factory)
{
    rootFactory() = std::move(factory);
}

void KTEntranceViewController::setupData()
{
    KTBaseNavigationController::setupData();
    // A factory that is unset, or one that returns null, leaves the placeholder as the root.
    KTBaseViewController *root = rootFactory() ? rootFactory()() : nullptr;
    if (!root)
        root = create<KTPlaceholderViewController>();
    setRootViewController(root);
}

void KTEntranceViewController::layoutViews()
{
    KTBaseNavigationController::layoutViews();
    // The stack's view takes exactly the window's 270 × 368.
    view()->setFixedSize(KTEntranceWindow::kWidth, KTEntranceWindow::kHeight);
    QWidget *rootView = rootViewController()->view();
    rootView->setParent(contentView());
    KTPlacement::place(rootView, [](const QSize &c, const QWidget *child) {
        // Equal minimum and maximum sizes mark a fixed-size root, which is centred; any other root
        // fills the content area.
        if (child->minimumSize() == child->maximumSize())
            return KTPlacement::centredRect(c, child->minimumSize());
        return QRect(QPoint(0, 0), c);
    });
    rootView->show();
}
