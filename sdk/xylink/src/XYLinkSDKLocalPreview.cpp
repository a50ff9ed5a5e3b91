/*
 * Opens a camera preview through a separately loaded module. On first use the code finds the
 * module and its two entry points. Each XYLinkSDKLocalPreview then asks the module for a camera
 * object, which sends pictures back through frameReady. Without the module, available() returns
 * false and a preview emits nothing.
 */
#include "XYLinkSDKLocalPreview.h"

#include <QCoreApplication>
#include <QLibrary>

#include <functional>

namespace {

struct CameraModule {
    bool (*available)() = nullptr;
    QObject *(*preview)(QObject *parent, const std::function<void(const QImage &)> *onFrame) = nullptr;
};

// Loaded once, on first use, and kept for the rest of the run.
const CameraModule &cameraModule()
{
    static const CameraModule module = [] {
        CameraModule m;
        // Beside the program first (an installed client), then where the build put it.
        const QStringList places{QCoreApplication::applicationDirPath() + QStringLiteral("/" XYLINK_CAMERA_MODULE_NAME),
                                 QStringLiteral(XYLINK_CAMERA_MODULE_PATH)};
        for (const QString &place : places) {
            // The resolved functions stay usable after this object goes out of scope, because
            // destroying a QLibrary does not unload the library.
            QLibrary library(place);
            if (!library.load())
                continue;
            m.available = reinterpret_cast<decltype(m.available)>(library.resolve("xylinkSDKCameraAvailable"));
            m.preview = reinterpret_cast<decltype(m.preview)>(library.resolve("xylinkSDKCameraPreview"));
            if (m.available && m.preview)
                break;
            // A library that loads but lacks either entry point is discarded and the next place is
            // tried. If no place serves, both pointers stay null.
            m = CameraModule();
        }
        return m;
    }();
    return module;
}

} // namespace

bool XYLinkSDKLocalPreview::available()
{
    const CameraModule &module = cameraModule();
    return module.available && module.available();
}

XYLinkSDKLocalPreview::XYLinkSDKLocalPreview(QObject *parent) : QObject(parent)
{
    const CameraModule &module = cameraModule();
    if (!module.preview)
        return;
    const std::function<void(const QImage &)> onFrame = [this](const QImage &image) { emit frameReady(image); };
    m_camera = module.preview(this, &onFrame);
}

XYLinkSDKLocalPreview::~XYLinkSDKLocalPreview()
{
    // m_camera stays null when the module is missing, and deleting a null pointer does nothing.
    delete m_camera;
}
