#include "KTPdfView.h"

#include <QEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr qreal kMinScale = 0.05;
// Past these a page, or the whole document, no longer fits the whole numbers the renderer and
// the scroll bars place pixels with: the scale stops growing there, far beyond any reading.
constexpr qreal kLargestPageSide = 1 << 24;
constexpr qreal kLargestDocument = 1 << 30;

using Request = KTPdfTileRenderer::Request;

// A tile's square within a page of `device` pixels; those at the right and bottom are cut.
QRect tileRect(int column, int row, const QSize &device)
{
    const int side = KTPdfView::kTileSize;
    return QRect(column * side, row * side, side, side) & QRect(QPoint(0, 0), device);
}

// What a tile there holds: its lines are a whole tile wide.
qint64 tileBytes(const QRect &rect)
{
    return qint64(KTPdfView::kTileSize) * 4 * rect.height();
}

} // namespace

KTPdfView::KTPdfView(QWidget *parent) : QAbstractScrollArea(parent), m_renderer(new KTPdfTileRenderer)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    connect(m_renderer, &KTPdfTileRenderer::tilesRendered, this, &KTPdfView::tilesRendered, Qt::QueuedConnection);
}

KTPdfView::~KTPdfView()
{
    // The tiles' memory goes back before the renderer ends, which hands what is left over back.
    m_tiles.clear();
    KTPdfTileRenderer::release(m_renderer);
}

void KTPdfView::closeDocument(std::unique_ptr<QPdfDocument> document)
{
    if (document && document.get() == m_document)
        setDocument(nullptr);
    m_renderer->closeDocument(std::move(document));
}

void KTPdfView::setDocument(QPdfDocument *document, const QString &fileName)
{
    if (m_document)
        m_document->disconnect(this);
    m_document = document;
    m_rotation.clear();
    m_tiles.clear();
    noteDropped();
    // Tiles of an earlier document still on their way are known by this count.
    ++m_opening;
    if (m_document) {
        connect(m_document, &QPdfDocument::statusChanged, this, [this] {
            readPagePoints();
            layoutDocumentView();
        });
        connect(m_document, &QObject::destroyed, this, [this] { setDocument(nullptr); });
        if (!m_renderer->isRunning())
            m_renderer->start();
    }
    m_renderer->setSource(m_document ? fileName : QString(), m_document ? m_document->password() : QString(), m_opening);
    readPagePoints();
    layoutDocumentView();
    goToFirstPage();
}

void KTPdfView::readPagePoints()
{
    // Read once: the renderer's thread holds the PDF library while it draws, so asking the
    // document again while laying out would wait for it.
    m_points.clear();
    if (!m_document || m_document->status() != QPdfDocument::Status::Ready)
        return;
    for (int i = 0; i < m_document->pageCount(); ++i)
        m_points.append(m_document->pagePointSize(i));
}

int KTPdfView::pageCount() const
{
    return int(m_points.size());
}

void KTPdfView::setAutoScales(bool on)
{
    m_autoScales = on;
    layoutDocumentView();
}

qreal KTPdfView::maxScaleFactor() const
{
    qreal largest = 0;
    qreal total = 0;
    for (const QSizeF &points : m_points) {
        const qreal side = std::max(points.width(), points.height());
        largest = std::max(largest, side);
        total += side;
    }
    if (largest <= 0)
        return std::numeric_limits<qreal>::max();
    return std::max(kMinScale, std::min(kLargestPageSide / (largest * devicePixelRatioF()), kLargestDocument / total));
}

void KTPdfView::setScaleFactor(qreal scale)
{
    if (pageCount() == 0)
        return;
    m_autoScales = false;
    m_scale = std::clamp(scale, kMinScale, maxScaleFactor());
    layoutDocumentView();
}

void KTPdfView::setPageRotation(int page, int degrees)
{
    if (page < 0 || page >= pageCount())
        return;
    m_rotation[page] = ((degrees % 360) + 360) % 360;
    m_fullyRendered = false;
}

