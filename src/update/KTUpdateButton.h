#pragma once

#include "shell/KTButton.h"

#include <QColor>

// A borderless button that draws only a filled rounded background, an optional border and
// its title centred (in the font and colour KTButtonCustom gives it). With a clear
// background and no title it draws nothing: a click catcher.
class KTUpdateButton : public KTButton {
    Q_OBJECT
public:
    explicit KTUpdateButton(QWidget *parent = nullptr);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    double cornerRadius() const { return m_radius; }
    void setCornerRadius(double radius);
    QColor borderColor() const { return m_borderColor; }
    int borderWidth() const { return m_borderWidth; }
    void setBorder(const QColor &color, int width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background = Qt::transparent;
    double m_radius = 0;
    QColor m_borderColor;
    int m_borderWidth = 0;
};
