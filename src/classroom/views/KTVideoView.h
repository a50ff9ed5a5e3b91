#pragma once

#include "shell/KTBaseView.h"
#include "shell/KTVideoModel.h"

#include <QPointer>

class KTFitImageView;
class QLabel;
class XYLinkSDKVideoView;

// One participant's video: the SDK's video view on a black ground, the loading picture while
// the stream starts, and a status panel that says that the video is closed or that the
// participant is on stage. Also the classroom's main view.
//
// Made with KTBaseView::create<KTVideoView>(): with a record (the status texts then size their
// fonts from their frames), with (MainVideoView, flag) for the main view, or plain.
class KTVideoView : public KTBaseView {
    Q_OBJECT
public:
    struct MainVideoViewTag {};
    static constexpr MainVideoViewTag MainVideoView{};

    explicit KTVideoView(QWidget *parent = nullptr);
    explicit KTVideoView(KTVideoModelPtr model, QWidget *parent = nullptr);
    KTVideoView(MainVideoViewTag, bool bMainVideoView, QWidget *parent = nullptr);
    ~KTVideoView() override;

    // The record last given; none keeps the previous one.
    KTVideoModelPtr model() const { return m_model; }
    // Shows `model`; none brings the loading picture back and keeps the record shown before.
    virtual void setModel(KTVideoModelPtr model);

    bool bMainVideoView() const { return m_bMainVideoView; }

    void startRendering();
    void stopRendering();

    // Rounds the chosen corners (KTRoundedView::Corner flags) of the whole tile, the video
    // included; 0 squares them again.
    void setCornerRadius(qreal radius, int corners);
    qreal cornerRadius() const { return m_cornerRadius; }
    int roundedCorners() const { return m_roundedCorners; }

    // Made on first use.
    XYLinkSDKVideoView *videoView();
    KTFitImageView *loadingImageView();
    QWidget *statusView();
    QLabel *statusTextField();
    QLabel *statusAddTextField();

protected:
    void setupData() override;
    void layoutViews() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // Layout state of a record's stream; 0 without layout info.
    static int layoutStateOf(const KTVideoModelPtr &model);
    static bool isAudioMuteOf(const KTVideoModelPtr &model);
    static QString remoteNameOf(const KTVideoModelPtr &model);
    // The crossed or the plain microphone icon of the tiles, by the record's microphone flag.
    static QString microphoneImageNameOf(const KTVideoModelPtr &model);
    // A text field as the tiles draw it: white system text of `pixels`, no frame or ground.
    static QLabel *makeTextField(QWidget *parent, double pixels = 10);

private:
    void applyModelToVideoView();
    void updateCornerMask();
    QLabel *makeStatusText();

    KTVideoModelPtr m_model;
    KTVideoModelPtr m_initialModel;
    bool m_bMainVideoView = false;
    bool m_watchStatusFonts = false;
    qreal m_cornerRadius = 0;
    int m_roundedCorners = 0;
    QPointer<XYLinkSDKVideoView> m_videoView;
    QPointer<KTFitImageView> m_loadingImageView;
    QPointer<QWidget> m_statusView;
    QPointer<QWidget> m_firstLineStrip;
    QPointer<QWidget> m_secondLineStrip;
    QPointer<QLabel> m_statusTextField;
    QPointer<QLabel> m_statusAddTextField;
};
