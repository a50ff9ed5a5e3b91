#pragma once

#include <QWidget>

class QLabel;
class KTSpinnerView;

// A dark rounded box with a turning wheel and a line of text, laid at the top of a window's
// content while something the student waits for goes on. It takes no clicks: the window
// stays usable beneath it.
class KTWaitSignView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxTextWidth = 320;

    // Shown over `host` at once, until it is deleted.
    KTWaitSignView(const QString &text, QWidget *host);

    QString text() const;
    QSize boxSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KTSpinnerView *m_spinner;
    QLabel *m_label;
};