QSizeF KTPdfView::pagePoints(int page) const
{
    const QSizeF points = m_points.at(page);
    return pageRotation(page) % 180 ? points.transposed() : points;
}

QSize KTPdfView::devicePageSize(int page, qreal deviceScale) const
{
    const QSizeF points = pagePoints(page);
    return QSize(int(std::lround(points.width() * deviceScale)), int(std::lround(points.height() * deviceScale)));
}

bool KTPdfView::isCurrent(const KTPdfTileKey &key) const
{
    return key.page >= 0 && key.page < pageCount() && key.scale == deviceScale()
        && key.rotation == pageRotation(key.page);
}

void KTPdfView::updateBudget()
{
    // About two screens, and never less than the tiles that can touch one screen at once.
    const qreal dpr = devicePixelRatioF();
    m_budgetRatio = dpr;
    const qint64 width = qCeil(viewport()->width() * dpr);
    const qint64 height = qCeil(viewport()->height() * dpr);
    const qint64 reach = 2 * (kTileSize - 1);
    m_tiles.setBudget(std::max(2 * width * height * 4, (width + reach) * (height + reach) * 4));
    m_tiles.trim([this](const KTPdfTileKey &key) { return isCurrent(key); });
    noteDropped();
    // One render may draw what is in sight with the tiles rendered ahead of it, on whole tiles.
    const qint64 around = 4 * kTileSize;
    m_renderer->setRenderBudget(std::max(m_tiles.budget(), (width + around) * (height + around) * 4));
}

void KTPdfView::noteDropped()
{
    if (m_tiles.dropped() == m_droppedSeen)
        return;
    m_droppedSeen = m_tiles.dropped();
    m_renderer->tilesDropped();
}

void KTPdfView::layoutDocumentView()
{
    // The point at the middle of the view stays on the same spot of the page it lies on (or
    // below, between two pages).
    const QPointF middle(horizontalScrollBar()->value() + viewport()->width() / 2.0,
                         verticalScrollBar()->value() + viewport()->height() / 2.0);
    int anchor = -1;
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_pages.at(i).top() <= middle.y())
            anchor = i;
    }
    QPointF within;
    if (anchor >= 0) {
        const QRect r = m_pages.at(anchor);
        within = QPointF((middle.x() - r.left()) / std::max(1, r.width()),
                         (middle.y() - r.top()) / std::max(1, r.height()));
    }

    m_pages.clear();
    const int count = pageCount();
    if (m_autoScales && count > 0) {
        qreal widest = 0;
        for (int i = 0; i < count; ++i)
            widest = std::max(widest, pagePoints(i).width());
        const int available = viewport()->width() - 2 * kMargin;
        if (widest > 0 && available > 0)
            m_scale = std::min(available / widest, maxScaleFactor());
    } else if (count > 0) {
        // A scale set before the pages were known, or for a screen of another pixel ratio.
        m_scale = std::clamp(m_scale, kMinScale, maxScaleFactor());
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

    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, m_documentHeight - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, documentWidth - viewport()->width()));
    if (anchor >= 0 && anchor < count) {
        const QRect r = m_pages.at(anchor);
        horizontalScrollBar()->setValue(qRound(r.left() + within.x() * r.width() - viewport()->width() / 2.0));
        verticalScrollBar()->setValue(qRound(r.top() + within.y() * r.height() - viewport()->height() / 2.0));
    }
    updateBudget();
    m_fullyRendered = false;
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

