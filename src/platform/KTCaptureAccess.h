#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;

// Whether the client may use the camera and the microphone. The desktop has no consent prompt
// for either, so access is judged from the default device itself: one that exists and opens
// is granted, one that exists but will not open is denied, and with no device at all the
// question is not yet decided. Also opens the desktop's own settings for a device where the
// desktop has such a page.
class KTCaptureAccess {
public:
    enum class Device { Camera, Microphone };
    enum class Status { NotDetermined, Denied, Granted };
    enum class Pane { Camera, Microphone, Sound };

    struct Command {
        QString program;
        QStringList arguments;
    };

    // Looks at the device away from the window's work and answers on the main thread, once.
    // A device that has not opened within the time bound counts as denied. The answer is
    // dropped when `context` is gone by then.
    static void requestStatus(Device device, QObject *context, std::function<void(Status)> done);
    // Both devices at once; one answer when both are known.
    static void requestStatuses(QObject *context, std::function<void(Status camera, Status microphone)> done);

    // Opens the desktop's settings page for the pane. False when the desktop has none (the
    // caller then says in words what to check) or when it could not be started.
    static bool openSettings(Pane pane);

    // The program that shows the pane on the given desktop (the XDG_CURRENT_DESKTOP list),
    // where `findProgram` gives a program's path or an empty text when it is not installed.
    static std::optional<Command> settingsCommand(Pane pane, const QString &desktop,
                                                  const std::function<QString(const QString &)> &findProgram);

    static int timeoutMs();
    static void setTimeoutForTesting(int ms);

    // A prober looks at one device and calls `answer` once, from any thread, or never.
    using Prober = std::function<void(Device device, std::function<void(Status)> answer)>;
    // Tests put a fake in place of the devices; an empty prober restores the real one.
    static void setProberForTesting(Prober prober);
    // Tests see what would have been started; an empty launcher restores the real one.
    using Launcher = std::function<bool(const Command &)>;
    static void setLauncherForTesting(Launcher launcher);

    // The real look at the devices, for tests that run it against the machine's devices.
    static void probeDefaultDevice(Device device, std::function<void(Status)> answer);
};
