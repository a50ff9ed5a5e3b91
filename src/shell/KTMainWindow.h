#pragma once

#include "KTBaseWindow.h"

// The resizable main window. Its content is at least 960 × 600 and never higher than
// 0.625 × its width (a 1600-wide window is at most 1000 high); in full screen the screen
// decides. It shows the application menu as its menu bar.
class KTMainWindow : public KTBaseWindow {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 960;
    static constexpr int kMinimumHeight = 600;
    static constexpr double kMaximumHeightRatio = 0.625;

    explicit KTMainWindow(QWidget *parent = nullptr);

    bool showsMenuBar() const override { return true; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void limitHeight();
};
