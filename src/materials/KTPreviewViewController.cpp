/*
 * Builds and drives the lesson materials grid. layoutViews lays out the backdrop, the card, the
 * title and a scrolling KTPreviewCollectionView that reads its tiles from the shared preview model
 * through items(). The grid's data source and delegate are set in viewWillAppear and cleared in
 * viewDidDisappear, so tile fills and clicks reach this screen only while it is shown. A click
 * first reports the opening to the server. Then, only if this screen is on top and the stack is
 * not sliding, it either pushes a viewer chosen by file type or downloads an office or other file
 * for the desktop to open. Viewers call refreshLoad, or its PDF, picture and web variants, after
 * popping themselves, and this reloads the grid so the previewed marks show.
 */
#include "KTPreviewViewController.h"
#include "KTPreviewIcon.h"

#include "KTFileDownloader.h"
#include "KTOfficeFile.h"
#include "KTPreviewAddress.h"
#include "KTPreviewItem.h"
#include "shell/views/KTPictureView.h"
#include "platform/KTPlacement.h"
#include "platform/KTReachability.h"
#include "platform/KTWorkspace.h"
#include "shell/KTBaseNavigationController.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "shell/KTImage.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTToast.h"
#include "shell/KTUserModel.h"
#include "timetable/KTLessonScreenFactory.h"
#include "shell/views/KTFitImageView.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTcpSocket>
#include <QScrollArea>
#include <QSet>

namespace {

// A plain widget filled with white through its palette. autoFillBackground is what makes the
// Window colour paint at all; without it the card picture beneath would show through.
QWidget *whitePanel(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    return panel;
}

} // namespace

KTBaseViewController *KTPreviewViewController::makeScreen(const std::shared_ptr<KTPreviewModel> &preview)
{
    // Goes through KTBaseViewController::create, the friend that may call the protected
    // constructor.
    return KTBaseViewController::create<KTPreviewViewController>(preview);
}

void KTPreviewViewController::registerWithTimetable()
{
    // Ties this screen to the Material screen kind, built from the request's preview member.
    KTLessonScreenFactory::registerScreenOf<KTPreviewViewController>(KTLessonScreenFactory::Screen::Material,
                                                                     &KTLessonScreenFactory::Request::preview);
}

KTPreviewViewController::KTPreviewViewController(const std::shared_ptr<KTPreviewModel> &preview)
    : m_previewModel(preview)
{
}

QString KTPreviewViewController::imageForFiletype(const QString &fileType)
{
    // Keys are case-sensitive, so "h5" or "PDF" fall back to Preview_Other. So do "other" and any
    // unknown type.
    static const QHash<QString, QString> icons{
        {QStringLiteral("ppt"), QStringLiteral("Preview_PPT")},     {QStringLiteral("word"), QStringLiteral("Preview_Word")},
        {QStringLiteral("excel"), QStringLiteral("Preview_Excel")}, {QStringLiteral("img"), QStringLiteral("Preview_PNG")},
        {QStringLiteral("audio"), QStringLiteral("Preview_MP3")},   {QStringLiteral("video"), QStringLiteral("Preview_MP4")},
        {QStringLiteral("pdf"), QStringLiteral("Preview_PDF")},     {QStringLiteral("H5"), QStringLiteral("Preview_H5")},
    };
    return icons.value(fileType, QStringLiteral("Preview_Other"));
}

QString KTPreviewViewController::localFileName(const KTPreviewItemModel &item)
{
    // A zero id gives no tag, and the name is only made plain. Example: id 42 gives the tag "
    // (42)", which is five UTF-8 bytes, and plainFileName is told to leave that much room.
    const QString tag = item.lessonResourceId() == 0 ? QString() : QStringLiteral(" (%1)").arg(item.lessonResourceId());
    // Cut with room for the tag, so the tagged name still fits the file system.
    const QString plain = KTFileDownloader::plainFileName(item.resourceFileName(), int(tag.toUtf8().size()));
    // An empty result means the name could not be made plain. openOfficeFile treats it as a
    // failure.
    if (plain.isEmpty() || tag.isEmpty())
        return plain;
    const QFileInfo info(plain);
    const QString suffix = info.suffix();
    // The tag goes before the last suffix. "notes.docx" with id 42 becomes "notes (42).docx",
    // "notes.tar.gz" becomes "notes.tar (42).gz", and "notes" becomes "notes (42)".
    const QString stem = suffix.isEmpty() ? plain : plain.left(plain.size() - suffix.size() - 1);
    return suffix.isEmpty() ? stem + tag : stem + tag + QLatin1Char('.') + suffix;
}

