/*
 * Builds the PDF screen in two steps. layoutViews draws the frame and title; a queued call then
 * adds the page view, the download and rotate buttons, the zoom and full-screen column and the
 * page counter, and only then loads the document. A remote document is fetched into a temporary
 * folder first. The controller owns the QPdfDocument that the view shows. Saving copies the file
 * into a picked folder and refuses a name that already exists there.
 */
#include "KTPreviewPDFViewController.h"
#include "KTPreviewIcon.h"

#include "KTFileDownloader.h"
#include "KTPdfView.h"
#include "platform/KTDispatch.h"
#include "platform/KTPlacement.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "shell/KTImage.h"
#include "shell/KTOpenPanel.h"
#include "shell/KTToast.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPdfDocument>
#include <QTemporaryDir>

namespace {

constexpr int kTitleHeight = 60;

// Shared by every PDF viewer in the process. It is empty by default, so the file dialog is used
// until a test sets a picker.
KTPreviewPDFViewController::FolderPicker &folderPicker()
{
    static KTPreviewPDFViewController::FolderPicker picker;
    return picker;
}

// Hands the chosen folder to `chosen` while `context` exists; nothing when cancelled.
void pickFolder(QWidget *parent, QObject *context, std::function<void(const QString &)> chosen)
{
    if (folderPicker()) {
        const QString folder = folderPicker()(parent);
        if (!folder.isEmpty())
            chosen(folder);
        return;
    }
    KTOpenPanel::Options options;
    options.mode = QFileDialog::Directory;
    options.caption = KTLocalizedString(QStringLiteral("PDF_SAVE_TO"));
    KTOpenPanel::open(parent, options, context, [chosen = std::move(chosen)](const QList<QUrl> &urls) {
        const QString folder = urls.constFirst().toLocalFile();
        if (!folder.isEmpty())
            chosen(folder);
    });
}

KTButton *imageButton(QWidget *parent, const QString &objectName, const QString &image, int side)
{
    auto *button = new KTButton(parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setImage(KTPreviewIcon(image, QSize(side, side)));
    return button;
}

} // namespace

void KTPreviewPDFViewController::setFolderPickerForTesting(FolderPicker picker)
{
    folderPicker() = std::move(picker);
}

KTPreviewPDFViewController::KTPreviewPDFViewController(const QUrl &url, const QString &fileName)
    : m_url(url), m_name(fileName)
{
}

// When no view was ever built, m_document is destroyed along with the controller like any other
// member.
KTPreviewPDFViewController::~KTPreviewPDFViewController()
{
    // The view's renderer may still be drawing a page, holding the library's lock that
    // closing the document takes: the view closes it once that render has ended.
    if (m_pdfView)
        m_pdfView->closeDocument(std::move(m_document));
}

void KTPreviewPDFViewController::layoutViews()
{
    KTPreviewViewerController::layoutViews();
    layoutFrame(m_name, kTitleHeight, QColor(51, 54, 63), 28);
    nameLabel()->setObjectName(QStringLiteral("lessonNameTextField"));
    // The document area follows once the frame has been shown.
    KTDispatch::async(this, [this] { buildDocumentArea(); });
}

void KTPreviewPDFViewController::placePdfView(int sideMargin)
{
    // Keeps sideMargin pixels free on each side below the title. On a narrow area the width stops
    // at 0: 500 wide with a margin of 300 gives 0.
    KTPlacement::place(m_pdfView, [sideMargin](const QSize &c) {
        return QRect(sideMargin, kTitleHeight, std::max(0, c.width() - 2 * sideMargin), c.height() - kTitleHeight);
    });
}

// Runs once, queued from layoutViews. m_pdfView is null until this runs, which is why the other
// methods check it.
void KTPreviewPDFViewController::buildDocumentArea()
{
    QWidget *content = contentView();
    QWidget *bar = titleContainerView();
    KTButton *back = backButton();

    m_pdfView = new KTPdfView(content);
    m_pdfView->setObjectName(QStringLiteral("pdfView"));
    m_pdfView->setStyleSheet(QStringLiteral("KTPdfView, KTPdfView > QWidget { background-color: rgb(91, 90, 98); }"));
    // Starts with an 80-pixel margin; fullOrSmallerPDF later switches between 0 and 300.
    placePdfView(80);
    m_pdfView->show();
    connect(m_pdfView, &KTPdfView::pageChanged, this, &KTPreviewPDFViewController::pageChanged);

    m_downloadButton = imageButton(bar, QStringLiteral("downloadButton"), QStringLiteral("PDF_Download"), 18);
    KTPlacement::place(m_downloadButton, [back](const QSize &b) {
        // 66 from the bar's right edge and centred on the back button: a 1000-wide bar puts it at
        // x 916.
        return QRect(b.width() - 66 - 18, back->geometry().center().y() - 9, 18, 18);
    });
    m_rotateButton = imageButton(bar, QStringLiteral("rotateButton"), QStringLiteral("PDF_Rotate"), 18);
    QPointer<KTButton> download = m_downloadButton;
    // Placed from the download button's geometry: its own 18 plus a 30-pixel gap to that button's
    // left.
    KTPlacement::place(m_rotateButton, [back, download](const QSize &) {
        return QRect(download->geometry().left() - 30 - 18, back->geometry().center().y() - 9, 18, 18);
    });
    m_zoomOutButton = imageButton(content, QStringLiteral("zoomOutButton"), QStringLiteral("PDF_SmallerScale"), 33);
    // Zoom-out anchors a column 30 from the right and 75 from the bottom; zoom-in and full screen
    // stack above it, 21 apart.
    KTPlacement::place(m_zoomOutButton, [](const QSize &c) { return QRect(c.width() - 30 - 33, c.height() - 75 - 33, 33, 33); });
    m_zoomInButton = imageButton(content, QStringLiteral("zoomInButton"), QStringLiteral("PDF_BiggerScale"), 33);
    QPointer<KTButton> zoomOut = m_zoomOutButton;
    KTPlacement::place(m_zoomInButton, [zoomOut](const QSize &) {
        return QRect(zoomOut->geometry().left(), zoomOut->geometry().top() - 21 - 33, 33, 33);
    });
    m_screenButton = imageButton(content, QStringLiteral("screenButton"), QStringLiteral("PDF_FullScreen"), 33);
    QPointer<KTButton> zoomIn = m_zoomInButton;
    KTPlacement::place(m_screenButton, [zoomIn](const QSize &) {
        return QRect(zoomIn->geometry().left(), zoomIn->geometry().top() - 21 - 33, 33, 33);
    });
    connect(m_downloadButton, &QPushButton::clicked, this, &KTPreviewPDFViewController::downloadPDF);
    connect(m_rotateButton, &QPushButton::clicked, this, &KTPreviewPDFViewController::rotatePDF);
    connect(m_zoomInButton, &QPushButton::clicked, this, &KTPreviewPDFViewController::zoomInPDF);
    connect(m_zoomOutButton, &QPushButton::clicked, this, &KTPreviewPDFViewController::zoomOutPDF);
    connect(m_screenButton, &QPushButton::clicked, this, &KTPreviewPDFViewController::fullOrSmallerPDF);
    // Nothing to zoom until the document is shown.
    m_zoomInButton->setEnabled(false);
    m_zoomOutButton->setEnabled(false);

    m_pageTextField = new QLabel(bar);
    m_pageTextField->setObjectName(QStringLiteral("pageTextField"));
    QFont font = m_pageTextField->font();
    font.setPixelSize(15);
    m_pageTextField->setFont(font);
    m_pageTextField->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // Centred on the bar using the label's size hint, which changes with its text; pageChanged
    // resizes the label and runs the bar's rules again.
    KTPlacement::place(m_pageTextField, [back](const QSize &b, const QWidget *label) {
        const QSize hint = label->sizeHint();
        return QRect(b.width() / 2 - hint.width() / 2, back->geometry().center().y() - hint.height() / 2,
                     hint.width(), hint.height());
    });
    // Children added to a widget that is already shown stay hidden until shown, so each new one is
    // shown here.
    for (QWidget *w : {static_cast<QWidget *>(m_downloadButton), static_cast<QWidget *>(m_rotateButton),
                       static_cast<QWidget *>(m_zoomOutButton), static_cast<QWidget *>(m_zoomInButton),
                       static_cast<QWidget *>(m_screenButton), static_cast<QWidget *>(m_pageTextField)})
        w->show();
    KTPlacement::apply(content);
    pageChanged();

    if (m_url.isLocalFile()) {
        loadDocument(m_url.toLocalFile());
        return;
    }
    // The document is read from a local copy only; a remote one is fetched into a folder of
    // the viewer's that goes away with it.
    m_fetched = std::make_unique<QTemporaryDir>();
    // The file lands in the controller's temporary folder, which is removed when m_fetched goes.
    KTFileDownloader::download(m_url, m_fetched->filePath(QStringLiteral("document.pdf")), this,
                               [this](const KTFileDownloader::Result &result) {
        if (!result.ok) {
            KTToast::show(KTLocalizedString(QStringLiteral("PREVIEW_LOAD_FAILED")));
            emit documentLoaded(false);
            return;
        }
        loadDocument(result.path);
    });
}

void KTPreviewPDFViewController::loadDocument(const QString &localPath)
{
    // On a failed load the document is dropped, so document() returns null and the zoom buttons
    // stay disabled.
    m_document = std::make_unique<QPdfDocument>();
    const QPdfDocument::Error error = m_document->load(localPath);
    if (error != QPdfDocument::Error::None) {
        qWarning("PDF cannot be read: error %d", int(error));
        m_document.reset();
        pageChanged();
        emit documentLoaded(false);
        return;
    }
    m_pdfView->setDocument(m_document.get(), localPath);
    m_pdfView->goToFirstPage();
    m_zoomInButton->setEnabled(true);
    m_zoomOutButton->setEnabled(true);
    pageChanged();
    emit documentLoaded(true);
}

void KTPreviewPDFViewController::pageChanged()
{
    // Reached from the view's signal and from loading; before buildDocumentArea both widgets are
    // null and nothing happens.
    if (!m_pageTextField || !m_pdfView)
        return;
    // Nothing to count before a document is there.
    const int count = m_pdfView->pageCount();
    // The view counts pages from zero and the label from one: page index 2 of 10 shows 3/10.
    m_pageTextField->setText(count > 0 ? QStringLiteral("%1/%2").arg(m_pdfView->currentPage() + 1).arg(count)
                                       : QString());
    m_pageTextField->adjustSize();
    KTPlacement::apply(titleContainerView());
}

void KTPreviewPDFViewController::rotatePDF()
{
    if (!m_pdfView || m_pdfView->pageCount() == 0)
        return;
    const int page = m_pdfView->currentPage();
    // Only the current page turns, a quarter turn per press, and then the document is laid out
    // again.
    m_pdfView->setPageRotation(page, m_pdfView->pageRotation(page) + 90);
    m_pdfView->layoutDocumentView();
}

void KTPreviewPDFViewController::zoomInPDF()
{
    if (m_pdfView)
        m_pdfView->setScaleFactor(m_pdfView->scaleFactor() * 1.1);
}

void KTPreviewPDFViewController::zoomOutPDF()
{
    if (m_pdfView)
        m_pdfView->setScaleFactor(m_pdfView->scaleFactor() * 0.9);
}

void KTPreviewPDFViewController::fullOrSmallerPDF()
{
    if (!m_pdfView)
        return;
    m_bFull = !m_bFull;
    m_screenButton->setImage(
        KTPreviewIcon(m_bFull ? QStringLiteral("PDF_SmallScreen") : QStringLiteral("PDF_FullScreen"), QSize(33, 33)));
    // Full mode drops the side margins; leaving it uses 300, not the starting 80.
    placePdfView(m_bFull ? 0 : 300);
    KTPlacement::apply(contentView());
    m_pdfView->setAutoScales(true);
}

void KTPreviewPDFViewController::downloadPDF()
{
    if (m_saving)
        return;
    pickFolder(view(), this, [this](const QString &folder) { saveCopyInto(folder); });
}

// Checked again because the dialog answers later, and a download may have started in the meantime.
void KTPreviewPDFViewController::saveCopyInto(const QString &folder)
{
    // One copy at a time.
    if (m_saving)
        return;
    // The server's name stays one file inside the chosen folder.
    QString fileName = KTFileDownloader::plainFileName(m_name);
    // Falls back to the URL's last path part; with neither name usable, saving fails at once.
    if (fileName.isEmpty())
        fileName = KTFileDownloader::plainFileName(m_url.fileName());
    if (fileName.isEmpty()) {
        finishCopy(false, {}, QStringLiteral("PDF_SAVE_FAILED"));
        return;
    }
    const QString target = QDir(folder).filePath(fileName);
    if (QFileInfo::exists(target)) {
        finishCopy(false, {}, QStringLiteral("PDF_SAVE_EXISTS"));
        return;
    }
    if (m_url.isLocalFile()) {
        // QFile::copy never replaces an existing file.
        const bool ok = QFile::copy(m_url.toLocalFile(), target);
        finishCopy(ok, ok ? target : QString(), ok ? QStringLiteral("PDF_SAVED") : QStringLiteral("PDF_SAVE_FAILED"));
        return;
    }
    m_saving = true;
    KTFileDownloader::download(m_url, target, this, [this](const KTFileDownloader::Result &result) {
        // Cleared before finishCopy, so a slot on copySaved can start another save.
        m_saving = false;
        if (result.ok)
            finishCopy(true, result.path, QStringLiteral("PDF_SAVED"));
        else if (result.failure == KTFileDownloader::Failure::Exists)
            finishCopy(false, {}, QStringLiteral("PDF_SAVE_EXISTS"));
        else
            finishCopy(false, {}, QStringLiteral("PDF_SAVE_FAILED"));
    });
}

void KTPreviewPDFViewController::finishCopy(bool ok, const QString &path, const QString &messageKey)
{
    // Each outcome shows a toast for its key; copySaved carries an empty path when nothing was
    // saved.
    KTToast::show(KTLocalizedString(messageKey));
    emit copySaved(ok, path);
}

void KTPreviewPDFViewController::viewDidDisappear()
{
    KTPreviewViewerController::viewDidDisappear();
    // Detaches the document from the view when the screen disappears; m_document still owns it.
    if (m_pdfView)
        m_pdfView->setDocument(nullptr);
}

void KTPreviewPDFViewController::tellDelegateAfterBack()
{
    if (auto *d = m_delegate.get())
        d->PDFViewBackRefresh();
}
