#pragma once

class KTLoginSwitchView;

// Hears that the student picked another tab of a KTLoginSwitchView (`switchView` with the
// view and the new index).
class KTLoginSwitchViewDelegate {
public:
    virtual ~KTLoginSwitchViewDelegate() = default;
    virtual void switchView(KTLoginSwitchView *switchView, long index) = 0;
};
