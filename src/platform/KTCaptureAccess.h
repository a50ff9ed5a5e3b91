#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;

// Whether the client may use the camera and the microphone. The desktop has no consent prompt
// for either: access is a matter of the device's rights, judged without opening a device, so
// a camera that another program or the class's own call is using counts as usable. With no
// device at all the question is not yet decided. Also opens the desktop's own settings for a
// device where the desktop has such a page.
class KTCaptureAccess {
public:
    enum class Device { Camera, Microphone };
    enum class Status { NotDetermined, Denied, Granted };
    enum class Pane { Camera, Microphone, Sound };

    struct Command {
        QString program;
        QStringList arguments;
    };

    // What the judgement looks at.
    struct Sources {
        // Ids of the cameras the media layer offers, the default first: the device node's path
        // for a V4L2 camera.
        std::function<QStringList()> cameras;
        // Ids of the microphones the sound server offers.
        std::function<QStringList()> microphones;
        // Where the camera device nodes ("video0", "video1", ...) are.
        QString deviceDirectory;
        // Whether this process may read and write the device node.
        std::function<bool(const QString &path)> mayUse;
    };

    // Answers on the main thread, once, in a later turn of the event loop than the call. The
    // answer is dropped when `context` is gone by then.
    static void requestStatus(Device device, QObject *context, std::function<void(Status)> done);
    // Both devices at once; one answer when both are known.
    static void requestStatuses(QObject *context, std::function<void(Status camera, Status microphone)> done);

    // The verdict for one device, at once. Never opens a device.
    static Status judge(Device device, const Sources &sources);
    // This computer's media layer, sound server and /dev.
    static Sources machineSources();

    // Opens the desktop's settings page for the pane. False when the desktop has none (the
    // caller then says in words what to check) or when it could not be started.
    static bool openSettings(Pane pane);

    // The program that shows the pane on the given desktop (the XDG_CURRENT_DESKTOP list),
    // where `findProgram` gives a program's path or an empty text when it is not installed.
    static std::optional<Command> settingsCommand(Pane pane, const QString &desktop,
                                                  const std::function<QString(const QString &)> &findProgram);

    // Tests judge a computer of their own making; none restores this computer.
    static void setSourcesForTesting(std::optional<Sources> sources);
    // A prober looks at one device and calls `answer` once, from any thread.
    using Prober = std::function<void(Device device, std::function<void(Status)> answer)>;
    // Tests put a fake in place of the judgement; an empty prober restores the real one.
    static void setProberForTesting(Prober prober);
    // Tests see what would have been started; an empty launcher restores the real one.
    using Launcher = std::function<bool(const Command &)>;
    static void setLauncherForTesting(Launcher launcher);
};
