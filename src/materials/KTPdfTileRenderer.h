#pragma once

#include "KTPdfTileCache.h"

#include <QMutex>
#include <QSet>
#include <QThread>
#include <QWaitCondition>

class QPdfDocument;

// Renders tiles of pages on a thread of its own, from a copy of the document it opens itself
// from the same file: a page that takes long never holds the interface, and the document the
// interface shows may close at any time without a render still reading it.
class KTPdfTileRenderer : public QThread {
    Q_OBJECT
public:
    static constexpr int kTileSize = 128; // device pixels
    // Tiles are rendered together in squares of this side, and never a larger part at once.
    static constexpr int kRenderSide = 2 * kTileSize;

    struct Request {
        quint64 document = 0; // which opening of a document the tile belongs to
        KTPdfTileKey key;
        QSize pageSize; // device pixels of the turned page at the key's scale
        QRect rect;     // the tile within it
    };

    explicit KTPdfTileRenderer(QObject *parent = nullptr);
    ~KTPdfTileRenderer() override;

    // Later requests of `document` are rendered from `fileName`; an empty name closes the copy.
    void setSource(const QString &fileName, const QString &password, quint64 document);
    // What to render next, in this order, instead of what was still waiting. A tile being
    // rendered or handed over and not yet taken is not rendered twice.
    void replaceQueue(QList<Request> requests);
    // The interface has taken (or dropped) this tile; asking for it again renders it again.
    void delivered(const KTPdfTileKey &key);
    void stop();

    // The part `rect` (at most kRenderSide square) of `page` turned by `rotation` and drawn at
    // `pageSize`, on white.
    static QImage renderTile(QPdfDocument &document, int page, const QSize &pageSize, int rotation, const QRect &rect);

    // Tests hold every renderer before its next tile, let one tile through at a time, and
    // count the renderers waiting there with no tile let through still to take.
    static void holdForTesting(bool hold);
    static void passOneForTesting();
    static int heldForTesting();

signals:
    void tileRendered(const KTPdfTileRenderer::Request &request, const QImage &image);

protected:
    void run() override;

private:
    void waitWhileHeld();

    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_stopping = false;
    QString m_fileName;
    QString m_password;
    quint64 m_document = 0;
    QList<Request> m_queue;
    QSet<KTPdfTileKey> m_busy; // being rendered, or handed over and not yet taken
};
