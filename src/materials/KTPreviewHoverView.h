#pragma once

#include <QWidget>

// A tile's background: rounded, light grey, and light blue while the pointer is over it.
class KTPreviewHoverView : public QWidget {
    Q_OBJECT
public:
    static inline const QColor kNormal{247, 249, 250};
    static inline const QColor kHover{229, 239, 255};

    explicit KTPreviewHoverView(QWidget *parent = nullptr);
    QColor backgroundColor() const { return m_background; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background = kNormal;
};
