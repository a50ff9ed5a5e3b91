#include "KTPdfTileRenderer.h"

#include <QCoreApplication>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

QMutex s_holdMutex;
QWaitCondition s_holdChanged;
bool s_hold = false;
int s_held = 0;
int s_passes = 0;

QMutex s_hookMutex;
KTPdfTileRenderer::RenderHook s_renderHook;

std::atomic<int> s_alive{0};

// Frees a large picture, its whole pages handed back to the system first: the allocator would
// keep a freed block of that size resident. Its own bookkeeping lies outside the whole pages.
void freeWithPages(QImage &image)
{
#ifdef Q_OS_LINUX
    if (!image.isNull() && image.isDetached()) {
        static const auto page = quintptr(sysconf(_SC_PAGESIZE));
        const auto start = quintptr(image.constBits());
        const quintptr begin = (start + page - 1) & ~(page - 1);
        const quintptr end = (start + quintptr(image.sizeInBytes())) & ~(page - 1);
        if (end > begin)
            madvise(reinterpret_cast<void *>(begin), end - begin, MADV_DONTNEED);
    }
#endif
    image = QImage();
}

// The buffers tiles are cut into, each of a whole tile's size.
class TileBuffers {
public:
    static constexpr qsizetype kLine = qsizetype(KTPdfTileRenderer::kTileSize) * 4;
    static constexpr qsizetype kBytes = kLine * KTPdfTileRenderer::kTileSize;
    // Free buffers kept after a batch, for the tiles of the next.
    static constexpr int kKept = 16;

    uchar *take()
    {
        {
            QMutexLocker lock(&m_mutex);
            if (!m_free.empty()) {
                uchar *buffer = m_free.back();
                m_free.pop_back();
                return buffer;
            }
        }
#ifdef Q_OS_LINUX
        void *mapped = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        return mapped == MAP_FAILED ? nullptr : static_cast<uchar *>(mapped);
#else
        return static_cast<uchar *>(std::malloc(kBytes));
#endif
    }

    void giveBack(uchar *buffer)
    {
        QMutexLocker lock(&m_mutex);
        m_free.push_back(buffer);
    }

    void trim(int kept)
    {
        std::vector<uchar *> surplus;
        {
            QMutexLocker lock(&m_mutex);
            while (int(m_free.size()) > kept) {
                surplus.push_back(m_free.back());
                m_free.pop_back();
            }
        }
        for (uchar *buffer : surplus) {
#ifdef Q_OS_LINUX
            munmap(buffer, kBytes);
#else
            std::free(buffer);
#endif
        }
    }

private:
    QMutex m_mutex;
    std::vector<uchar *> m_free;
};

TileBuffers &tileBuffers()
{
    // Never destroyed: a tile may be let go of as late as the program's end.
    static auto *buffers = new TileBuffers;
    return *buffers;
}

// The part `rect` of `image` as a tile in a buffer of its own.
QImage cutTile(const QImage &image, const QRect &rect)
{
    uchar *buffer = tileBuffers().take();
    if (!buffer)
        return image.copy(rect);
    QImage tile(
        buffer, rect.width(), rect.height(), TileBuffers::kLine, image.format(),
        [](void *info) { tileBuffers().giveBack(static_cast<uchar *>(info)); }, buffer);
    const qsizetype bytes = qsizetype(rect.width()) * 4;
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(buffer + y * TileBuffers::kLine, image.constScanLine(rect.top() + y) + rect.left() * 4, bytes);
    return tile;
}

// Renderers let go of and still finishing their render; what is left when the program ends
// is waited for there, so that no thread outlives the library it renders with.
QMutex s_releasedMutex;
QSet<KTPdfTileRenderer *> s_released;

void finishReleased()
{
    QSet<KTPdfTileRenderer *> left;
    {
        QMutexLocker lock(&s_releasedMutex);
        left.swap(s_released);
    }
    qDeleteAll(left);
}

} // namespace

