#include "XYLinkSDKLocalPreview.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

bool XYLinkSDKLocalPreview::available()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

XYLinkSDKLocalPreview::XYLinkSDKLocalPreview(QObject *parent)
    : QObject(parent)
    , m_camera(new QCamera(QMediaDevices::defaultVideoInput(), this))
    , m_session(new QMediaCaptureSession(this))
    , m_sink(new QVideoSink(this))
{
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        const QImage image = frame.toImage();
        if (!image.isNull())
            emit frameReady(image);
    });
    m_camera->start();
}

XYLinkSDKLocalPreview::~XYLinkSDKLocalPreview()
{
    m_camera->stop();
}
