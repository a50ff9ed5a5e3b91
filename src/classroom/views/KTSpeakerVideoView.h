#pragma once

#include "classroom/KTSpeakerVideoViewDelegate.h"
#include "classroom/views/KTVideoView.h"

#include "platform/KTWeakDelegate.h"

class KTFitImageView;

// The teacher's tile: the video with a name bar (name and microphone icon) along its bottom.
// A click anywhere on it tells the delegate. Made with KTBaseView::create<KTSpeakerVideoView>().
class KTSpeakerVideoView : public KTVideoView {
    Q_OBJECT
public:
    explicit KTSpeakerVideoView(QWidget *parent = nullptr);

    KTSpeakerVideoViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KTSpeakerVideoViewDelegate *delegate) { m_delegate = delegate; }

    // Kept for the classroom: the tile was taken out of the layout.
    bool bLeave = false;

    void setModel(KTVideoModelPtr model) override;

    QLabel *nameTextField();
    KTFitImageView *microphoneImageView();

protected:
    void layoutViews() override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    KTWeakDelegate<KTSpeakerVideoViewDelegate> m_delegate;
    QPointer<QWidget> m_nameBar;
    QPointer<QLabel> m_nameTextField;
    QPointer<KTFitImageView> m_microphoneImageView;
};
