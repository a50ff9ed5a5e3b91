#include "ScreensModule.h"
#include "StartReport.h"
#include "StartWarmUp.h"
#include "account/KTLoginViewController.h"
#include "account/KTPersonalViewController.h"
#include "platform/KTCredentialStore.h"
#include "platform/KTHeap.h"
#include "platform/KTQuitOnSignal.h"
#include "platform/KTSettings.h"
#include "platform/KTSingleInstance.h"
#include "shell/AppDelegate.h"
#include "shell/AppMenu.h"
#include "timetable/KTLessonScreenFactory.h"
#include "timetable/KTLessonViewController.h"
#include "update/KTUpdateInfoWindowController.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // Before any thread: each one would otherwise get a heap of its own, kept for good.
    KTHeap::limitArenas();
    warmUpInBackground();
    // The web engine starts only with the first web page shown (see the web view module).
    // Chromium refuses to run its sandbox as root.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("harborvale"));
    QApplication::setApplicationDisplayName(QStringLiteral("Harborvale"));
    QApplication::setApplicationVersion(QStringLiteral(HARBORVALE_VERSION));
    QString error;
    if (!KTSettings::sharedInstance().load(&error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Harborvale"), error);
        return 1;
    }

    // A second start shows the running client instead.
    KTSingleInstance instance;
    if (!instance.tryToBecomePrimary()) {
        if (instance.notifyPrimary())
            return 0;
        std::fprintf(stderr, "harborvale: another Harborvale is running but does not answer.\n");
        return 1;
    }
    // A signed-in student's token: the keyring's answer is on its way while the rest starts
    // and the update check runs, instead of after them.
    KTCredentialStore::sharedInstance().loadToken();
    loadImagePluginsInBackground();

    // The screens of the windows, before the first window is made.
    KTLoginViewController::registerAsEntranceRoot();
    KTLessonViewController::registerAsMainRoot();
    KTUpdateInfoWindowController::registerAsUpdateWindows();
    // The screens the timetable opens, each from its own subsystem.
    KTLessonScreenFactory::registerScreen(KTLessonScreenFactory::Screen::Personal,
                                          [](const KTLessonScreenFactory::Request &) {
                                              return KTBaseViewController::create<KTPersonalViewController>();
                                          });
    // The rest need Qt Multimedia or Qt Pdf: they come with the screens module, on first use.
    registerScreensModule();
    AppDelegate delegate;
    QApplication::setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());
    AppMenu menu;
    QObject::connect(&instance, &KTSingleInstance::reopenRequested, &delegate, &AppDelegate::handleReopenRequest);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    KTQuitOnSignal::install(&delegate);
    reportStartWhenShown();
    // Launching has finished once the event loop runs.
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return app.exec();
}
