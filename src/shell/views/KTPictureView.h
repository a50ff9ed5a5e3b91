#pragma once

#include <QIcon>
#include <QWidget>

// A background picture as wide as the view, its proportions kept, lying against the view's
// top or bottom edge; what does not fit is cut off. Clicks go through it to what lies below.
class KTPictureView : public QWidget {
    Q_OBJECT
public:
    KTPictureView(const QString &imageName, Qt::Alignment alignment, QWidget *parent = nullptr);

    QString imageName() const { return m_imageName; }
    Qt::Alignment alignment() const { return m_alignment; }
    // Where the picture is drawn, in the view's coordinates.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_imageName;
    Qt::Alignment m_alignment;
    QSize m_naturalSize;
};
