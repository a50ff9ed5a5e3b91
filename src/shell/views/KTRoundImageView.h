#pragma once

#include <QColor>
#include <QLabel>

// A picture stretched to fill the view, over a background colour, clipped to rounded corners
// (a circle when circular), with an optional ring inside its edge: head images and covers.
// Fed by KTImageLoader like any label.
class KTRoundImageView : public QLabel {
    Q_OBJECT
public:
    explicit KTRoundImageView(QWidget *parent = nullptr);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }
    qreal borderWidth() const { return m_borderWidth; }
    void setBorder(const QColor &color, qreal width);
    // The radius drawn: half the current height when circular.
    qreal cornerRadius() const;
    void setCornerRadius(qreal radius);
    void setCircular(bool circular);
    bool isCircular() const { return m_circular; }

    QSize sizeHint() const override { return {}; }
    QSize minimumSizeHint() const override { return {}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background = Qt::transparent;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 0;
    qreal m_radius = 0;
    bool m_circular = false;
};
