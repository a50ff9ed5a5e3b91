#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class KTBaseWindowController;

// The application's delegate: starts the client, restores the signed-in user and decides
// which single window is current. Every switch of window goes through the fade operations.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // The one delegate of the running application (made by main before the event loop runs).
    static AppDelegate *sharedInstance();

    void applicationDidFinishLaunching();
    void runNoUpdateFlow();
    void fadeToMain();
    void fadeToEntrance();
    void fadeToUpdateInfo();
    void fadeToUpdate();
    void unauthorized();
    // Shows the current window again when none is visible (a second start of the client).
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    KTBaseWindowController *currentWindowController() const;

    // The last update offer.
    QString version;
    QString des;
    int type = 0;
    QUrl url;
    bool bMainWindow = false;
};
