#pragma once

#include <QLabel>

// A centred text that wraps at any character and shows at most `maximumLines` lines, the last
// one cut off with an ellipsis when the text goes on.
class KTTipLabel : public QLabel {
    Q_OBJECT
public:
    explicit KTTipLabel(QWidget *parent = nullptr);

    int maximumLines() const { return m_maximumLines; }
    void setMaximumLines(int lines) { m_maximumLines = lines; update(); }
    // The lines as drawn at the current width.
    QStringList visibleLines() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_maximumLines = 2;
};