KTPdfTileRenderer::KTPdfTileRenderer()
{
    ++s_alive;
}

KTPdfTileRenderer::~KTPdfTileRenderer()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    {
        QMutexLocker lock(&s_holdMutex);
        s_holdChanged.wakeAll();
    }
    wait();
    {
        QMutexLocker lock(&s_releasedMutex);
        s_released.remove(this);
    }
    --s_alive;
}

void KTPdfTileRenderer::release(KTPdfTileRenderer *renderer)
{
    if (!renderer)
        return;
    renderer->disconnect(); // nothing more reaches the view
    if (!renderer->isRunning()) {
        delete renderer;
        return;
    }
    // Deleted on the interface thread once its thread has ended, which needs it to stop first.
    connect(renderer, &QThread::finished, renderer, &QObject::deleteLater);
    {
        QMutexLocker lock(&s_releasedMutex);
        static const bool registered = [] {
            qAddPostRoutine(finishReleased);
            return true;
        }();
        Q_UNUSED(registered);
        s_released.insert(renderer);
    }
    {
        QMutexLocker lock(&renderer->m_mutex);
        renderer->m_stopping = true;
        renderer->m_queue.clear();
        renderer->m_wake.wakeAll();
    }
    QMutexLocker lock(&s_holdMutex);
    s_holdChanged.wakeAll();
}

void KTPdfTileRenderer::setSource(const QString &fileName, const QString &password, quint64 document)
{
    QMutexLocker lock(&m_mutex);
    m_fileName = fileName;
    m_password = password;
    m_document = document;
    m_queue.clear();
    m_busy.clear();
    m_wake.wakeAll();
}

void KTPdfTileRenderer::replaceQueue(QList<Request> requests)
{
    QMutexLocker lock(&m_mutex);
    requests.removeIf([this](const Request &r) { return m_busy.contains(r.key); });
    m_queue = std::move(requests);
    if (!m_queue.isEmpty())
        m_wake.wakeAll();
}

void KTPdfTileRenderer::delivered(const KTPdfTileKey &key)
{
    QMutexLocker lock(&m_mutex);
    m_busy.remove(key);
}

void KTPdfTileRenderer::setRenderBudget(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_renderBudget = bytes;
}

void KTPdfTileRenderer::closeDocument(std::unique_ptr<QPdfDocument> document)
{
    if (!document)
        return;
    if (!isRunning()) {
        document.reset();
        return;
    }
    document->moveToThread(this);
    QMutexLocker lock(&m_mutex);
    m_toClose.push_back(std::move(document));
    m_wake.wakeAll();
}

void KTPdfTileRenderer::tilesDropped()
{
    QMutexLocker lock(&m_mutex);
    m_trimPending = true;
    m_wake.wakeAll();
}

void KTPdfTileRenderer::holdForTesting(bool hold)
{
    QMutexLocker lock(&s_holdMutex);
    s_hold = hold;
    s_passes = 0;
    s_holdChanged.wakeAll();
}

void KTPdfTileRenderer::passOneForTesting()
{
    QMutexLocker lock(&s_holdMutex);
    ++s_passes;
    s_holdChanged.wakeAll();
}

int KTPdfTileRenderer::heldForTesting()
{
    QMutexLocker lock(&s_holdMutex);
    return s_passes == 0 ? s_held : 0;
}

void KTPdfTileRenderer::setRenderHookForTesting(RenderHook hook)
{
    QMutexLocker lock(&s_hookMutex);
    s_renderHook = std::move(hook);
}

int KTPdfTileRenderer::aliveForTesting()
{
    return s_alive;
}

bool KTPdfTileRenderer::stopping()
{
    QMutexLocker lock(&m_mutex);
    return m_stopping;
}

bool KTPdfTileRenderer::abandoned(quint64 document)
{
    QMutexLocker lock(&m_mutex);
    return m_stopping || m_document != document;
}

