/*
 * Fades a widget through a QGraphicsOpacityEffect, or a window through its windowOpacity, with a
 * QPropertyAnimation child named by kFadeName. That name lets a new fade find and replace the
 * running one and lets isFading tell. A finished animation clears its name before its deferred
 * deletion, so it no longer counts as running.
 */
#include "KTFade.h"

#include "KTEasing.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace {

const char kFadeName[] = "KTFadeAnimation";

QPropertyAnimation *runningFade(const QObject *owner)
{
    return owner->findChild<QPropertyAnimation *>(QLatin1String(kFadeName), Qt::FindDirectChildrenOnly);
}

void stopRunning(QObject *owner)
{
    if (QPropertyAnimation *old = runningFade(owner)) {
        // Replaced: its completion must not run.
        old->disconnect();
        old->stop();
        // Deleted at once rather than later, so the name search cannot find it once the new
        // animation exists.
        delete old;
    }
}

QPropertyAnimation *makeAnimation(QObject *target, const QByteArray &property, double from, double to,
                                  int ms, QObject *owner)
{
    auto *anim = new QPropertyAnimation(target, property, owner);
    anim->setObjectName(QLatin1String(kFadeName));
    // A negative duration becomes 0.
    anim->setDuration(std::max(0, ms));
    anim->setStartValue(from);
    anim->setEndValue(to);
    anim->setEasingCurve(KTEaseInEaseOut());
    return anim;
}

} // namespace

namespace KTFade {

void fade(QWidget *widget, double from, double to, int ms, std::function<void()> done)
{
    if (!widget)
        return;
    stopRunning(widget);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    // Set before the animation starts, so the widget jumps to `from` even when a fade was cut off
    // halfway.
    effect->setOpacity(from);
    auto *anim = makeAnimation(effect, "opacity", from, to, ms, widget);
    QObject::connect(anim, &QAbstractAnimation::finished, widget, [widget, anim, to, done = std::move(done)] {
        anim->deleteLater();
        // deleteLater keeps the child alive until the event loop turns; without the cleared name,
        // isFading would still report it and the next fade would stop it.
        anim->setObjectName(QString());
        if (to >= 1.0)
            widget->setGraphicsEffect(nullptr);
        if (done)
            done();
    });
    anim->start();
}

void fadeIn(QWidget *widget, int ms, std::function<void()> done)
{
    fade(widget, 0.0, 1.0, ms, std::move(done));
}

void fadeOut(QWidget *widget, int ms, std::function<void()> done)
{
    // Starts from the current opacity, so a fade-out that interrupts a fade-in goes on from where
    // it stood, for example from 0.4 down to 0.
    fade(widget, opacity(widget), 0.0, ms, std::move(done));
}

void fadeWindow(QWidget *window, double from, double to, int ms, std::function<void()> done)
{
    if (!window)
        return;
    stopRunning(window);
    window->setWindowOpacity(from);
    auto *anim = makeAnimation(window, "windowOpacity", from, to, ms, window);
    QObject::connect(anim, &QAbstractAnimation::finished, window, [anim, done = std::move(done)] {
        anim->deleteLater();
        anim->setObjectName(QString());
        if (done)
            done();
    });
    anim->start();
}

double opacity(const QWidget *widget)
{
    if (!widget)
        return 0.0;
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect()))
        return effect->opacity();
    // With no opacity effect, the widget counts as fully opaque.
    return 1.0;
}

bool isFading(const QWidget *widget)
{
    return widget && runningFade(widget) != nullptr;
}

} // namespace KTFade
