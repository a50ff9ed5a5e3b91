#pragma once

#include "XYLinkSDKLayoutInfo.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QTimer;
class XYLinkSDKLocalPreview;

// Renders one video stream of the meeting, named by its layout information. Remote streams
// show a neutral picture with the participant's name and number; the local camera's preview
// ("LocalPreviewID") shows the camera when one is available and open.
class XYLinkSDKVideoView : public QWidget {
    Q_OBJECT
public:
    explicit XYLinkSDKVideoView(QWidget *parent = nullptr);
    ~XYLinkSDKVideoView() override;

    // The SDK's own name caption over the video.
    bool nameLableShow() const { return m_nameLableShow; }
    void setNameLableShow(bool show);

    // The SDK's own frame around the video.
    bool enableBorder() const { return m_enableBorder; }
    void setEnableBorder(bool enable);

    // Marks the participant's microphone as muted on the video.
    void videoViewEnableMicMute(bool mute);
    bool micMuteShown() const { return m_micMute; }

    int currentVideoState() const { return m_videoState; }
    void setCurrentVideoState(int state);

    const XYLinkSDKLayoutInfoPtr &layoutInfo() const { return m_layoutInfo; }
    void setLayoutInfo(XYLinkSDKLayoutInfoPtr layoutInfo);

    // Rendering runs from construction; while stopped the view keeps its last picture.
    void startRendering();
    void stopRendering();
    bool isRendering() const { return m_rendering; }

    // Whether the view now shows live pictures of the local camera.
    bool isShowingCamera() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void updateCamera();
    void placeNameLabel();
    bool wantsCamera() const;
    // A participant of a call the room service fills: a moving test picture stands for its video.
    bool showsLivePicture() const;
    void updateMotion();
    void paintLivePicture(QPainter &painter);

    XYLinkSDKLayoutInfoPtr m_layoutInfo;
    QLabel *m_nameLabel = nullptr;
    XYLinkSDKLocalPreview *m_preview = nullptr;
    QImage m_frame;
    QTimer *m_motion = nullptr;
    int m_tick = 0;
    int m_videoState = 0;
    bool m_nameLableShow = true;
    bool m_enableBorder = true;
    bool m_micMute = false;
    bool m_rendering = true;
};
