#include "platform/KTSettings.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("harborvale"));
    QApplication::setApplicationDisplayName(QStringLiteral("Harborvale"));
    QString error;
    if (!KTSettings::sharedInstance().load(&error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Harborvale"), error);
        return 1;
    }
    return 0;
}
