/*
 * Draws twelve spokes around the centre. While its timer runs, the drawing advances one step every
 * 83 ms, so the darkest spoke goes once round in about a second. It paints whether or not the
 * timer runs, and mouse events pass through it.
 */
#include "KTSpinnerView.h"

#include <QPainter>
#include <QTimer>
#include <cmath>

namespace {
constexpr int kSpokes = 12;
}

KTSpinnerView::KTSpinnerView(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // 1000/12 truncates to 83 ms, so a full turn takes 996 ms.
    m_timer->setInterval(1000 / kSpokes);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void KTSpinnerView::startAnimation()
{
    m_timer->start();
}

void KTSpinnerView::stopAnimation()
{
    m_timer->stop();
}

bool KTSpinnerView::isAnimating() const
{
    return m_timer->isActive();
}

void KTSpinnerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QPen pen(QColor(120, 120, 120));
    pen.setCapStyle(Qt::RoundCap);
    // The stroke is a tenth of the shorter side, never below 1 pixel.
    pen.setWidthF(qMax<qreal>(1.0, side / 10.0));
    for (int i = 0; i < kSpokes; ++i) {
        // The newest spoke is darkest; the others fade behind it.
        const int age = (m_step - i + kSpokes) % kSpokes;
        QColor color = pen.color();
        // Alpha falls from 1 at age 0 to 0.25 at age 11.
        color.setAlphaF(1.0 - 0.75 * age / (kSpokes - 1));
        QPen spoke = pen;
        spoke.setColor(color);
        painter.setPen(spoke);
        painter.save();
        painter.rotate(360.0 * i / kSpokes);
        // Spokes run from 25% to 45% of the shorter side out from the centre; with round caps half
        // a pen wide, they just reach the edge.
        painter.drawLine(QPointF(0, -side * 0.25), QPointF(0, -side * 0.45));
        painter.restore();
    }
}
