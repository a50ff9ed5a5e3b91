#pragma once

#include <QColor>
#include <QLabel>

// The student's head image in the timetable's header: the picture stretched to fill a circle
// over a background colour, with a ring around it. Fed by KTImageLoader like any label.
class KTHeadImageView : public QLabel {
    Q_OBJECT
public:
    explicit KTHeadImageView(QWidget *parent = nullptr);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }
    qreal borderWidth() const { return m_borderWidth; }
    void setBorder(const QColor &color, qreal width);
    // Corner radius; the timetable keeps it at half the height.
    qreal cornerRadius() const { return m_radius; }
    void setCornerRadius(qreal radius);

    QSize sizeHint() const override { return {}; }
    QSize minimumSizeHint() const override { return {}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background = Qt::transparent;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 0;
    qreal m_radius = 0;
};