void KTPdfView::drawStandIns(QPainter &painter, int page, const QRect &target, const QRect &missing,
                             QSet<KTPdfTileKey> &drawn)
{
    // Tiles of this page at other scales, the nearest scale drawn last so that it wins.
    const qreal scale = deviceScale();
    const int rotation = pageRotation(page);
    QList<std::pair<KTPdfTileKey, QImage>> standIns;
    m_tiles.forEach([&](const KTPdfTileKey &key, const QImage &image) {
        if (key.page == page && key.rotation == rotation && key.scale != scale)
            standIns.append({key, image});
    });
    if (standIns.isEmpty())
        return;
    std::sort(standIns.begin(), standIns.end(), [scale](const auto &a, const auto &b) {
        return std::abs(std::log(a.first.scale / scale)) > std::abs(std::log(b.first.scale / scale));
    });
    painter.save();
    painter.setClipRect(missing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto &[key, image] : standIns) {
        const QSize device = devicePageSize(page, key.scale);
        if (device.isEmpty())
            continue;
        const qreal fx = qreal(target.width()) / device.width();
        const qreal fy = qreal(target.height()) / device.height();
        const QRect rect(key.column * kTileSize, key.row * kTileSize, image.width(), image.height());
        const QRectF place(target.left() + rect.left() * fx, target.top() + rect.top() * fy, rect.width() * fx,
                           rect.height() * fy);
        if (place.intersects(missing)) {
            painter.drawImage(place, image);
            drawn.insert(key);
        }
    }
    painter.restore();
}

bool KTPdfView::event(QEvent *event)
{
    // A move to a screen of another pixel ratio brings no resize.
    if (event->type() == QEvent::ScreenChangeInternal)
        layoutDocumentView();
    return QAbstractScrollArea::event(event);
}

