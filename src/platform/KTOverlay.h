#pragma once

#include "KTFade.h"

#include <functional>

class QWidget;

// Sheets and overlays laid over a container (usually the content view of the current
// window's root screen): the overlay fills the container, sits above its other children
// and fades in; dismissing fades it out and then detaches it (it is not deleted: its owner
// decides that in `done`).
namespace KTOverlay {

void present(QWidget *overlay, QWidget *container, int ms = KTFade::kDefaultDuration,
             std::function<void()> done = {});
void dismiss(QWidget *overlay, int ms = KTFade::kDefaultDuration, std::function<void()> done = {});

} // namespace KTOverlay
