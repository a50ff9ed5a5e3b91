#pragma once

#include <QColor>
#include <QWidget>

// A plain view filled with one colour, with an optional border and rounded corners; the
// account screens' cards, rows, underlines and dividers.
class KTRoundedView : public QWidget {
    Q_OBJECT
public:
    explicit KTRoundedView(const QColor &background = Qt::transparent, QWidget *parent = nullptr);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }
    int borderWidth() const { return m_borderWidth; }
    void setBorder(const QColor &color, int width);
    // A radius below 0 means half the view's height, whatever its size.
    double cornerRadius() const;
    void setCornerRadius(double radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background;
    QColor m_borderColor = Qt::transparent;
    int m_borderWidth = 0;
    double m_cornerRadius = 0;
};
