#pragma once

#include <QImage>
#include <QObject>

// Pictures of the computer's default camera while it exists. The camera itself lives in a
// module loaded on first use (see camera/), so that Qt Multimedia costs nothing at start.
class XYLinkSDKLocalPreview : public QObject {
    Q_OBJECT
public:
    // Whether the computer has a camera at all (false when the camera module cannot load).
    static bool available();

    explicit XYLinkSDKLocalPreview(QObject *parent = nullptr);
    ~XYLinkSDKLocalPreview() override;

signals:
    void frameReady(const QImage &image);

private:
    QObject *m_camera = nullptr;
};
