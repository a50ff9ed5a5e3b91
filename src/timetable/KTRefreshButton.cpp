/*
 * A button that draws its image rotated about its centre. startTurning() adds an endless 0–360°
 * animation, and only the newest one drives the angle; stopTurning() stops them all and resets the
 * angle to 0.
 */
#include "KTRefreshButton.h"

#include <QPainter>
#include <QVariantAnimation>

KTRefreshButton::KTRefreshButton(QWidget *parent) : KTButton(parent)
{
    setFlat(true);
}

void KTRefreshButton::startTurning()
{
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(360.0);
    animation->setDuration(kTurnMs);
    animation->setLoopCount(-1); // until removed
    connect(animation, &QVariantAnimation::valueChanged, this, [this, animation](const QVariant &value) {
        // Older animations keep running, but their values are ignored.
        if (!m_animations.isEmpty() && m_animations.last() == animation) {
            m_angle = value.toDouble();
            update();
        }
    });
    m_animations.append(animation);
    // Each animation deletes itself once stopped, which is why the list holds QPointers.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void KTRefreshButton::stopTurning()
{
    // The list is emptied before stopping, so no handler can set the angle after it is reset
    // below.
    const auto animations = std::exchange(m_animations, {});
    for (const QPointer<QVariantAnimation> &animation : animations) {
        if (animation)
            animation->stop();
    }
    m_angle = 0;
    update();
}

void KTRefreshButton::paintEvent(QPaintEvent *)
{
    const QIcon icon = image();
    if (icon.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // A square on the shorter side, centred by the translate: a 40×30 button draws its icon at
    // 30×30.
    const int side = std::min(width(), height());
    const QRect target(-side / 2, -side / 2, side, side);
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(m_angle);
    icon.paint(&p, target, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}
