#include "KTPdfTileRenderer.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <memory>

namespace {

QMutex s_holdMutex;
QWaitCondition s_holdChanged;
bool s_hold = false;
int s_held = 0;
int s_passes = 0;

} // namespace

KTPdfTileRenderer::KTPdfTileRenderer(QObject *parent) : QThread(parent) {}

KTPdfTileRenderer::~KTPdfTileRenderer()
{
    stop();
}

void KTPdfTileRenderer::stop()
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

void KTPdfTileRenderer::waitWhileHeld()
{
    QMutexLocker lock(&s_holdMutex);
    ++s_held;
    while (s_hold && s_passes == 0) {
        {
            QMutexLocker own(&m_mutex);
            if (m_stopping)
                break;
        }
        s_holdChanged.wait(&s_holdMutex);
    }
    if (s_hold && s_passes > 0)
        --s_passes;
    --s_held;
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
            while (!m_stopping && m_queue.isEmpty() && m_document == opened)
                m_wake.wait(&m_mutex);
            if (m_stopping)
                break;
            fileName = m_fileName;
            password = m_password;
            wanted = m_document;
            if (!m_queue.isEmpty()) {
                // The library reads the whole page for every render: the waiting tiles of the
                // same square of kRenderSide pixels come along in one.
                const Request first = m_queue.takeFirst();
                batch.append(first);
                const auto sameSquare = [&first](const Request &r) {
                    return r.document == first.document && r.key.page == first.key.page
                        && r.key.rotation == first.key.rotation && r.key.scale == first.key.scale
                        && r.rect.x() / kRenderSide == first.rect.x() / kRenderSide
                        && r.rect.y() / kRenderSide == first.rect.y() / kRenderSide;
                };
                for (auto it = m_queue.begin(); it != m_queue.end();) {
                    if (sameSquare(*it)) {
                        batch.append(*it);
                        it = m_queue.erase(it);
                    } else {
                        ++it;
                    }
                }
                for (const Request &r : std::as_const(batch))
                    m_busy.insert(r.key);
            }
        }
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
        const Request &first = batch.constFirst();
        QRect square;
        for (const Request &r : std::as_const(batch))
            square |= r.rect;
        QImage image;
        if (document && first.document == opened)
            image = renderTile(*document, first.key.page, first.pageSize, first.key.rotation, square);
        for (const Request &r : std::as_const(batch)) {
            if (image.isNull()) {
                QMutexLocker lock(&m_mutex);
                m_busy.remove(r.key);
                continue;
            }
            emit tileRendered(r, image.copy(r.rect.translated(-square.topLeft())));
        }
    }
}

QImage KTPdfTileRenderer::renderTile(QPdfDocument &document, int page, const QSize &pageSize, int rotation,
                                     const QRect &rect)
{
    // The clip render does not turn the page: the tile is cut from the upright page and turned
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
    // Qt 6.4 draws a clip of side n at (n - 1)/n of the scale asked for. Every clip is asked
    // at one side, on a page enlarged by n/(n - 1), and cut to the page afterwards.
    constexpr int n = kRenderSide;
    if (clip.width() > n || clip.height() > n)
        return {};
    QPdfDocumentRenderOptions options;
    options.setScaledSize(QSize(int(std::lround(upright.width() * qreal(n) / (n - 1))),
                                int(std::lround(upright.height() * qreal(n) / (n - 1)))));
    options.setScaledClipRect(QRect(clip.topLeft(), QSize(n, n)));
    const QImage drawn = document.render(page, QSize(n, n), options);
    if (drawn.isNull())
        return {};
    // Opaque tiles draw fast and hide whatever stood in for them.
    QImage tile(clip.size(), QImage::Format_RGB32);
    tile.fill(Qt::white);
    {
        QPainter painter(&tile);
        painter.drawImage(QPoint(0, 0), drawn, QRect(QPoint(0, 0), clip.size()));
    }
    if (rotation != 0)
        tile = tile.transformed(QTransform().rotate(rotation));
    return tile;
}