void KTPdfView::paintEvent(QPaintEvent *)
{
    // The ratio may change under the view in other ways than a move to another screen.
    if (devicePixelRatioF() != m_budgetRatio)
        updateBudget();
    QPainter p(viewport());
    m_fullyRendered = true;
    if (!m_document || m_pages.isEmpty()) {
        m_renderer->replaceQueue({});
        return;
    }
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect visible(offset, viewport()->size());
    const QPointF middle = QRectF(visible).center();
    const qreal scale = deviceScale();
    struct Wanted {
        Request request;
        qreal distance;
        bool inSight;
    };
    QList<Wanted> wanted;
    QList<std::pair<KTPdfTileKey, qreal>> aheadCached;
    QSet<KTPdfTileKey> drawn; // or to be drawn, or kept ahead
    qint64 inSightBytes = 0;

    for (int i = 0; i < m_pages.size(); ++i) {
        const QRect r = m_pages.at(i);
        const QSize device = devicePageSize(i, scale);
        if (device.isEmpty())
            continue;
        const qreal fx = qreal(r.width()) / device.width();
        const qreal fy = qreal(r.height()) / device.height();
        // The tiles reaching within half a tile of the view are rendered ahead, in the same
        // render as those in sight, so that scrolling finds them. A wider ring would make every
        // render larger, which a scanned page pays for in full at each zoom.
        const int reachX = qCeil(kTileSize * fx / 2);
        const int reachY = qCeil(kTileSize * fy / 2);
        const QRect near = visible.adjusted(-reachX, -reachY, reachX, reachY) & r;
        if (near.isEmpty())
            continue;
        const QRect target = r.translated(-offset);
        const QRect seen = visible & r;
        if (!seen.isEmpty()) {
            p.fillRect(target.adjusted(2, 2, 2, 2), QColor(0, 0, 0, 60));
            p.fillRect(target, Qt::white);
        }
        const int lastColumn = (device.width() - 1) / kTileSize;
        const int lastRow = (device.height() - 1) / kTileSize;
        auto columnAt = [&](int x) { return std::clamp(int((x - r.left()) / (kTileSize * fx)), 0, lastColumn); };
        auto rowAt = [&](int y) { return std::clamp(int((y - r.top()) / (kTileSize * fy)), 0, lastRow); };
        const QRect seenTiles = seen.isEmpty()
            ? QRect()
            : QRect(QPoint(columnAt(seen.left()), rowAt(seen.top())), QPoint(columnAt(seen.right()), rowAt(seen.bottom())));
        QRect missing;
        QList<std::pair<QRectF, QImage>> ready;
        for (int row = rowAt(near.top()); row <= rowAt(near.bottom()); ++row) {
            for (int column = columnAt(near.left()); column <= columnAt(near.right()); ++column) {
                const KTPdfTileKey key{i, pageRotation(i), scale, column, row};
                const QRect rect = tileRect(column, row, device);
                const QRectF place(target.left() + rect.left() * fx, target.top() + rect.top() * fy,
                                   rect.width() * fx, rect.height() * fy);
                const qreal distance = std::hypot(place.center().x() + offset.x() - middle.x(),
                                                  place.center().y() + offset.y() - middle.y());
                const bool inSight = seenTiles.contains(column, row);
                if (inSight) {
                    drawn.insert(key);
                    inSightBytes += tileBytes(rect);
                    if (const QImage *image = m_tiles.use(key)) {
                        ready.append({place, *image});
                        continue;
                    }
                    missing |= place.toAlignedRect();
                } else if (m_tiles.contains(key)) {
                    aheadCached.append({key, distance});
                    continue;
                }
                wanted.append({Request{m_opening, key, device, rect}, distance, inSight});
            }
        }
        if (!missing.isEmpty()) {
            m_fullyRendered = false;
            drawStandIns(p, i, target, missing & target, drawn);
        }
        for (const auto &[place, image] : ready)
            p.drawImage(place, image);
    }

    // What is in sight first, nearest the middle first; then the ring, as far as the budget
    // holds it beside what is in sight.
    std::sort(wanted.begin(), wanted.end(), [](const Wanted &a, const Wanted &b) {
        return a.inSight != b.inSight ? a.inSight : a.distance < b.distance;
    });
    std::sort(aheadCached.begin(), aheadCached.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    qint64 room = m_tiles.budget() - inSightBytes;
    for (const auto &[key, distance] : aheadCached) {
        const qint64 bytes = tileBytes(tileRect(key.column, key.row, devicePageSize(key.page, scale)));
        if (bytes > room)
            break;
        room -= bytes;
        m_tiles.use(key);
        drawn.insert(key);
    }
    QList<Request> queue;
    qint64 incoming = 0;
    for (const Wanted &w : std::as_const(wanted)) {
        const qint64 bytes = tileBytes(w.request.rect);
        if (!w.inSight) {
            if (bytes > room)
                break;
            room -= bytes;
        }
        queue.append(w.request);
        drawn.insert(w.request.key);
        incoming += bytes;
    }
    // What was drawn, and what is kept or asked for ahead, stays until the next paint whatever
    // the budget: evicting it would only have it asked for again. The rest makes room for what
    // is asked for before it comes: the tiles of a batch come all at once, and those they
    // replace would otherwise stay beside them until then.
    m_tiles.setPinned(std::move(drawn));
    m_tiles.trim([this](const KTPdfTileKey &key) { return isCurrent(key); }, incoming);
    m_renderer->replaceQueue(std::move(queue));
    noteDropped();
}

void KTPdfView::tilesRendered(const QList<KTPdfTileRenderer::Tile> &tiles)
{
    const auto keep = [this](const KTPdfTileKey &key) { return isCurrent(key); };
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QRegion changed;
    for (const KTPdfTileRenderer::Tile &tile : tiles) {
        const KTPdfTileRenderer::Request &request = tile.request;
        m_renderer->delivered(request.key);
        // A tile of another document, scale or turn of the page than the one shown now is dropped.
        if (request.document != m_opening || !isCurrent(request.key))
            continue;
        m_tiles.insert(request.key, tile.image, keep);
        const QRect r = pageRect(request.key.page);
        const qreal fx = qreal(r.width()) / request.pageSize.width();
        const qreal fy = qreal(r.height()) / request.pageSize.height();
        const QRectF place(r.left() + request.rect.left() * fx, r.top() + request.rect.top() * fy,
                           request.rect.width() * fx, request.rect.height() * fy);
        changed += place.toAlignedRect().adjusted(-1, -1, 1, 1).translated(-offset);
    }
    if (!changed.isEmpty())
        viewport()->update(changed);
    noteDropped();
}

void KTPdfView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutDocumentView();
}

void KTPdfView::scrollContentsBy(int, int)
{
    m_fullyRendered = false;
    viewport()->update();
    updateCurrentPage();
}
