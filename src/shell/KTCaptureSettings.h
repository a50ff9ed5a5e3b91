#pragma once

#include "platform/KTCaptureAccess.h"

#include <QString>

class QMessageBox;
class QWidget;

namespace KTCaptureSettings {

// Opens the desktop's settings page for `pane`; on a desktop without one, a toast says what to
// check instead, so the student's press is never met by nothing.
void open(KTCaptureAccess::Pane pane);

// Asks over `window` (raised first) whether to open the settings page for `pane`, with the
// text of `messageKey`; the box is open, and deletes itself once answered.
QMessageBox *ask(QWidget *window, const QString &messageKey, KTCaptureAccess::Pane pane);

} // namespace KTCaptureSettings
