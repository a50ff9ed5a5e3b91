/*
 * Sends the student to the desktop's camera or microphone settings, either directly through
 * KTCaptureAccess or after a confirmation box. When the desktop cannot open the page, a toast is
 * shown instead.
 */
#include "KTCaptureSettings.h"

#include "KTBundle.h"
#include "KTToast.h"

#include <QMessageBox>
#include <QPushButton>

namespace KTCaptureSettings {

void open(KTCaptureAccess::Pane pane)
{
    if (KTCaptureAccess::openSettings(pane))
        return;
    // Any pane other than Camera gets the microphone tip.
    KTToast::show(KTLocalizedString(pane == KTCaptureAccess::Pane::Camera ? QStringLiteral("CAMERA_SETTINGS_TIP")
                                                                          : QStringLiteral("MICROPHONE_SETTINGS_TIP")));
}

QMessageBox *ask(QWidget *window, const QString &messageKey, KTCaptureAccess::Pane pane)
{
    if (window) {
        window->raise();
        window->activateWindow();
    }
    auto *alert = new QMessageBox(QMessageBox::Information, KTLocalizedString(QStringLiteral("TIPS")),
                                  KTLocalizedString(QStringLiteral("TIPS")), QMessageBox::NoButton, window);
    alert->setInformativeText(KTLocalizedString(messageKey));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QAbstractButton *toOpen = alert->addButton(KTLocalizedString(QStringLiteral("TO_OPEN")), QMessageBox::AcceptRole);
    alert->addButton(KTLocalizedString(QStringLiteral("TO_CANCEL")), QMessageBox::RejectRole);
    // The box is the lambda's context, so the connection ends when the box is deleted. Only the
    // open button, compared by pointer, leads to the settings page.
    QObject::connect(alert, &QMessageBox::buttonClicked, alert, [toOpen, pane](QAbstractButton *button) {
        if (button == toOpen)
            open(pane);
    });
    // open() returns at once, so ask() hands back the box while it is still showing.
    alert->open();
    return alert;
}

} // namespace KTCaptureSettings
