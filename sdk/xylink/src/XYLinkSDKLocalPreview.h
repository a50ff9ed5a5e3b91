#pragma once

#include <QImage>
#include <QObject>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

// Pictures of the computer's default camera while it exists.
class XYLinkSDKLocalPreview : public QObject {
    Q_OBJECT
public:
    // Whether the computer has a camera at all.
    static bool available();

    explicit XYLinkSDKLocalPreview(QObject *parent = nullptr);
    ~XYLinkSDKLocalPreview() override;

signals:
    void frameReady(const QImage &image);

private:
    QCamera *m_camera = nullptr;
    QMediaCaptureSession *m_session = nullptr;
    QVideoSink *m_sink = nullptr;
};
