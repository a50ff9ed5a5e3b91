#pragma once

#include <QColor>
#include <QIcon>
#include <QPushButton>

// A borderless button drawn as a filled rounded rectangle (or only its image) with its title
// centred over it: the login button, the update button, the personal centre's and password
// change's image buttons. It takes no keyboard focus.
class KTRoundedButton : public QPushButton {
    Q_OBJECT
public:
    enum class ImageScaling { Fill, Proportional };

    explicit KTRoundedButton(QWidget *parent = nullptr);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    // A radius below 0 means half the button's height, whatever its size.
    double cornerRadius() const;
    void setCornerRadius(double radius);
    QIcon image() const { return m_image; }
    void setImage(const QIcon &image, ImageScaling scaling = ImageScaling::Proportional);
    // The name the image was looked up by (KTImage::named), for callers that switch images.
    QString imageName() const { return m_imageName; }
    void setImageNamed(const QString &name, ImageScaling scaling = ImageScaling::Proportional);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background = Qt::transparent;
    double m_cornerRadius = 0;
    QIcon m_image;
    QString m_imageName;
    QSize m_naturalSize;
    ImageScaling m_scaling = ImageScaling::Proportional;
};