QList<std::shared_ptr<KTPreviewItemModel>> KTPreviewViewController::items() const
{
    // With no preview model the grid is simply empty. Each call reads the model's current list, so
    // tiles show its latest state.
    return m_previewModel ? m_previewModel->previewList() : QList<std::shared_ptr<KTPreviewItemModel>>();
}

void KTPreviewViewController::layoutViews()
{
    // The base layout runs first so that contentView exists before it is coloured and filled.
    KTBaseViewController::layoutViews();
    QWidget *content = contentView();
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, QColor(198, 238, 248));
    content->setPalette(pal);

    // Sky and tree both fill the content, aligned top and bottom. The tree, created later, is
    // drawn over the sky.
    auto *sky = new KTPictureView(QStringLiteral("image_sky_background"), Qt::AlignTop, content);
    KTPlacement::place(sky, KTPlacement::fill());
    auto *tree = new KTPictureView(QStringLiteral("image_tree_background"), Qt::AlignBottom, content);
    KTPlacement::place(tree, KTPlacement::fill());

    m_btnBack = new KTButton(content);
    m_btnBack->setObjectName(QStringLiteral("btnBack"));
    m_btnBack->setFlat(true);
    m_btnBack->setCursor(Qt::PointingHandCursor);
    m_btnBack->setImage(KTPreviewIcon(QStringLiteral("icon_personal_back_normal"), QSize(60, 60)));
    KTPlacement::place(m_btnBack, KTRule().heightOf(0.05).widthByOwnHeight(1.0).centreX(0.13125 / 2).centreY(0.19667 / 2));
    // The press pops only when this screen is on top; see backToListUI.
    connect(m_btnBack, &QPushButton::clicked, this, &KTPreviewViewController::backToListUI);

    auto *card = new QWidget(content);
    card->setObjectName(QStringLiteral("card"));
    // The card's width follows its own height at 62:41, so the card keeps its shape on any window
    // size.
    KTPlacement::place(card, KTRule().heightOf(22.0 / 27).widthByOwnHeight(62.0 / 41).centreX().centreY(1.1 / 2));
    auto *cardPicture = new KTFitImageView(QStringLiteral("image_lesson_background_normal"), card);
    KTPlacement::place(cardPicture, KTPlacement::fill());
    // The white panel holds the title and the grid. Its palette is copied to the scroll viewport
    // below so that the grid area is white too.
    QWidget *panel = whitePanel(card);
    panel->setObjectName(QStringLiteral("whitePanel"));
    KTPlacement::place(panel, KTRule().widthOf(0.928).heightOf(0.944).centreX(1.03 / 2).centreY(1.016 / 2));
    auto *footer = new KTFitImageView(QStringLiteral("image_page_footer_normal"), card);
    KTPlacement::place(footer, KTRule().widthOf(0.05).heightByOwnWidth(1.0).left(0.94).bottom());

    m_txtTitle = new QLabel(KTLocalizedString(QStringLiteral("COURSE_PREVIEW")), panel);
    m_txtTitle->setObjectName(QStringLiteral("txtTitle"));
    QFont font = m_txtTitle->font();
    font.setPixelSize(20);
    font.setBold(true);
    m_txtTitle->setFont(font);
    m_txtTitle->setStyleSheet(QStringLiteral("color: rgb(47, 47, 47); background: transparent;"));
    m_txtTitle->setAlignment(Qt::AlignCenter);
    KTPlacement::place(m_txtTitle, KTRule().centreX().top(0, 32));

    m_collectionScrollView = new QScrollArea(panel);
    m_collectionScrollView->setObjectName(QStringLiteral("collectionScrollView"));
    m_collectionScrollView->setFrameShape(QFrame::NoFrame);
    m_collectionScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_collectionScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_collectionScrollView->setWidgetResizable(true);
    m_collectionScrollView->viewport()->setAutoFillBackground(true);
    m_collectionScrollView->viewport()->setPalette(panel->palette());
    // The grid starts 78 pixels below the panel's top, under the title, and takes the rest of the
    // panel's height.
    KTPlacement::place(m_collectionScrollView, [](const QSize &c) { return QRect(0, 78, c.width(), c.height() - 78); });
    m_collectionView = new KTPreviewCollectionView;
    m_collectionView->setObjectName(QStringLiteral("collectionView"));
    m_collectionScrollView->setWidget(m_collectionView);
    // The data source is set here so the first reloadData already has tiles. viewWillAppear sets
    // it again together with the delegate.
    m_collectionView->setDataSource(this);
    m_collectionView->reloadData();

    // Widgets created under a parent that is already visible stay hidden until shown. Each direct
    // child of the content is therefore shown here, and their own children appear with them.
    for (QWidget *w : content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        w->show();
}

