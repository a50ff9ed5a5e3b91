#pragma once

#include "classroom/views/KTVideoView.h"

class KTFitImageView;
class KTRoundedView;

// The tile of one participant in the strip (option 1) or of the student's own video
// (option 0): a coloured name bar with the name, a trophy and the cup count, a marker above the
// bar and a microphone icon in the top-right corner. Made with
// KTBaseView::create<KTParticipantVideoView>(model, option).
class KTParticipantVideoView : public KTVideoView {
    Q_OBJECT
public:
    enum Option : quint64 { Own = 0, Other = 1 };

    KTParticipantVideoView(KTVideoModelPtr model, quint64 option, QWidget *parent = nullptr);

    quint64 option() const { return m_option; }

    void setModel(KTVideoModelPtr model) override;

    KTRoundedView *containerView();
    KTFitImageView *tipImageView();
    QLabel *nameTextField();
    QLabel *numTextField();
    KTFitImageView *microphoneImageView();

protected:
    void setupData() override;
    void layoutViews() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void frameDidChange(QObject *object);

    quint64 m_option;
    QString m_name; // the whole name; the field shows it cut to its width
    QPointer<KTRoundedView> m_containerView;
    QPointer<KTFitImageView> m_tipImageView;
    QPointer<QLabel> m_nameTextField;
    QPointer<QLabel> m_numTextField;
    QPointer<KTFitImageView> m_microphoneImageView;
    QPointer<KTFitImageView> m_trophyImageView;
    QPointer<QWidget> m_leftSpacer;
    QPointer<QWidget> m_rightSpacer;
};
