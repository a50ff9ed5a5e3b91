#pragma once

#include "platform/KTCaptureAccess.h"

#include <QString>

namespace KTCaptureSettings {

// Opens the desktop's settings page for `pane`; on a desktop without one, a toast says in the
// words of `tipKey` what to check instead, so the student's press is never met by nothing.
void open(KTCaptureAccess::Pane pane, const QString &tipKey);

} // namespace KTCaptureSettings
