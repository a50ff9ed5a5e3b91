#include "KTQRankLabelView.h"

#include "shell/KTLanguageManager.h"
#include "shell/views/KTViewStyle.h"

#include <QPainter>

KTQRankLabelView::KTQRankLabelView(const QString &label, QWidget *parent) : QWidget(parent), m_label(label)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KTQRankLabelView::paintEvent(QPaintEvent *)
{
    const bool english = KTLanguageManager::sharedInstance().currentLanguage() == 2;
    const double w = width();
    const double h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Measured from the bottom left with y upwards, as the ribbon's picture is drawn: the text
    // runs from the upper left down to the right.
    painter.translate(0, h);
    painter.scale(1, -1);
    painter.translate((english ? -0.27 : -0.24) * w, 0.35 * h);
    painter.rotate(-45);
    painter.scale(1, -1);
    painter.setFont(KTViewStyle::systemFont(english ? 10 : 12));
    painter.setPen(Qt::white);
    // The text hangs from the top of its rectangle (the top is -h once y points down again),
    // which puts it along the middle of the ribbon's band.
    painter.drawText(QRectF(english ? 4 : 5, -h, w, h), Qt::AlignLeft | Qt::AlignTop, m_label);
}
