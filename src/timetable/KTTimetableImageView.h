#pragma once

#include <QColor>
#include <QLabel>

// An image view whose picture is stretched to fill it, over a background colour, clipped to
// rounded corners (a circle when it is circular). Fed by KTImageLoader like any label.
class KTTimetableImageView : public QLabel {
    Q_OBJECT
public:
    explicit KTTimetableImageView(QWidget *parent = nullptr);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    // Corner radius of half the current height.
    void setCircular(bool circular);
    bool isCircular() const { return m_circular; }

    QSize sizeHint() const override { return {}; }
    QSize minimumSizeHint() const override { return {}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background = Qt::transparent;
    bool m_circular = false;
};
