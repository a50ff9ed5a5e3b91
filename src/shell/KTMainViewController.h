#pragma once

#include "KTBaseNavigationController.h"

#include <functional>

// The screen stack of the main window. Its root screen (the timetable) comes from the root
// factory registered by whoever owns that screen; until one is registered the root is a
// plain placeholder.
class KTMainViewController : public KTBaseNavigationController {
    Q_OBJECT
public:
    using RootFactory = std::function<KTBaseViewController *()>;
    static void setRootFactory(RootFactory factory);

protected:
    void setupData() override;
    void layoutViews() override;
};
