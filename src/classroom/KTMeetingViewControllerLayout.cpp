// A plain view tree for the classroom: the back button and the lesson's name on top, the main
// video with its full-screen button in the middle, the five controls below.
#include "KTMeetingViewController.h"

#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "shell/XYLinkUtil.h"
#include "shell/views/KTRoundedButton.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

KTRoundedButton *controlButton(QWidget *parent, const QString &image)
{
    auto *button = new KTRoundedButton(parent);
    button->setImageNamed(image);
    button->setFixedSize(44, 44);
    return button;
}

} // namespace

void KTMeetingViewController::layoutViews()
{
    KTBaseViewController::layoutViews();
    QWidget *content = contentView();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 22, 24, 16);

    m_topContainerView = new QWidget(content);
    auto *top = new QHBoxLayout(m_topContainerView);
    top->setContentsMargins(0, 0, 0, 0);
    m_backButton = new KTButton(m_topContainerView);
    m_backButton->setText(KTLocalizedString(QStringLiteral("BACK")));
    connect(m_backButton, &QAbstractButton::clicked, this, [this] { e__back(m_backButton); });
    top->addWidget(m_backButton);
    top->addStretch(1);
    column->addWidget(m_topContainerView);

    m_wrapContainerView = new QWidget(content);
    auto *wrap = new QVBoxLayout(m_wrapContainerView);
    wrap->setContentsMargins(0, 0, 0, 0);
    m_mainContainerView = new QWidget(m_wrapContainerView);
    auto *main = new QVBoxLayout(m_mainContainerView);
    main->setContentsMargins(0, 0, 0, 0);
    m_videoFrameView = new QWidget(m_mainContainerView);
    auto *frame = new QVBoxLayout(m_videoFrameView);
    frame->setContentsMargins(0, 0, 0, 0);
    m_mainVideoContainerView = new QWidget(m_videoFrameView);
    m_mainVideoContainerView->setAutoFillBackground(true);
    QPalette black = m_mainVideoContainerView->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_mainVideoContainerView->setPalette(black);
    auto *video = new QVBoxLayout(m_mainVideoContainerView);
    m_titleContainerView = new QWidget(m_mainVideoContainerView);
    auto *title = new QHBoxLayout(m_titleContainerView);
    m_lessonNameTextField = new QLabel(m_lessonModel ? m_lessonModel->name() : QString(), m_titleContainerView);
    m_lessonNameTextField->setStyleSheet(QStringLiteral("color: white"));
    title->addWidget(m_lessonNameTextField);
    title->addStretch(1);
    video->addWidget(m_titleContainerView);
    video->addStretch(1);
    m_clockTimeCountDownTextField = new QLabel(m_mainVideoContainerView);
    m_clockTimeCountDownTextField->setStyleSheet(QStringLiteral("color: white"));
    m_clockTimeCountDownTextField->hide();
    video->addWidget(m_clockTimeCountDownTextField, 0, Qt::AlignHCenter);
    m_fullScreenButton = controlButton(m_mainVideoContainerView, QStringLiteral("icon_fullscreen_normal"));
    m_fullScreenButton->setFixedSize(28, 28);
    connect(m_fullScreenButton, &QAbstractButton::clicked, this, [this] { e__fullScreen(m_fullScreenButton); });
    video->addWidget(m_fullScreenButton, 0, Qt::AlignRight);
    frame->addWidget(m_mainVideoContainerView);
    main->addWidget(m_videoFrameView, 1);

    m_controlBarView = new QWidget(m_mainContainerView);
    auto *bar = new QHBoxLayout(m_controlBarView);
    bar->addStretch(1);
    m_handButton = controlButton(m_controlBarView, QStringLiteral("icon_hand_disable"));
    m_handButton->setEnabled(false);
    m_feedbackButton = controlButton(m_controlBarView, QStringLiteral("icon_feedback_normal"));
    XYLinkUtil &link = XYLinkUtil::sharedInstance();
    m_cameraButton = controlButton(m_controlBarView, link.isVideoMute() ? QStringLiteral("icon_camera_cancel")
                                                                        : QStringLiteral("icon_camera_normal"));
    m_microphoneButton = controlButton(m_controlBarView, QStringLiteral("icon_microphone_normal"));
    m_speakerButton = controlButton(m_controlBarView, link.isSpeakerMute() ? QStringLiteral("icon_speaker_cancel")
                                                                           : QStringLiteral("icon_speaker_normal"));
    connect(m_handButton, &QAbstractButton::clicked, this, [this] { e__switchHand(m_handButton); });
    connect(m_feedbackButton, &QAbstractButton::clicked, this, [this] { e__feedback(m_feedbackButton); });
    connect(m_cameraButton, &QAbstractButton::clicked, this, [this] { e__switchCamera(m_cameraButton); });
    connect(m_microphoneButton, &QAbstractButton::clicked, this, [this] { e__switchMicrophone(m_microphoneButton); });
    connect(m_speakerButton, &QAbstractButton::clicked, this, [this] { e__switchSpeaker(m_speakerButton); });
    for (QWidget *button : {static_cast<QWidget *>(m_handButton), static_cast<QWidget *>(m_feedbackButton),
                            static_cast<QWidget *>(m_cameraButton), static_cast<QWidget *>(m_microphoneButton),
                            static_cast<QWidget *>(m_speakerButton)})
        bar->addWidget(button);
    bar->addStretch(1);
    main->addWidget(m_controlBarView);
    wrap->addWidget(m_mainContainerView);
    column->addWidget(m_wrapContainerView, 1);
}

void KTMeetingViewController::viewWillLayout() {}

void KTMeetingViewController::layoutNormalArrangement() {}

void KTMeetingViewController::layoutQuizArrangement() {}
