#pragma once

#include "shell/KTBaseWindow.h"

// The transparent window of the launch offer and the launch download: no title bar and no
// window buttons, a clear background so that only the card shows, the size of its content,
// moved by dragging its background. The student cannot close it (neither the window
// manager's close nor the Window menu's) nor minimise it from the menus; it ends when the
// client replaces it or quits.
class KTUpdateInfoWindow : public KTBaseWindow {
    Q_OBJECT
public:
    explicit KTUpdateInfoWindow(KTBaseViewController *contentViewController, QWidget *parent = nullptr);

    bool isClosable() const override { return false; }
    bool isMinimizable() const override { return false; }

protected:
    void closeEvent(QCloseEvent *event) override;
};
