#pragma once

#include "KTPdfTileCache.h"

#include <QMutex>
#include <QSet>
#include <QThread>
#include <QWaitCondition>
#include <functional>
#include <memory>
#include <vector>

class QPdfDocument;

// Renders tiles of pages on a thread of its own, from a copy of the document it opens itself
// from the same file: a page that takes long never holds the interface, and the document the
// interface shows may close at any time without a render still reading it.
//
// The library loads and decodes the whole page for every render, which for a scanned page
// costs far more than drawing its pixels: the waiting tiles of one page are rendered together,
// as one part of the page in as few renders as the render budget allows, and cut into tiles.
// Each tile is cut into a buffer of a whole tile's size mapped from the system: a tile the view
// drops leaves its buffer to the next one cut, and buffers no tile needs after a batch go back
// to the system at once. Freed to the allocator, the tiles a batch replaces would stay resident.
class KTPdfTileRenderer : public QThread {
    Q_OBJECT
public:
    static constexpr int kTileSize = 128; // device pixels

    struct Request {
        quint64 document = 0; // which opening of a document the tile belongs to
        KTPdfTileKey key;
        QSize pageSize; // device pixels of the turned page at the key's scale
        QRect rect;     // the tile within it
    };
    struct Tile {
        Request request;
        QImage image;
    };

    KTPdfTileRenderer();
    ~KTPdfTileRenderer() override;

    // Later requests of `document` are rendered from `fileName`; an empty name closes the copy.
    void setSource(const QString &fileName, const QString &password, quint64 document);
    // What to render next, in this order, instead of what was still waiting. A tile being
    // rendered or handed over and not yet taken is not rendered twice.
    void replaceQueue(QList<Request> requests);
    // The interface has taken (or dropped) this tile; asking for it again renders it again.
    void delivered(const KTPdfTileKey &key);
    // The view dropped tiles: their buffers that the next batch will not need go back to the
    // system once the renderer is idle.
    void tilesDropped();
    // Bytes one render may draw at most (4 a pixel); a larger part is drawn in pieces.
    void setRenderBudget(qint64 bytes);
    // Closes `document` on the renderer's thread once the render under way has ended: the
    // library holds one lock through every render, which closing it here would wait for.
    void closeDocument(std::unique_ptr<QPdfDocument> document);

    // Ends the renderer without waiting for the render under way: it stops after it, closes
    // its documents on its own thread and is deleted then. Nothing more is delivered.
    static void release(KTPdfTileRenderer *renderer);

    // The part `rect` of `page` turned by `rotation` and drawn at `pageSize`, on white.
    static QImage renderRegion(QPdfDocument &document, int page, const QSize &pageSize, int rotation,
                               const QRect &rect);

    // Tests hold every renderer before its next batch of tiles, let one batch through at a
    // time, and count the renderers waiting there with no batch let through still to take.
    static void holdForTesting(bool hold);
    static void passOneForTesting();
    static int heldForTesting();
    // Called on the renderer's thread before each render of the library, with the page and
    // the part of the turned page drawn; tests count the renders or hold one open.
    using RenderHook = std::function<void(int page, const QRect &rect)>;
    static void setRenderHookForTesting(RenderHook hook);
    // Renderers constructed and not yet deleted.
    static int aliveForTesting();

signals:
    void tilesRendered(const QList<KTPdfTileRenderer::Tile> &tiles);

protected:
    void run() override;

private:
    void waitWhileHeld();
    bool stopping();
    bool abandoned(quint64 document);
    QList<Request> takeBatch();
    void closeDocuments();
    void renderBatch(QPdfDocument &document, const QList<Request> &batch);

    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_stopping = false;
    QString m_fileName;
    QString m_password;
    quint64 m_document = 0;
    qint64 m_renderBudget = 0;
    bool m_trimPending = false;
    QList<Request> m_queue;
    QSet<KTPdfTileKey> m_busy; // being rendered, or handed over and not yet taken
    std::vector<std::unique_ptr<QPdfDocument>> m_toClose;
};
