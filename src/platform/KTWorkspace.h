#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QObject;

// Opens a file or an address with the desktop's default handler.
class KTWorkspace {
public:
    using Opener = std::function<bool(const QUrl &)>;
    static constexpr int defaultHandOverWaitMs = 5000;

    // Asks the desktop to open `url`. True says only that the desktop's opener could be started,
    // not that a program took the file.
    static bool openUrl(const QUrl &url);

    // Hands a local file to its default program and tells whether one took it, without
    // blocking the window: runs the desktop's opener (xdg-open, looked up in PATH) with the path
    // as its one argument, never through a shell. Exit status 0 is handed over; 3 or 4 (no
    // program for the file, or it could not be opened), any other status, a crash or no opener
    // at all are not. An opener still running after handOverWait() counts as handed over: on
    // some desktops it waits for the program it started (an installer kept open), while
    // finding no program or failing to start one ends it at once. It is never stopped, so the
    // program keeps the file when the client quits. `done` runs once, on a later turn of the
    // event loop, unless `context` is destroyed first.
    static void handOverFile(const QString &path, QObject *context, std::function<void(bool handedOver)> done);
    static int handOverWait();
    // 0 restores the default.
    static void setHandOverWaitForTesting(int ms);

    // Tests see what would have been opened or handed over; an empty opener restores the
    // desktop's.
    static void setOpenerForTesting(Opener opener);
};
