#pragma once

#include <QWidget>

class QTimer;

// A spinning wheel of twelve spokes: something is under way. It is drawn while stopped too,
// standing still, so that a row of the device test shows it waiting before its check begins.
class KTSpinnerView : public QWidget {
    Q_OBJECT
public:
    explicit KTSpinnerView(QWidget *parent = nullptr);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
    int m_step = 0;
};
