#include "KTCaptureAccess.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QCamera>
#include <QCameraDevice>
#include <QCoreApplication>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace {

int &timeoutSetting()
{
    static int ms = 5000;
    return ms;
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

void probeMicrophone(std::function<void(KTCaptureAccess::Status)> answer)
{
    using Status = KTCaptureAccess::Status;
    // The device list belongs to the main thread; only the opening, which can stall on a sound
    // server that does not answer, runs on a thread of its own.
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        answer(Status::NotDetermined);
        return;
    }
    QThread *thread = QThread::create([device, answer] {
        QAudioSource source(device, device.preferredFormat());
        QIODevice *io = source.start();
        const bool opened = io != nullptr && source.error() == QAudio::NoError;
        source.stop();
        answer(opened ? Status::Granted : Status::Denied);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void probeCamera(std::function<void(KTCaptureAccess::Status)> answer)
{
    using Status = KTCaptureAccess::Status;
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        answer(Status::NotDetermined);
        return;
    }
    // A camera only really opens inside a capture session.
    auto *session = new QMediaCaptureSession;
    auto *camera = new QCamera(device, session);
    session->setCamera(camera);
    auto finished = std::make_shared<bool>(false);
    auto finish = [session, camera, finished, answer](Status status) {
        if (*finished)
            return;
        *finished = true;
        camera->stop();
        session->deleteLater();
        answer(status);
    };
    QObject::connect(camera, &QCamera::activeChanged, session, [finish](bool active) {
        if (active)
            finish(Status::Granted);
    });
    QObject::connect(camera, &QCamera::errorOccurred, session, [finish](QCamera::Error error) {
        if (error != QCamera::NoError)
            finish(Status::Denied);
    });
    // Whatever the outcome, the session does not outlive the time bound by much.
    QTimer::singleShot(KTCaptureAccess::timeoutMs(), session, [finish] { finish(Status::Denied); });
    camera->start();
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

void KTCaptureAccess::probeDefaultDevice(Device device, std::function<void(Status)> answer)
{
    if (device == Device::Microphone)
        probeMicrophone(std::move(answer));
    else
        probeCamera(std::move(answer));
}

void KTCaptureAccess::requestStatus(Device device, QObject *context, std::function<void(Status)> done)
{
    QObject *anchor = context ? context : QCoreApplication::instance();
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
    QTimer::singleShot(timeoutMs(), anchor, [deliver] { deliver(Status::Denied); });
    // The answer may come from another thread, or at once: it is always handed to a later turn
    // of the main event loop, so callers see one order of events.
    auto answer = [deliver](Status status) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [deliver, status] { deliver(status); },
                                  Qt::QueuedConnection);
    };
    if (proberOverride())
        proberOverride()(device, answer);
    else
        probeDefaultDevice(device, answer);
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

int KTCaptureAccess::timeoutMs()
{
    return timeoutSetting();
}

void KTCaptureAccess::setTimeoutForTesting(int ms)
{
    timeoutSetting() = ms;
}

void KTCaptureAccess::setProberForTesting(Prober prober)
{
    proberOverride() = std::move(prober);
}

void KTCaptureAccess::setLauncherForTesting(Launcher launcher)
{
    launcherOverride() = std::move(launcher);
}
