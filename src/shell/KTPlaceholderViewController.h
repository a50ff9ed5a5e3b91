#pragma once

#include "KTBaseViewController.h"

// A plain white screen: the root of a window until the screen meant for it is registered.
class KTPlaceholderViewController : public KTBaseViewController {
    Q_OBJECT
};
