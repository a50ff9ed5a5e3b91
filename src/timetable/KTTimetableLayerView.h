#pragma once

#include <QColor>
#include <QWidget>

// A plain view drawn like a layer-backed one: a background colour, rounded corners and an
// optional border. Its children are not clipped to the corners.
class KTTimetableLayerView : public QWidget {
    Q_OBJECT
public:
    explicit KTTimetableLayerView(QWidget *parent = nullptr);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    qreal cornerRadius() const { return m_radius; }
    void setCornerRadius(qreal radius);
    // Half its current height, kept as the view is resized.
    void setCircular(bool circular);
    bool isCircular() const { return m_circular; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background = Qt::transparent;
    qreal m_radius = 0;
    bool m_circular = false;
};
