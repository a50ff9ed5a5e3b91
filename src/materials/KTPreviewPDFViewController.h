#pragma once

#include "KTPdfView.h"
#include "KTPreviewViewerController.h"
#include "platform/KTWeakDelegate.h"

#include <QUrl>
#include <functional>
#include <memory>

class QPdfDocument;
class QTemporaryDir;

class KTPreviewPDFViewControllerDelegate : public KTDelegate {
public:
    virtual void PDFViewBackRefresh() = 0;
};

// Shows one PDF document, a local file or a remote one (fetched first), with a page counter,
// rotation of the current page, zoom, a margin and a full-width layout, and a copy saved into
// a folder the student picks.
class KTPreviewPDFViewController : public KTPreviewViewerController {
    Q_OBJECT
public:
    // Asks the student for a folder; empty when the dialog is cancelled. The desktop's dialog
    // answers later, without holding the screen in a loop of its own.
    using FolderPicker = std::function<QString(QWidget *parent)>;
    // Tests answer the dialog; an empty picker restores the file dialog.
    static void setFolderPickerForTesting(FolderPicker picker);

    QUrl url() const { return m_url; }
    QString name() const { return m_name; }
    bool bFull() const { return m_bFull; }
    void setDelegate(KTPreviewPDFViewControllerDelegate *delegate) { m_delegate = delegate; }

    KTPdfView *pdfView() const { return m_pdfView; }
    QPdfDocument *document() const { return m_document.get(); }
    QLabel *pageTextField() const { return m_pageTextField; }
    KTButton *rotateButton() const { return m_rotateButton; }
    KTButton *downloadButton() const { return m_downloadButton; }
    KTButton *zoomInButton() const { return m_zoomInButton; }
    KTButton *zoomOutButton() const { return m_zoomOutButton; }
    KTButton *screenButton() const { return m_screenButton; }

    void pageChanged();
    void rotatePDF();
    void downloadPDF();
    void zoomInPDF();
    void zoomOutPDF();
    void fullOrSmallerPDF();

signals:
    // The document is in the view (ok) or could not be read.
    void documentLoaded(bool ok);
    // A saved copy is at `path` (ok), or saving ended without one.
    void copySaved(bool ok, const QString &path);

protected:
    friend class KTBaseViewController;
    KTPreviewPDFViewController(const QUrl &url, const QString &fileName);
    ~KTPreviewPDFViewController() override;
    void layoutViews() override;
    void viewDidDisappear() override;
    void tellDelegateAfterBack() override;

private:
    void buildDocumentArea();
    void loadDocument(const QString &localPath);
    void placePdfView(int sideMargin);
    void finishCopy(bool ok, const QString &path, const QString &messageKey);
    void saveCopyInto(const QString &folder);

    QUrl m_url;
    QString m_name;
    bool m_bFull = false;
    bool m_saving = false;
    KTWeakDelegate<KTPreviewPDFViewControllerDelegate> m_delegate;
    std::unique_ptr<QPdfDocument> m_document;
    std::unique_ptr<QTemporaryDir> m_fetched;
    QPointer<KTPdfView> m_pdfView;
    QPointer<QLabel> m_pageTextField;
    QPointer<KTButton> m_rotateButton;
    QPointer<KTButton> m_downloadButton;
    QPointer<KTButton> m_zoomInButton;
    QPointer<KTButton> m_zoomOutButton;
    QPointer<KTButton> m_screenButton;
};
