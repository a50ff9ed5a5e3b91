#pragma once

#include "KTDottedLineButton.h"
#include "KTFeedbackSubmission.h"
#include "KTGrowupTextField.h"
#include "platform/KTNotificationCenter.h"
#include "question/KTQImageView.h"
#include "shell/KTBaseViewController.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTRoundedView.h"

#include <QList>
#include <QPointer>
#include <functional>

class QLabel;
class QScrollArea;

// App feedback: an opinion text of at most 1500 UTF-16 units and up to 5 JPEG or PNG
// pictures, uploaded and posted with Submit. A click on a picture opens it in the image
// viewer over this screen; back and Cancel pop the screen.
class KTFbOpitionViewController : public KTBaseViewController, public KTGrowupTextFieldDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxImages = 5;

    // Makes the timetable's feedback button open this screen.
    static void registerWithTimetable();

    // What the "+" button asks for: the chosen files, or none when the student cancels. The
    // desktop's dialog answers later, without holding the screen in a loop of its own.
    using FilePicker = std::function<QStringList(QWidget *parent)>;
    // Tests answer the picker; an empty one brings back the desktop's file dialog.
    static void setFilePickerForTesting(FilePicker picker);

    void selectImage();
    void deleteImage(QPushButton *sender);
    void displayImage(const KTNotification &notification);
    void submitOpition();
    void backToPre();
    // KTGrowupTextFieldDelegate
    void reHeight() override;

    KTRoundedButton *btnBack() const { return m_btnBack; }
    QWidget *containerView() const { return m_containerView; }
    QLabel *txtRibbon() const { return m_txtRibbon; }
    QLabel *txtInfo() const { return m_txtInfo; }
    QScrollArea *scrollView() const { return m_scrollView; }
    KTGrowupTextField *txtOpition() const { return m_txtOpition; }
    QLabel *txtOpitionTip() const { return m_txtOpitionTip; }
    KTDottedLineButton *btnAddImg() const { return m_btnAddImg; }
    QLabel *txtImageTip() const { return m_txtImageTip; }
    const QList<KTQImageView *> &arrImage() const { return m_arrImage; }
    const QList<QPushButton *> &arrBtnDelete() const { return m_arrBtnDelete; }
    KTRoundedButton *btnCancel() const { return m_btnCancel; }
    KTRoundedButton *btnSubmit() const { return m_btnSubmit; }

protected:
    friend class KTBaseViewController;
    KTFbOpitionViewController();
    void layoutViews() override;
    void viewWillLayout() override;
    void viewDidAppear() override;

private:
    void buildTextBox(QWidget *card);
    void fitTextField();
    void placeThumbnails();
    void addPickedImages(const QStringList &chosen);
    void updateCounters();
    bool isTopScreen() const;
    void popSelf();
    void submissionFinished(KTFeedbackSubmission::Outcome outcome);

    QPointer<KTRoundedButton> m_btnBack;
    QPointer<KTRoundedView> m_containerView;
    QPointer<KTFitImageView> m_ribbonImageView;
    QPointer<QLabel> m_txtRibbon;
    QPointer<QLabel> m_txtInfo;
    QPointer<KTRoundedView> m_opitionContainerView;
    QPointer<QScrollArea> m_scrollView;
    QPointer<KTGrowupTextField> m_txtOpition;
    QPointer<QLabel> m_txtOpitionTip;
    QPointer<KTDottedLineButton> m_btnAddImg;
    QPointer<QLabel> m_txtImageTip;
    QList<KTQImageView *> m_arrImage;
    QList<QPushButton *> m_arrBtnDelete;
    QPointer<KTRoundedButton> m_btnCancel;
    QPointer<KTRoundedButton> m_btnSubmit;
    bool m_measured = false; // the field's height follows its text from the first change on
    bool m_sent = false;     // sent while covered: the screen leaves when it shows again
};
