#pragma once

#include "KTPreviewCollectionView.h"
#include "KTPreviewH5ViewController.h"
#include "KTPreviewImageViewController.h"
#include "KTPreviewPDFViewController.h"
#include "KTPreviewVideoViewController.h"
#include "shell/KTBaseViewController.h"
#include "timetable/models/KTPreviewModel.h"

#include <QScrollArea>
#include <memory>


// The course materials of one lesson as a grid of tiles. A click reports the opening to the
// server and opens the material by its type: pictures, PDF documents, audio and video and web
// pages in the viewers (pushed onto this screen's stack), office documents and any other file
// fetched into the Downloads folder and handed to the desktop's application for it.
class KTPreviewViewController : public KTBaseViewController,
                                public KTPreviewCollectionViewDataSource,
                                public KTPreviewCollectionViewDelegate,
                                public KTPreviewVideoViewControllerDelegate,
                                public KTPreviewPDFViewControllerDelegate,
                                public KTPreviewImageViewControllerDelegate,
                                public KTPreviewH5ViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr const char *kReportPath = "/learn/api/v1/back/studentStudy/saveStudentPreview";

    // The screen for a lesson's preview record, ready to push.
    static KTBaseViewController *makeScreen(const std::shared_ptr<KTPreviewModel> &preview);
    // Makes the timetable's preview button open this screen.
    static void registerWithTimetable();

    std::shared_ptr<KTPreviewModel> previewModel() const { return m_previewModel; }
    static QString imageForFiletype(const QString &fileType);
    // Where an office document of a material is kept: its file name made plain, with the
    // material's id so that two materials of one name stay apart. Empty when the name cannot
    // be made a plain file name.
    static QString localFileName(const KTPreviewItemModel &item);

    KTButton *btnBack() const { return m_btnBack; }
    QLabel *txtTitle() const { return m_txtTitle; }
    QScrollArea *collectionScrollView() const { return m_collectionScrollView; }
    KTPreviewCollectionView *collectionView() const { return m_collectionView; }

    void backToListUI();

    // KTPreviewCollectionViewDataSource, KTPreviewCollectionViewDelegate
    int collectionViewNumberOfItems() override;
    void collectionViewFillItem(KTPreviewItem *item, int index) override;
    void collectionViewDidSelectItem(int index) override;

    // The viewers' call-backs after they have popped themselves.
    void refreshLoad() override;
    void PDFViewBackRefresh() override;
    void IMGViewBackRefresh() override;
    void H5ViewBackRefresh() override;

protected:
    friend class KTBaseViewController;
    explicit KTPreviewViewController(const std::shared_ptr<KTPreviewModel> &preview);
    void layoutViews() override;
    void viewWillAppear() override;
    void viewDidDisappear() override;

private:
    QList<std::shared_ptr<KTPreviewItemModel>> items() const;
    void reportOpening(const std::shared_ptr<KTPreviewItemModel> &item);
    void push(KTBaseViewController *viewer);
    void openOfficeFile(const KTPreviewItemModel &item, const QUrl &address);

    std::shared_ptr<KTPreviewModel> m_previewModel;
    QPointer<KTButton> m_btnBack;
    QPointer<QLabel> m_txtTitle;
    QPointer<QScrollArea> m_collectionScrollView;
    QPointer<KTPreviewCollectionView> m_collectionView;
};
