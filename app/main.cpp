#include "platform/KTSettings.h"
#include "shell/AppMenu.h"
#include "shell/KTEntranceWindowController.h"
#include "platform/KTCurrentWindow.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("harborvale"));
    QApplication::setApplicationDisplayName(QStringLiteral("Harborvale"));
    QApplication::setApplicationVersion(QStringLiteral(HARBORVALE_VERSION));
    QString error;
    if (!KTSettings::sharedInstance().load(&error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Harborvale"), error);
        return 1;
    }
    // Closing the last window hides it; the client runs on until it is quit.
    QApplication::setQuitOnLastWindowClosed(false);
    AppMenu menu;

    KTEntranceWindowController entrance;
    KTCurrentWindow::setCurrentWindowController(&entrance);
    entrance.showWindow();
    return app.exec();
}
