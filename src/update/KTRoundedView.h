#pragma once

#include <QColor>
#include <QWidget>

// A plain view filled with one colour, with rounded corners and an optional border drawn
// inside its edges: the stand-in for a layer-backed view with a background colour, a corner
// radius and a border. Which corners are rounded can be chosen, so that two bands stacked
// in a card round only the card's outer corners.
class KTRoundedView : public QWidget {
    Q_OBJECT
public:
    enum Corner { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, AllCorners = 15 };

    explicit KTRoundedView(const QColor &color = Qt::transparent, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    double cornerRadius() const { return m_radius; }
    void setCornerRadius(double radius);
    void setRoundedCorners(int corners);
    int roundedCorners() const { return m_corners; }
    QColor borderColor() const { return m_borderColor; }
    int borderWidth() const { return m_borderWidth; }
    void setBorder(const QColor &color, int width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    double m_radius = 0;
    int m_corners = AllCorners;
    QColor m_borderColor;
    int m_borderWidth = 0;
};
