#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <functional>

// One rendered tile: the square at `column`, `row` of a page's grid of tiles, the page turned
// by `rotation` degrees and drawn at `scale` device pixels per point.
struct KTPdfTileKey {
    int page = -1;
    int rotation = 0;
    qreal scale = 0;
    int column = 0;
    int row = 0;

    friend bool operator==(const KTPdfTileKey &, const KTPdfTileKey &) = default;
};

inline size_t qHash(const KTPdfTileKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.page, key.rotation, key.scale, key.column, key.row);
}

// Rendered tiles within a budget of bytes. Past it the least recently used tile goes first,
// among those the caller no longer needs at once before the others. Pinned tiles never go:
// the view pins what it drew last, which it would only ask for again at once.
class KTPdfTileCache {
public:
    using Keep = std::function<bool(const KTPdfTileKey &)>;

    qint64 budget() const { return m_budget; }
    void setBudget(qint64 bytes) { m_budget = bytes; }
    qint64 bytes() const { return m_bytes; }
    int count() const { return int(m_tiles.size()); }
    bool contains(const KTPdfTileKey &key) const { return m_tiles.contains(key); }
    // How many tiles have gone so far, evicted or cleared.
    quint64 dropped() const { return m_dropped; }
    // Replaces the pinned tiles (those there now and those still to come).
    void setPinned(QSet<KTPdfTileKey> keys) { m_pinned = std::move(keys); }

    // The tile, marked as just used; null when it is not there.
    const QImage *use(const KTPdfTileKey &key);
    // Adds the tile and then trims to the budget; tiles `keep` answers true for go last.
    void insert(const KTPdfTileKey &key, const QImage &image, const Keep &keep);
    // Trims to the budget less `reserve`, the bytes of tiles on their way.
    void trim(const Keep &keep, qint64 reserve = 0);
    void clear();

    // Every tile, without marking any as used.
    void forEach(const std::function<void(const KTPdfTileKey &, const QImage &)> &visit) const;

private:
    static qint64 bytesOf(const QImage &image) { return image.sizeInBytes(); }

    struct Entry {
        QImage image;
        quint64 used = 0;
    };
    QHash<KTPdfTileKey, Entry> m_tiles;
    QSet<KTPdfTileKey> m_pinned;
    quint64 m_dropped = 0;
    qint64 m_budget = 0;
    qint64 m_bytes = 0;
    quint64 m_clock = 0;
};
