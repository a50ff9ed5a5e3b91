#pragma once

#include "KTDetectRun.h"
#include "platform/KTCaptureAccess.h"
#include "shell/KTBaseViewController.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTSpinnerView.h"

#include <QPointer>
#include <array>

class QLabel;
class QPushButton;

// The device test: the network, microphone, speaker and camera rows of one run, which starts
// by itself 1 s after the screen's views are built and again with the retest button. A
// failed microphone or camera row offers the desktop's settings for it. Back and OK pop the
// screen; a run still going on then is dropped with it.
class KTDetectViewController : public KTBaseViewController {
    Q_OBJECT
public:
    static constexpr int kFirstRunDelayMs = 1000;

    // Makes the timetable's device-test button open this screen.
    static void registerWithTimetable();

    void retestDetect();
    void openMicrophonePermissionsSetting();
    void openCameraPermissionsSetting();
    void e__back();

    KTDetectRun *detectRun() const { return m_run; }

    QPushButton *backButton() const;
    QWidget *containerView() const;
    QWidget *subContainerView() const;
    QLabel *txtRibbon() const { return m_txtRibbon; }
    QPushButton *confirmBtn() const;
    QPushButton *retestBtn() const;
    QPushButton *repairMicrophoneBtn() const;
    QPushButton *repairCameraBtn() const;
    QLabel *txtNetworkInfo() const { return m_txtNetworkInfo; }
    QLabel *txtSpeakerInfo() const { return m_txtSpeakerInfo; }
    // By row: the icon, the title, the spinner, the result mark and what a failure shows.
    KTFitImageView *iconView(KTDetectRun::Row row) const { return m_rows.at(int(row)).icon; }
    QLabel *titleLabel(KTDetectRun::Row row) const { return m_rows.at(int(row)).title; }
    KTSpinnerView *spinner(KTDetectRun::Row row) const { return m_rows.at(int(row)).spinner; }
    KTFitImageView *statusImageView(KTDetectRun::Row row) const { return m_rows.at(int(row)).mark; }
    QWidget *failureView(KTDetectRun::Row row) const { return m_rows.at(int(row)).failure; }

protected:
    friend class KTBaseViewController;
    KTDetectViewController();
    void layoutViews() override;
    void viewWillLayout() override;

private:
    struct RowViews {
        QPointer<KTFitImageView> icon;
        QPointer<QLabel> title;
        QPointer<KTSpinnerView> spinner;
        QPointer<KTFitImageView> mark;
        QPointer<QWidget> failure;
    };

    void buildRows(QWidget *panel);
    void resetRows();
    void rowStarted(KTDetectRun::Row row);
    void rowFinished(KTDetectRun::Row row, bool passed);

    KTDetectRun *m_run;
    QPointer<KTRoundedButton> m_backButton;
    QPointer<KTRoundedView> m_containerView;
    QPointer<KTFitImageView> m_ribbonImageView;
    QPointer<QLabel> m_txtRibbon;
    QPointer<KTRoundedView> m_subContainerView;
    std::array<RowViews, KTDetectRun::kRowCount> m_rows;
    QPointer<QLabel> m_txtNetworkInfo;
    QPointer<QLabel> m_txtSpeakerInfo;
    QPointer<KTRoundedButton> m_repairMicrophoneBtn;
    QPointer<KTRoundedButton> m_repairCameraBtn;
    QPointer<KTRoundedButton> m_confirmBtn;
    QPointer<KTRoundedButton> m_retestBtn;
};
