#pragma once

#include "KTBaseNavigationController.h"

#include <functional>

// The screen stack of the entrance window. Its root screen (the login screen) comes from the
// root factory registered by whoever owns that screen; until one is registered the root is
// a plain placeholder. A root view of fixed size is centred; any other fills the window.
class KTEntranceViewController : public KTBaseNavigationController {
    Q_OBJECT
public:
    using RootFactory = std::function<KTBaseViewController *()>;
    static void setRootFactory(RootFactory factory);

protected:
    void setupData() override;
    void layoutViews() override;
};
