/*
 * Shows one picture below a 60-pixel title bar. A local file is read at once; a remote one is
 * downloaded first into a temporary folder owned by the controller, then read from there. A
 * private widget draws the image, and imageRect reports the same rectangle it draws into.
 * imageLoaded tells whether a readable image arrived.
 */
#include "KTPreviewImageViewController.h"

#include "KTFileDownloader.h"
#include "platform/KTPlacement.h"
#include "shell/KTBundle.h"
#include "shell/KTToast.h"

#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// Smaller images keep their size and larger ones shrink to fit, then both are centred: 2000×1000
// in 800×600 becomes 800×400 at (0, 100); 400×300 stays the same and sits at (200, 150).
QRect fitted(const QSize &image, const QSize &area)
{
    QSize size = image;
    if (size.width() > area.width() || size.height() > area.height())
        size = size.scaled(area, Qt::KeepAspectRatio);
    return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

// Draws the picture at its own size, or scaled down proportionally when it does not fit.
class KTPictureArea : public QWidget {
public:
    explicit KTPictureArea(QWidget *parent) : QWidget(parent) {}
    void setImage(const QImage &image)
    {
        m_image = image;
        update();
    }
    QRect imageRect() const { return m_image.isNull() ? QRect() : fitted(m_image.size(), size()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(imageRect(), m_image);
    }

private:
    QImage m_image;
};

} // namespace

KTPreviewImageViewController::KTPreviewImageViewController(const QUrl &url) : m_url(url) {}

KTPreviewImageViewController::~KTPreviewImageViewController() = default;

QRect KTPreviewImageViewController::imageRect() const
{
    // The field only ever holds the KTPictureArea made in layoutViews and is null before then, so
    // the cast holds.
    auto *area = static_cast<KTPictureArea *>(m_imageContainerView.data());
    return area ? area->imageRect() : QRect();
}

void KTPreviewImageViewController::layoutViews()
{
    KTPreviewViewerController::layoutViews();
    layoutFrame(m_name, 60, QColor(51, 54, 63), 28);
    m_imageContainerView = new KTPictureArea(contentView());
    m_imageContainerView->setObjectName(QStringLiteral("imageContainerView"));
    KTPlacement::place(m_imageContainerView, [](const QSize &c) { return QRect(0, 60, c.width(), c.height() - 60); });

    if (m_url.isLocalFile()) {
        show(m_url.toLocalFile());
        return;
    }
    // The picture is read from a local copy only; a remote one is fetched into a folder of the
    // viewer's that goes away with it.
    m_fetched = std::make_unique<QTemporaryDir>();
    const QString target = m_fetched->filePath(QStringLiteral("picture"));
    KTFileDownloader::download(m_url, target, this, [this](const KTFileDownloader::Result &result) {
        if (!result.ok) {
            KTToast::show(KTLocalizedString(QStringLiteral("PREVIEW_LOAD_FAILED")));
            emit imageLoaded(false);
            return;
        }
        show(result.path);
    });
}

void KTPreviewImageViewController::show(const QString &localPath)
{
    QImageReader reader(localPath);
    // Applies the file's orientation tag, so rotated photos are drawn upright.
    reader.setAutoTransform(true);
    m_image = reader.read();
    // A failed read leaves m_image null, which clears the area and reports false.
    static_cast<KTPictureArea *>(m_imageContainerView.data())->setImage(m_image);
    emit imageLoaded(!m_image.isNull());
}

void KTPreviewImageViewController::tellDelegateAfterBack()
{
    if (auto *d = m_delegate.get())
        d->IMGViewBackRefresh();
}