void KTPreviewViewController::viewWillAppear()
{
    KTBaseViewController::viewWillAppear();
    // The grid exists only once layoutViews has run. Wiring it again on each appearance undoes the
    // clearing done in viewDidDisappear.
    if (m_collectionView) {
        m_collectionView->setDataSource(this);
        m_collectionView->setDelegate(this);
    }
}

void KTPreviewViewController::viewDidDisappear()
{
    KTBaseViewController::viewDidDisappear();
    if (m_collectionView) {
        m_collectionView->setDataSource(nullptr);
        m_collectionView->setDelegate(nullptr);
    }
}

void KTPreviewViewController::backToListUI()
{
    // Pops only when this screen is the top of its stack, so a press that lands while another
    // screen is above does nothing.
    if (KTBaseNavigationController *nav = navigationController(); nav && nav->topViewController() == this)
        nav->popViewController();
}

int KTPreviewViewController::collectionViewNumberOfItems()
{
    return int(items().size());
}

void KTPreviewViewController::collectionViewFillItem(KTPreviewItem *tile, int index)
{
    const auto list = items();
    // Out-of-range indexes and null entries leave the tile as it is.
    if (index < 0 || index >= list.size() || !list.at(index))
        return;
    const KTPreviewItemModel &item = *list.at(index);
    tile->setIconName(imageForFiletype(item.fileType()));
    tile->setName(item.resourceName());
    // Only a previewed value of exactly 1 marks the tile as seen.
    tile->setPreviewed(item.previewed() == 1);
}

// Sends the material, its lesson and the current user. On success the shared item's previewed
// value becomes 1, and the tile shows it at the next reload. Failures are ignored, and without a
// default client nothing is sent.
void KTPreviewViewController::reportOpening(const std::shared_ptr<KTPreviewItemModel> &item)
{
    KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient();
    if (!client)
        return;
    const KTUserModel &user = KTUserModel::sharedInstance();
    const QVariantMap params{
        {QStringLiteral("lessonResourceId"), item->lessonResourceId()},
        {QStringLiteral("lessonId"), item->lessonId()},
        {QStringLiteral("studentId"), user.id()},
        // Without a nickname the name goes as an empty text.
        {QStringLiteral("studentName"), user.nickname()},
    };
    // The mark lives in the shared record, which outlives the screen.
    client->POST(QString::fromLatin1(kReportPath), params, [item](const QJsonValue &) { item->setPreviewed(1); },
                 [](int, const QString &, const KTError &) {}, [] {});
}

void KTPreviewViewController::push(KTBaseViewController *viewer)
{
    navigationController()->pushViewController(viewer);
}

