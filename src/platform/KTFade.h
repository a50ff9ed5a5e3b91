#pragma once

#include <functional>

class QWidget;

// Fades of a widget's opacity (through a QGraphicsOpacityEffect) or of a window's opacity.
// Ease-in-ease-out over 0.4 s unless told otherwise. A new fade of the same widget replaces
// a running one, whose completion then never runs. A fade that ends fully opaque removes the
// effect again, so that widgets are drawn directly once shown. The completion runs on the
// main thread after the last frame, and not at all if the widget is destroyed first.
namespace KTFade {

inline constexpr int kDefaultDuration = 400;

void fade(QWidget *widget, double from, double to, int ms = kDefaultDuration,
          std::function<void()> done = {});
void fadeIn(QWidget *widget, int ms = kDefaultDuration, std::function<void()> done = {});
void fadeOut(QWidget *widget, int ms = kDefaultDuration, std::function<void()> done = {});
// The opacity of a top-level window (QWidget::windowOpacity), 0 to 1.
void fadeWindow(QWidget *window, double from, double to, int ms = kDefaultDuration,
                std::function<void()> done = {});

// Current opacity drawn for a widget: 1 without an effect.
double opacity(const QWidget *widget);
bool isFading(const QWidget *widget);

} // namespace KTFade