void KTPdfTileRenderer::waitWhileHeld()
{
    QMutexLocker lock(&s_holdMutex);
    ++s_held;
    while (s_hold && s_passes == 0 && !stopping())
        s_holdChanged.wait(&s_holdMutex);
    if (s_hold && s_passes > 0)
        --s_passes;
    --s_held;
}

void KTPdfTileRenderer::closeDocuments()
{
    std::vector<std::unique_ptr<QPdfDocument>> toClose;
    {
        QMutexLocker lock(&m_mutex);
        toClose.swap(m_toClose);
    }
    toClose.clear(); // outside the lock: closing takes the library's
}

QList<KTPdfTileRenderer::Request> KTPdfTileRenderer::takeBatch()
{
    // The waiting tiles of the first tile's page, in the order they were asked for.
    QList<Request> batch;
    if (m_queue.isEmpty())
        return batch;
    const Request first = m_queue.constFirst();
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if (it->document == first.document && it->key.page == first.key.page && it->key.rotation == first.key.rotation
            && it->key.scale == first.key.scale) {
            batch.append(*it);
            m_busy.insert(it->key);
            it = m_queue.erase(it);
        } else {
            ++it;
        }
    }
    return batch;
}

void KTPdfTileRenderer::run()
{
    std::unique_ptr<QPdfDocument> document;
    quint64 opened = 0;
    for (;;) {
        QList<Request> batch;
        QString fileName;
        QString password;
        quint64 wanted = 0;
        {
            QMutexLocker lock(&m_mutex);
            while (!m_stopping && m_queue.isEmpty() && m_document == opened && m_toClose.empty()) {
                if (!m_trimPending) {
                    m_wake.wait(&m_mutex);
                    continue;
                }
                m_trimPending = false;
                lock.unlock();
                tileBuffers().trim(TileBuffers::kKept);
                lock.relock();
            }
            if (m_stopping)
                break;
            fileName = m_fileName;
            password = m_password;
            wanted = m_document;
            batch = takeBatch();
        }
        closeDocuments();
        if (wanted != opened) {
            document.reset();
            if (!fileName.isEmpty()) {
                document = std::make_unique<QPdfDocument>();
                document->setPassword(password);
                if (document->load(fileName) != QPdfDocument::Error::None)
                    document.reset();
            }
            opened = wanted;
        }
        if (batch.isEmpty())
            continue;
        waitWhileHeld();
        if (document && batch.constFirst().document == opened && !stopping()) {
            renderBatch(*document, batch);
        } else {
            QMutexLocker lock(&m_mutex);
            for (const Request &r : std::as_const(batch))
                m_busy.remove(r.key);
        }
        tileBuffers().trim(TileBuffers::kKept);
    }
    // Whatever the interface handed over is closed here, with the copy, off its thread.
    closeDocuments();
    document.reset();
    tileBuffers().trim(0);
}