void KTPreviewViewController::collectionViewDidSelectItem(int index)
{
    const auto list = items();
    KTBaseNavigationController *nav = navigationController();
    if (index < 0 || index >= list.size() || !list.at(index) || !nav)
        return;
    // The report goes out before the top-of-stack check. A click made while a viewer slides in
    // still counts as an opening, even though nothing more opens.
    const std::shared_ptr<KTPreviewItemModel> item = list.at(index);
    reportOpening(item);
    // One screen per press: clicks while a viewer slides in (or out) open nothing more.
    if (nav->topViewController() != this || nav->isAnimating())
        return;

    const QString type = item->fileType();
    // Types outside this set are reported but open nothing. "other" goes, with ppt, word and
    // excel, to the office-file path.
    static const QSet<QString> known{QStringLiteral("video"), QStringLiteral("audio"), QStringLiteral("pdf"),
                                     QStringLiteral("img"),   QStringLiteral("H5"),    QStringLiteral("other"),
                                     QStringLiteral("ppt"),   QStringLiteral("word"),  QStringLiteral("excel")};
    if (!known.contains(type))
        return;
    // Only web addresses from the server are opened, never a local file it names.
    const QUrl address = KTPreviewAddress::remoteFromText(item->resourcePath());
    // An invalid address shows the load-failed toast and opens nothing.
    if (!address.isValid()) {
        qWarning("material %lld has no web address", item->lessonResourceId());
        KTToast::show(KTLocalizedString(QStringLiteral("PREVIEW_LOAD_FAILED")));
        return;
    }
    // Video and audio share one viewer. It takes the address as text and starts playing when it is
    // first shown.
    if (type == QLatin1String("video") || type == QLatin1String("audio")) {
        auto *viewer = KTBaseViewController::create<KTPreviewVideoViewController>();
        viewer->setDelegate(this);
        viewer->setUrl(address.toString());
        viewer->setLessonName(item->resourceName());
        push(viewer);
    } else if (type == QLatin1String("pdf")) {
        auto *viewer = KTBaseViewController::create<KTPreviewPDFViewController>(address, item->resourceName());
        viewer->setDelegate(this);
        push(viewer);
    } else if (type == QLatin1String("img")) {
        auto *viewer = KTBaseViewController::create<KTPreviewImageViewController>(address);
        viewer->setDelegate(this);
        viewer->setName(item->resourceName());
        push(viewer);
    } else if (type == QLatin1String("H5")) {
        auto *viewer = KTBaseViewController::create<KTPreviewH5ViewController>(address, item->resourceName());
        viewer->setDelegate(this);
        push(viewer);
    } else {
        // ppt, word, excel and other end here.
        openOfficeFile(*item, address);
    }
}

void KTPreviewViewController::openOfficeFile(const KTPreviewItemModel &item, const QUrl &address)
{
    // No viewer is pushed on this path, so no back call-back will reload the grid. It is reloaded
    // here instead.
    m_collectionView->reloadData();
    const QString fileName = localFileName(item);
    const QString folder = KTFileDownloader::downloadsFolder();
    // An empty name from localFileName, or no Downloads folder, stops here with the load-failed
    // toast.
    if (fileName.isEmpty() || folder.isEmpty()) {
        qWarning("material %lld has no usable file name", item.lessonResourceId());
        KTToast::show(KTLocalizedString(QStringLiteral("PREVIEW_LOAD_FAILED")));
        return;
    }
    KTOfficeFile::open(address, QDir(folder).filePath(fileName));
}

void KTPreviewViewController::refreshLoad()
{
    // Guarded because the grid exists only after layoutViews and is held by a guarded pointer.
    if (m_collectionView)
        m_collectionView->reloadData();
}

// The PDF, picture and web viewers' call-backs all just reload the grid.
void KTPreviewViewController::PDFViewBackRefresh()
{
    refreshLoad();
}

void KTPreviewViewController::IMGViewBackRefresh()
{
    refreshLoad();
}

void KTPreviewViewController::H5ViewBackRefresh()
{
    refreshLoad();
}
