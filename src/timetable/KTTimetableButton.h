#pragma once

#include "shell/KTButton.h"

#include <QColor>

// A KTButton drawn as a filled pill: fill and one-point border in the same colour, corner
// radius half its height, the title centred in the colour KTButtonCustom gave it. It looks
// the same when disabled; only its state colours tell.
class KTTimetableButton : public KTButton {
    Q_OBJECT
public:
    explicit KTTimetableButton(QWidget *parent = nullptr);

    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor &color);
    // The colour the title was last given.
    QColor titleColor() const;
    qreal cornerRadius() const { return height() / 2.0; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill = Qt::transparent;
};
