#pragma once

#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <QPushButton>

// Base of the attachment chip and the picture thumbnail: a green border while the pointer is
// over it, and "kNotification_qDisplay" 0.25 s after the last of quick presses, so a double
// click announces the item once.
class KTQClickableView : public QWidget {
    Q_OBJECT
public:
    explicit KTQClickableView(QWidget *parent = nullptr);

    // The delete button its owner made for it, if any.
    QPushButton *btnDelete() const { return m_btnDelete; }
    void setBtnDelete(QPushButton *button) { m_btnDelete = button; }

    // The border now drawn: width 0 or 1.
    int borderWidth() const { return m_borderWidth; }
    QColor borderColor() const { return m_borderColor; }

    // Posts the notification now (what the delayed press runs).
    void postDisplayNoti();

protected:
    // The notification's user info; empty when there is nothing to announce.
    virtual QVariantMap displayInfo() const = 0;
    void setBorder(int width, const QColor &color);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QTimer m_postTimer;
    QPointer<QPushButton> m_btnDelete;
    int m_borderWidth = 0;
    QColor m_borderColor;
};
