#pragma once

#include <QPushButton>

// A borderless button that draws nothing: a click area laid over other views.
class KTClearButton : public QPushButton {
    Q_OBJECT
public:
    explicit KTClearButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {}; }

protected:
    void paintEvent(QPaintEvent *) override {}
};
