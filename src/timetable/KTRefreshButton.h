#pragma once

#include "shell/KTButton.h"

#include <QList>
#include <QPointer>

class QVariantAnimation;

// The timetable's refresh button: an image-only button that turns about its centre, one turn
// every 3 s, while loading. Every start adds one more turning animation (the latest one sets
// the angle); stopping removes them all.
class KTRefreshButton : public KTButton {
    Q_OBJECT
public:
    static constexpr int kTurnMs = 3000;

    explicit KTRefreshButton(QWidget *parent = nullptr);

    void startTurning();
    void stopTurning();
    int turningAnimationCount() const { return int(m_animations.size()); }
    bool isTurning() const { return !m_animations.isEmpty(); }
    qreal angle() const { return m_angle; }

    QSize sizeHint() const override { return {}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QPointer<QVariantAnimation>> m_animations;
    qreal m_angle = 0;
};
