// Camera and microphone access when the class is shown: an alert that leads to the desktop's
// privacy settings when a device exists but we lack the rights to it (or, on a desktop without
// such a page, says what to check). The call's own camera
// preview does not count against the camera: access is judged without opening it.
#include "KTMeetingViewController.h"

#include "shell/KTBundle.h"
#include "shell/KTCaptureSettings.h"

#include <QAbstractButton>
#include <QApplication>

using Status = KTCaptureAccess::Status;

QString KTMeetingViewController::captureAlertKey(Status camera, Status microphone)
{
    const bool cameraDenied = camera == Status::Denied;
    const bool microphoneDenied = microphone == Status::Denied;
    if (cameraDenied && microphoneDenied)
        return QStringLiteral("VIDEO_AUDIO_AUTHORIZE_INFO");
    if (cameraDenied)
        return QStringLiteral("VIDEO_AUTHORIZE_INFO");
    if (microphoneDenied)
        return QStringLiteral("AUDIO_AUTHORIZE_INFO");
    return {};
}

void KTMeetingViewController::checkCaptureAccess()
{
    // A computer without a camera or microphone counts as not determined: no alert at every
    // entry for a device that is simply not there.
    KTCaptureAccess::requestStatuses(this, [this](Status camera, Status microphone) {
        const QString key = captureAlertKey(camera, microphone);
        if (!key.isEmpty() && !m_leaving)
            showCaptureAlert(key, camera == Status::Denied);
    });
}

void KTMeetingViewController::showCaptureAlert(const QString &key, bool cameraPane)
{
    if (m_captureAlert)
        return;
    m_captureAlert = KTCaptureSettings::ask(view()->window(), key,
                                            cameraPane ? KTCaptureAccess::Pane::Camera : KTCaptureAccess::Pane::Microphone);
}
