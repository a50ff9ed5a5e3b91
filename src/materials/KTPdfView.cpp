#include "KTPdfView.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QScrollBar>
#include <cmath>

KTPdfView::KTPdfView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

void KTPdfView::setDocument(QPdfDocument *document)
{
    if (m_document)
        m_document->disconnect(this);
    m_document = document;
    m_rotation.clear();
    m_cache.clear();
    if (m_document) {
        connect(m_document, &QPdfDocument::statusChanged, this, [this] { layoutDocumentView(); });
        connect(m_document, &QObject::destroyed, this, [this] { setDocument(nullptr); });
    }
    layoutDocumentView();
    goToFirstPage();
}

int KTPdfView::pageCount() const
{
    return m_document && m_document->status() == QPdfDocument::Status::Ready ? m_document->pageCount() : 0;
}

void KTPdfView::setAutoScales(bool on)
{
    m_autoScales = on;
    layoutDocumentView();
}

void KTPdfView::setScaleFactor(qreal scale)
{
    m_autoScales = false;
    m_scale = std::clamp(scale, 0.05, 20.0);
    layoutDocumentView();
}

void KTPdfView::setPageRotation(int page, int degrees)
{
    if (page < 0 || page >= pageCount())
        return;
    m_rotation[page] = ((degrees % 360) + 360) % 360;
    m_cache.remove(page);
}

QSizeF KTPdfView::pagePoints(int page) const
{
    const QSizeF points = m_document->pagePointSize(page);
    return pageRotation(page) % 180 ? points.transposed() : points;
}

void KTPdfView::layoutDocumentView()
{
    // The middle of the view stays on the same spot of the same page.
    const int oldCurrent = m_currentPage;
    const QRect oldRect = pageRect(oldCurrent);
    const qreal within = oldRect.height() > 0
        ? qreal(verticalScrollBar()->value() - oldRect.top()) / oldRect.height()
        : 0;

    m_pages.clear();
    const int count = pageCount();
    if (m_autoScales && count > 0) {
        qreal widest = 0;
        for (int i = 0; i < count; ++i)
            widest = std::max(widest, pagePoints(i).width());
        const int available = viewport()->width() - 2 * kMargin;
        if (widest > 0 && available > 0)
            m_scale = available / widest;
    }
    int y = kMargin;
    int widestPx = 0;
    for (int i = 0; i < count; ++i) {
        const QSizeF pts = pagePoints(i);
        const QSize px(int(std::lround(pts.width() * m_scale)), int(std::lround(pts.height() * m_scale)));
        m_pages.append(QRect(QPoint(0, y), px));
        widestPx = std::max(widestPx, px.width());
        y += px.height() + kPageSpacing;
    }
    m_documentHeight = count > 0 ? y - kPageSpacing + kMargin : 0;
    const int documentWidth = widestPx + 2 * kMargin;
    // Narrower pages are centred in the width of the widest (or of the view).
    const int laneWidth = std::max(documentWidth, viewport()->width());
    for (QRect &r : m_pages)
        r.moveLeft((laneWidth - r.width()) / 2);
    m_cache.clear();

    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, m_documentHeight - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, documentWidth - viewport()->width()));
    if (oldCurrent >= 0 && oldCurrent < count)
        verticalScrollBar()->setValue(pageRect(oldCurrent).top() + int(within * pageRect(oldCurrent).height()));
    viewport()->update();
    updateCurrentPage();
}

QRect KTPdfView::pageRect(int page) const
{
    return page >= 0 && page < m_pages.size() ? m_pages.at(page) : QRect();
}

void KTPdfView::goToFirstPage()
{
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateCurrentPage();
}

void KTPdfView::goToPage(int page)
{
    if (page < 0 || page >= m_pages.size())
        return;
    verticalScrollBar()->setValue(m_pages.at(page).top() - kMargin);
    updateCurrentPage();
}

void KTPdfView::updateCurrentPage()
{
    int current = -1;
    if (!m_pages.isEmpty()) {
        // The page that holds the middle of the view, or the last one that starts above it.
        const int middle = verticalScrollBar()->value() + viewport()->height() / 2;
        current = 0;
        for (int i = 0; i < m_pages.size(); ++i) {
            if (m_pages.at(i).top() <= middle)
                current = i;
        }
        // At the very top the first page is the current one, at the very bottom the last.
        if (verticalScrollBar()->value() == 0)
            current = 0;
        else if (verticalScrollBar()->value() == verticalScrollBar()->maximum())
            current = int(m_pages.size()) - 1;
    }
    if (current != m_currentPage) {
        m_currentPage = current;
        emit pageChanged(current);
    }
}

QImage KTPdfView::renderedPage(int page, const QSize &size)
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size) * dpr).toSize();
    auto it = m_cache.constFind(page);
    if (it != m_cache.constEnd() && it->size() == pixels)
        return *it;
    QPdfDocumentRenderOptions options;
    using R = QPdfDocumentRenderOptions::Rotation;
    const int degrees = pageRotation(page);
    options.setRotation(degrees == 90 ? R::Clockwise90 : degrees == 180 ? R::Clockwise180
                                                       : degrees == 270 ? R::Clockwise270 : R::None);
    QImage image = m_document->render(page, pixels, options);
    image.setDevicePixelRatio(dpr);
    m_cache.insert(page, image);
    return image;
}

void KTPdfView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    if (!m_document)
        return;
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect visible(offset, viewport()->size());
    for (int i = 0; i < m_pages.size(); ++i) {
        const QRect r = m_pages.at(i);
        if (!r.intersects(visible)) {
            m_cache.remove(i); // only pages in sight keep their picture
            continue;
        }
        const QRect target = r.translated(-offset);
        p.fillRect(target.adjusted(2, 2, 2, 2), QColor(0, 0, 0, 60));
        p.fillRect(target, Qt::white);
        p.drawImage(target, renderedPage(i, r.size()));
    }
}

void KTPdfView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutDocumentView();
}

void KTPdfView::scrollContentsBy(int, int)
{
    viewport()->update();
    updateCurrentPage();
}
