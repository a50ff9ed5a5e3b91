// Camera and microphone access when the class is shown: an alert that leads to the desktop's
// privacy settings when a device exists but cannot be used.
#include "KTMeetingViewController.h"

QString KTMeetingViewController::captureAlertKey(CaptureAccess camera, CaptureAccess microphone)
{
    const bool cameraDenied = camera == CaptureAccess::Denied;
    const bool microphoneDenied = microphone == CaptureAccess::Denied;
    if (cameraDenied && microphoneDenied)
        return QStringLiteral("VIDEO_AUDIO_AUTHORIZE_INFO");
    if (cameraDenied)
        return QStringLiteral("VIDEO_AUTHORIZE_INFO");
    if (microphoneDenied)
        return QStringLiteral("AUDIO_AUTHORIZE_INFO");
    return {};
}

void KTMeetingViewController::checkCaptureAccess() {}

void KTMeetingViewController::showCaptureAlert(const QString &, bool) {}
