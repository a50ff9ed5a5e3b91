#pragma once

#include "classroom/views/KTVideoView.h"

class KTFitImageView;

// The large tile of the student on stage: the name near the bottom edge, the lesson title near
// the top edge and a microphone icon in the top-right corner. Made with
// KTBaseView::create<KTUpPlatformVideoView>(model, lessonName).
class KTUpPlatformVideoView : public KTVideoView {
    Q_OBJECT
public:
    KTUpPlatformVideoView(KTVideoModelPtr model, const QString &lessonName, QWidget *parent = nullptr);

    QString lessonName() const { return m_lessonName; }

    void setModel(KTVideoModelPtr model) override;

    KTFitImageView *microphoneImageView();
    QLabel *nameTextField();
    QLabel *lessonTextField();

protected:
    void setupData() override;
    void layoutViews() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refitBoxes();

    QString m_lessonName;
    // Set once construction has shown the first record: until then the title stays empty.
    QString m_pendingLessonName;
    QPointer<KTFitImageView> m_microphoneImageView;
    QPointer<QLabel> m_nameTextField;
    QPointer<QLabel> m_lessonTextField;
    QPointer<QWidget> m_nameBox;
    QPointer<QWidget> m_lessonBox;
};
