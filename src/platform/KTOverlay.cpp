/*
 * Lays an overlay over a container with KTPlacement's fill rule, so it follows container resizes,
 * and fades it through KTFade.
 */
#include "KTOverlay.h"

#include "KTPlacement.h"

#include <QPointer>
#include <QWidget>

namespace KTOverlay {

void present(QWidget *overlay, QWidget *container, int ms, std::function<void()> done)
{
    if (!overlay || !container)
        return;
    // Reparenting comes first, because place() takes the rule's container from the parent.
    if (overlay->parentWidget() != container)
        overlay->setParent(container);
    KTPlacement::place(overlay, KTPlacement::fill());
    overlay->raise();
    overlay->show();
    KTFade::fadeIn(overlay, ms, std::move(done));
}

void dismiss(QWidget *overlay, int ms, std::function<void()> done)
{
    if (!overlay)
        return;
    // The overlay may be deleted while it fades; done still runs then.
    QPointer<QWidget> guard(overlay);
    KTFade::fadeOut(overlay, ms, [guard, done = std::move(done)] {
        if (guard) {
            KTPlacement::remove(guard);
            guard->hide();
            guard->setParent(nullptr);
        }
        if (done)
            done();
    });
}

} // namespace KTOverlay
