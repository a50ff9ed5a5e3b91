#pragma once

#include <QPushButton>

// The "+" button: a light fill with a dashed rounded border, its title drawn over both.
class KTDottedLineButton : public QPushButton {
    Q_OBJECT
public:
    explicit KTDottedLineButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
