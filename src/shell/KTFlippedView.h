#pragma once

#include <QWidget>

// A plain container whose origin is the top-left corner with y growing downwards, which is
// how every Qt widget already counts; it draws nothing of its own.
class KTFlippedView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    bool isFlipped() const { return true; }
};
