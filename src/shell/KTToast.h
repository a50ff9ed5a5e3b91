#pragma once

#include <QString>

// A short message in a dark rounded box at the centre of the current window, fading out
// over 2 s after 0.8 s and then removed. Without a current window nothing is shown.
class KTToast {
public:
    static constexpr int kHoldMs = 800;
    static constexpr int kFadeMs = 2000;
    static constexpr int kMaxTextWidth = 240;

    static void show(const QString &text);
};
