#pragma once

#include <QWidget>

// The download's progress bar: a track of white at 40 % opacity with rounded ends, filled
// in white from the left over floor(value / maximum × width) pixels, clipped to the
// rounded track.
class KTUpdateProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit KTUpdateProgressIndicator(QWidget *parent = nullptr);

    double doubleValue() const { return m_value; }
    void setDoubleValue(double value);
    double minValue() const { return m_min; }
    double maxValue() const { return m_max; }
    void setMinValue(double v) { m_min = v; update(); }
    void setMaxValue(double v) { m_max = v; update(); }
    double cornerRadius() const { return m_radius; }
    void setCornerRadius(double radius);

    // The filled width for the current value and width.
    int fillWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value = 0;
    double m_min = 0;
    double m_max = 100;
    double m_radius = 0;
};
