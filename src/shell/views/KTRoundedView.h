#pragma once

#include <QColor>
#include <QRegion>
#include <QWidget>

// A plain view drawn like a layer-backed one: filled with one colour, with rounded corners and
// an optional border drawn inside its edges. Which corners are rounded can be chosen, so that
// two bands stacked in a card round only the card's outer corners. Its children are clipped
// to the corners only when asked. Clear and without a border it draws nothing.
class KTRoundedView : public QWidget {
    Q_OBJECT
public:
    enum Corner { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, AllCorners = 15 };

    explicit KTRoundedView(QWidget *parent = nullptr);
    explicit KTRoundedView(const QColor &color, QWidget *parent = nullptr);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    // The radius drawn: half the current height when circular.
    qreal cornerRadius() const;
    void setCornerRadius(qreal radius);
    // Half its current height, kept as the view is resized.
    void setCircular(bool circular);
    bool isCircular() const { return m_circular; }
    int roundedCorners() const { return m_corners; }
    void setRoundedCorners(int corners);
    QColor borderColor() const { return m_borderColor; }
    int borderWidth() const { return m_borderWidth; }
    void setBorder(const QColor &color, int width);
    // Cuts the children, too, to the rounded outline (with a pixel-sharp edge), as a layer that
    // masks to its bounds does.
    bool clipsChildren() const { return m_clipsChildren; }
    void setClipsChildren(bool clips);

    // The rounded outline as whole pixels, for QWidget::setMask, which clips children too.
    static QRegion roundedRegion(const QSize &size, qreal radius, int corners);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor m_background = Qt::transparent;
    qreal m_radius = 0;
    bool m_circular = false;
    int m_corners = AllCorners;
    QColor m_borderColor;
    int m_borderWidth = 0;
    bool m_clipsChildren = false;

    void updateMask();
};
