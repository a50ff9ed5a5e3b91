#include "KTCaptureAccess.h"

#include <QAudioDevice>
#include <QCameraDevice>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <unistd.h>

namespace {

using Status = KTCaptureAccess::Status;

std::optional<KTCaptureAccess::Sources> &sourcesOverride()
{
    static std::optional<KTCaptureAccess::Sources> sources;
    return sources;
}

KTCaptureAccess::Prober &proberOverride()
{
    static KTCaptureAccess::Prober prober;
    return prober;
}

KTCaptureAccess::Launcher &launcherOverride()
{
    static KTCaptureAccess::Launcher launcher;
    return launcher;
}

QStringList videoNodes(const QString &directory)
{
    static const QRegularExpression name(QStringLiteral("^video[0-9]+$"));
    QStringList nodes;
    const QDir dir(directory);
    const QStringList entries =
        dir.entryList({QStringLiteral("video*")}, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (name.match(entry).hasMatch())
            nodes << dir.filePath(entry);
    }
    return nodes;
}

bool mayUse(const KTCaptureAccess::Sources &sources, const QString &path)
{
    return sources.mayUse && sources.mayUse(path);
}

// Opening a camera to see whether it works would fail on one that is simply busy (a camera
// serves one stream, perhaps to our own call) and would light it up for nothing: only the
// rights to its device node count.
Status judgeCamera(const KTCaptureAccess::Sources &sources)
{
    const QStringList listed = sources.cameras ? sources.cameras() : QStringList();
    if (!listed.isEmpty()) {
        const QString &camera = listed.constFirst();
        // A camera reached through a media server rather than a device node is the media
        // layer's to open; that it is offered is all there is to know.
        if (!QDir::isAbsolutePath(camera))
            return Status::Granted;
        return mayUse(sources, camera) ? Status::Granted : Status::Denied;
    }
    // The media layer leaves out the cameras it may not open, so a camera we have no rights
    // to shows only as a device node. Nodes we could use that it does not offer belong to no
    // camera (codecs, metadata).
    const QStringList nodes = videoNodes(sources.deviceDirectory);
    if (nodes.isEmpty())
        return Status::NotDetermined;
    for (const QString &node : nodes) {
        if (mayUse(sources, node))
            return Status::NotDetermined;
    }
    return Status::Denied;
}

// The sound server offers the same sources to every program: there is no list of its own for
// us that could leave us out. No source means no microphone (or no sound server), which no
// settings page for permissions mends, so a microphone is never judged refused.
Status judgeMicrophone(const KTCaptureAccess::Sources &sources)
{
    const QStringList listed = sources.microphones ? sources.microphones() : QStringList();
    return listed.isEmpty() ? Status::NotDetermined : Status::Granted;
}

bool isGnomeLike(const QString &desktop)
{
    const QStringList names = desktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        if (name.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("Unity"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

KTCaptureAccess::Status KTCaptureAccess::judge(Device device, const Sources &sources)
{
    return device == Device::Camera ? judgeCamera(sources) : judgeMicrophone(sources);
}

KTCaptureAccess::Sources KTCaptureAccess::machineSources()
{
    Sources sources;
    sources.cameras = [] {
        QStringList ids;
        const QCameraDevice preferred = QMediaDevices::defaultVideoInput();
        if (!preferred.isNull())
            ids << QString::fromUtf8(preferred.id());
        const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
        for (const QCameraDevice &camera : cameras) {
            if (camera != preferred)
                ids << QString::fromUtf8(camera.id());
        }
        return ids;
    };
    sources.microphones = [] {
        QStringList ids;
        const QList<QAudioDevice> microphones = QMediaDevices::audioInputs();
        for (const QAudioDevice &microphone : microphones)
            ids << QString::fromUtf8(microphone.id());
        return ids;
    };
    sources.deviceDirectory = QStringLiteral("/dev");
    // Asks about the rights (groups, the seat's access lists) without opening the node.
    sources.mayUse = [](const QString &path) {
        return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
    };
    return sources;
}

void KTCaptureAccess::requestStatus(Device device, QObject *context, std::function<void(Status)> done)
{
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    auto answered = std::make_shared<bool>(false);
    // Runs on the main thread only, so `answered` needs no lock.
    auto deliver = [guard, hasContext, answered, done = std::move(done)](Status status) {
        if (*answered)
            return;
        *answered = true;
        if ((hasContext && !guard) || !done)
            return;
        done(status);
    };
    // The answer may come from another thread, or at once: it is always handed to a later turn
    // of the main event loop, so callers see one order of events.
    auto answer = [deliver](Status status) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [deliver, status] { deliver(status); },
                                  Qt::QueuedConnection);
    };
    if (proberOverride())
        proberOverride()(device, answer);
    else
        answer(judge(device, sourcesOverride() ? *sourcesOverride() : machineSources()));
}

void KTCaptureAccess::requestStatuses(QObject *context, std::function<void(Status, Status)> done)
{
    struct Pending {
        std::optional<Status> camera;
        std::optional<Status> microphone;
    };
    auto pending = std::make_shared<Pending>();
    auto maybeDone = [pending, done = std::move(done)] {
        if (pending->camera && pending->microphone && done)
            done(*pending->camera, *pending->microphone);
    };
    requestStatus(Device::Camera, context, [pending, maybeDone](Status status) {
        pending->camera = status;
        maybeDone();
    });
    requestStatus(Device::Microphone, context, [pending, maybeDone](Status status) {
        pending->microphone = status;
        maybeDone();
    });
}

std::optional<KTCaptureAccess::Command>
KTCaptureAccess::settingsCommand(Pane pane, const QString &desktop,
                                 const std::function<QString(const QString &)> &findProgram)
{
    // GNOME's settings refuse to run on other desktops, which have no such pages of their own.
    if (!isGnomeLike(desktop) || !findProgram)
        return std::nullopt;
    const QString program = findProgram(QStringLiteral("gnome-control-center"));
    if (program.isEmpty())
        return std::nullopt;
    QString page;
    switch (pane) {
    case Pane::Camera:
        page = QStringLiteral("camera");
        break;
    case Pane::Microphone:
        page = QStringLiteral("microphone");
        break;
    case Pane::Sound:
        page = QStringLiteral("sound");
        break;
    }
    return Command{program, {page}};
}

bool KTCaptureAccess::openSettings(Pane pane)
{
    const auto command = settingsCommand(pane, qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                         [](const QString &name) { return QStandardPaths::findExecutable(name); });
    if (!command)
        return false;
    if (launcherOverride())
        return launcherOverride()(*command);
    return QProcess::startDetached(command->program, command->arguments);
}

void KTCaptureAccess::setSourcesForTesting(std::optional<Sources> sources)
{
    sourcesOverride() = std::move(sources);
}

void KTCaptureAccess::setProberForTesting(Prober prober)
{
    proberOverride() = std::move(prober);
}

void KTCaptureAccess::setLauncherForTesting(Launcher launcher)
{
    launcherOverride() = std::move(launcher);
}
