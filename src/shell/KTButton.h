#pragma once

#include <QIcon>
#include <QPushButton>

// A button that never takes keyboard focus nor shows a pressed look, and is a little wider
// than its title (its height ÷ 1.14). With an image it draws the image scaled proportionally
// to fit, centred, and the title centred over it; without one it draws as a push button.
class KTButton : public QPushButton {
    Q_OBJECT
public:
    explicit KTButton(QWidget *parent = nullptr);
    explicit KTButton(const QString &text, QWidget *parent = nullptr);

    void setImage(const QIcon &image);
    QIcon image() const { return m_image; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon m_image;
    QSize m_imageNaturalSize; // read from the picture's file, never by rendering it
};
