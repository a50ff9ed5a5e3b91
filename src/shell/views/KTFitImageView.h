#pragma once

#include <QIcon>
#include <QWidget>

// A named picture scaled proportionally up or down to fit the view, centred. It takes no
// room of its own (its owner sizes it) and lets clicks through to what lies below.
class KTFitImageView : public QWidget {
    Q_OBJECT
public:
    explicit KTFitImageView(const QString &imageName, QWidget *parent = nullptr);

    QString imageName() const { return m_imageName; }
    void setImageName(const QString &imageName);
    // Where the picture is drawn, in the view's coordinates.
    QRect pictureRect() const;

    QSize sizeHint() const override { return {}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_imageName;
    QSize m_naturalSize;
};