void KTPdfTileRenderer::renderBatch(QPdfDocument &document, const QList<Request> &batch)
{
    const Request &first = batch.constFirst();
    // The rows of tiles the batch spans, cut into bands no larger than one render may draw.
    QRect area;
    for (const Request &r : batch)
        area |= r.rect;
    qint64 budget;
    {
        QMutexLocker lock(&m_mutex);
        budget = m_renderBudget;
    }
    const qint64 rowBytes = qint64(area.width()) * kTileSize * 4;
    const int rowsAtOnce = int(std::clamp<qint64>(budget / std::max<qint64>(rowBytes, 1), 1, 1 << 20));
    const int columnsAtOnce = rowBytes > budget
        ? int(std::clamp<qint64>(budget / (qint64(kTileSize) * kTileSize * 4), 1, 1 << 20))
        : (1 << 20);
    struct Part {
        QRect rect;
        QList<Request> requests;
    };
    QList<Part> parts;
    for (const Request &r : batch) {
        const int band = (r.rect.top() - area.top()) / kTileSize / rowsAtOnce;
        const int column = (r.rect.left() - area.left()) / kTileSize / columnsAtOnce;
        const QRect rect = QRect(area.left() + column * columnsAtOnce * kTileSize,
                                 area.top() + band * rowsAtOnce * kTileSize, columnsAtOnce * kTileSize,
                                 rowsAtOnce * kTileSize)
            & area;
        auto it = std::find_if(parts.begin(), parts.end(), [&rect](const Part &p) { return p.rect == rect; });
        if (it == parts.end())
            it = parts.insert(parts.end(), Part{rect, {}});
        it->requests.append(r);
    }
    for (const Part &part : std::as_const(parts)) {
        // Each part is drawn only as far as its tiles reach.
        QRect drawn;
        for (const Request &r : part.requests)
            drawn |= r.rect;
        QImage image;
        if (!abandoned(first.document)) {
            RenderHook hook;
            {
                QMutexLocker lock(&s_hookMutex);
                hook = s_renderHook;
            }
            if (hook)
                hook(first.key.page, drawn);
            image = renderRegion(document, first.key.page, first.pageSize, first.key.rotation, drawn);
        }
        QList<Tile> tiles;
        for (const Request &r : part.requests) {
            if (image.isNull()) {
                QMutexLocker lock(&m_mutex);
                m_busy.remove(r.key);
                continue;
            }
            tiles.append(Tile{r, cutTile(image, r.rect.translated(-drawn.topLeft()))});
        }
        freeWithPages(image);
        if (!tiles.isEmpty())
            emit tilesRendered(tiles);
    }
}

QImage KTPdfTileRenderer::renderRegion(QPdfDocument &document, int page, const QSize &pageSize, int rotation,
                                       const QRect &rect)
{
    // The clip render does not turn the page: the part is cut from the upright page and turned
    // afterwards.
    const QSize upright = rotation % 180 ? pageSize.transposed() : pageSize;
    QRect clip;
    switch (rotation) {
    case 90:
        clip = QRect(rect.top(), upright.height() - rect.right() - 1, rect.height(), rect.width());
        break;
    case 180:
        clip = QRect(upright.width() - rect.right() - 1, upright.height() - rect.bottom() - 1, rect.width(), rect.height());
        break;
    case 270:
        clip = QRect(upright.width() - rect.bottom() - 1, rect.left(), rect.height(), rect.width());
        break;
    default:
        clip = rect;
        break;
    }
    if (clip.isEmpty())
        return {};
    // Qt 6.4 draws a clip of w x h pixels at (w - 1)/w and (h - 1)/h of the scale asked for:
    // the page is asked enlarged by the inverse, and a clip is at least 2 pixels a side.
    const QSize asked(std::max(clip.width(), 2), std::max(clip.height(), 2));
    QPdfDocumentRenderOptions options;
    options.setScaledSize(QSize(int(std::lround(upright.width() * qreal(asked.width()) / (asked.width() - 1))),
                                int(std::lround(upright.height() * qreal(asked.height()) / (asked.height() - 1)))));
    options.setScaledClipRect(QRect(clip.topLeft(), asked));
    QImage part = document.render(page, asked, options);
    if (part.isNull())
        return {};
    // Opaque tiles draw fast and hide whatever stood in for them: the page goes onto white in
    // place, without a second picture of the part.
    for (int y = 0; y < part.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            const QRgb c = line[x];
            const int a = qAlpha(c);
            if (a == 255)
                continue;
            const int white = 255 * (255 - a);
            line[x] = qRgb((qRed(c) * a + white) / 255, (qGreen(c) * a + white) / 255, (qBlue(c) * a + white) / 255);
        }
    }
    part.reinterpretAsFormat(QImage::Format_RGB32);
    if (part.size() != clip.size())
        part = part.copy(QRect(QPoint(0, 0), clip.size()));
    if (rotation != 0) {
        QImage turned = part.transformed(QTransform().rotate(rotation));
        freeWithPages(part);
        return turned;
    }
    return part;
}
