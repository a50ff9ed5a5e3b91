#pragma once

#include "KTBaseWindow.h"

// The small sign-in window: exactly 270 × 368, only a close button, moved by dragging any
// part of its background.
class KTEntranceWindow : public KTBaseWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 368;

    explicit KTEntranceWindow(QWidget *parent = nullptr);
};
