#include "KTCaptureSettings.h"

#include "KTBundle.h"
#include "KTToast.h"

namespace KTCaptureSettings {

void open(KTCaptureAccess::Pane pane, const QString &tipKey)
{
    if (!KTCaptureAccess::openSettings(pane))
        KTToast::show(KTLocalizedString(tipKey));
}

} // namespace KTCaptureSettings
