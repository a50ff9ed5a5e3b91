// The camera part of the SDK stand-in, built as a module of its own: Qt Multimedia and the
// sound libraries it pulls in are loaded only when a video view first shows the local camera,
// not at every start of the client.

#include <FrameImage/FrameImage.h>

#include <QCamera>
#include <QCameraDevice>
#include <QImage>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <functional>

namespace {

class CameraPreview : public QObject {
public:
    CameraPreview(QObject *parent, std::function<void(const QImage &)> onFrame)
        : QObject(parent)
        , m_camera(new QCamera(QMediaDevices::defaultVideoInput(), this))
        , m_session(new QMediaCaptureSession(this))
        , m_sink(new QVideoSink(this))
    {
        m_session->setCamera(m_camera);
        m_session->setVideoSink(m_sink);
        connect(m_sink, &QVideoSink::videoFrameChanged, this, [onFrame = std::move(onFrame)](const QVideoFrame &frame) {
            const QImage image = FrameImage::toImage(frame);
            if (!image.isNull())
                onFrame(image);
        });
        m_camera->start();
    }

    ~CameraPreview() override { m_camera->stop(); }

private:
    QCamera *m_camera;
    QMediaCaptureSession *m_session;
    QVideoSink *m_sink;
};

} // namespace

extern "C" Q_DECL_EXPORT bool xylinkSDKCameraAvailable()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

extern "C" Q_DECL_EXPORT QObject *xylinkSDKCameraPreview(QObject *parent,
                                                         const std::function<void(const QImage &)> *onFrame)
{
    return new CameraPreview(parent, *onFrame);
}
