/*
 * Shows a spinner centred in the sheet's content while the sheet is up. layoutViews lays out the
 * backdrop first, then moves the lazily made container into the content and fills it with a
 * KTSpinner, which a looping animation repaints on each of its twelve steps per second.
 */
#include "KTWorkIndicatorViewController.h"

#include "platform/KTPlacement.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

// An indeterminate spinner: twelve spokes fading round a circle, one turn a second.
class KTSpinner : public QWidget {
public:
    explicit KTSpinner(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *turn = new QVariantAnimation(this);
        turn->setStartValue(0);
        turn->setEndValue(12);
        turn->setDuration(1000);
        turn->setLoopCount(-1);
        connect(turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            // Repainting only when the integer step changes skips the frames that land on the same
            // step.
            if (m_step != v.toInt()) {
                m_step = v.toInt();
                update();
            }
        });
        turn->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // In the 150 × 150 container side is 37.5, so spokes run from radius 18.75 to 37.5 with a
        // 4.7 px pen.
        const qreal side = std::min(width(), height()) * 0.25;
        p.translate(width() / 2.0, height() / 2.0);
        for (int i = 0; i < 12; ++i) {
            QColor c(Qt::white);
            // Step 0 gives spoke 0 alpha 0.25 and spoke 11 alpha 1.0; each later step moves the
            // dim end on by one spoke.
            c.setAlphaF(0.25 + 0.75 * ((i - m_step + 12) % 12) / 11.0);
            p.setPen(QPen(c, side / 8, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -side / 2), QPointF(0, -side));
            p.rotate(30);
        }
    }

private:
    int m_step = 0;
};

} // namespace

QWidget *KTWorkIndicatorViewController::containerView()
{
    if (!m_containerView)
        m_containerView = new QWidget;
    return m_containerView;
}

void KTWorkIndicatorViewController::layoutViews()
{
    KTWorkSheet::layoutViews();
    QWidget *container = containerView();
    container->setParent(contentView());
    container->setAttribute(Qt::WA_TransparentForMouseEvents);
    KTPlacement::place(container, KTPlacement::centred(QSize(150, 150)));
    auto *spinner = new KTSpinner(container);
    spinner->setObjectName(QStringLiteral("KTWorkSpinner"));
    KTPlacement::place(spinner, KTPlacement::fill());
    container->show();
    spinner->show();
}
