#pragma once

#include "shell/KTButton.h"

#include <QColor>
#include <QIcon>

// A borderless button drawn as a filled rounded rectangle with an optional border inside its
// edges, an optional image and its title centred over both (in the font and colour
// KTButtonCustom gives it). Disabled, it is drawn at half opacity unless its screen gives the
// disabled state a look of its own; with a clear background, no border, no image and no title
// it draws nothing: a click catcher.
class KTRoundedButton : public KTButton {
    Q_OBJECT
public:
    enum class ImageScaling { Fill, Proportional };
    // Own: the screen sets the disabled state's fill, image or title itself, drawn as set.
    enum class DisabledLook { Dimmed, Own };

    explicit KTRoundedButton(QWidget *parent = nullptr);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    // A radius below 0 means half the button's height, whatever its size.
    qreal cornerRadius() const;
    void setCornerRadius(qreal radius);
    QColor borderColor() const { return m_borderColor; }
    int borderWidth() const { return m_borderWidth; }
    void setBorder(const QColor &color, int width);
    // The colour the title was last given.
    QColor titleColor() const;

    QIcon image() const { return m_image; }
    void setImage(const QIcon &image, ImageScaling scaling = ImageScaling::Proportional);
    // The name the image was looked up by (KTImage::named), for callers that switch images.
    QString imageName() const { return m_imageName; }
    void setImageNamed(const QString &name, ImageScaling scaling = ImageScaling::Proportional);

    DisabledLook disabledLook() const { return m_disabledLook; }
    void setDisabledLook(DisabledLook look);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background = Qt::transparent;
    qreal m_cornerRadius = 0;
    QColor m_borderColor;
    int m_borderWidth = 0;
    QIcon m_image;
    QString m_imageName;
    QSize m_naturalSize;
    ImageScaling m_scaling = ImageScaling::Proportional;
    DisabledLook m_disabledLook = DisabledLook::Dimmed;
};
