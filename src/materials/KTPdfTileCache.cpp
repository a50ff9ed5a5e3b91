/*
 * Keeps rendered tiles in a hash with a logical clock. use() and insert() stamp each entry with
 * the next clock value, and trim() evicts by those stamps until the byte total fits the budget.
 */
#include "KTPdfTileCache.h"

const QImage *KTPdfTileCache::use(const KTPdfTileKey &key)
{
    auto it = m_tiles.find(key);
    if (it == m_tiles.end())
        return nullptr;
    it->used = ++m_clock;
    return &it->image;
}

void KTPdfTileCache::insert(const KTPdfTileKey &key, const QImage &image, const Keep &keep)
{
    auto it = m_tiles.find(key);
    // Replacing a key first subtracts the old image's bytes, so m_bytes matches the stored images.
    if (it != m_tiles.end()) {
        m_bytes -= bytesOf(it->image);
        m_tiles.erase(it);
    }
    m_tiles.insert(key, Entry{image, ++m_clock});
    m_bytes += bytesOf(image);
    trim(keep);
}

void KTPdfTileCache::trim(const Keep &keep, qint64 reserve)
{
    // reserve lowers the target, so room is made for tiles still being rendered.
    while (m_bytes > m_budget - reserve) {
        // A few dozen tiles at most: a scan is cheaper than keeping an order.
        auto victim = m_tiles.end();
        bool victimKept = true;
        for (auto it = m_tiles.begin(); it != m_tiles.end(); ++it) {
            if (m_pinned.contains(it.key()))
                continue;
            const bool kept = keep && keep(it.key());
            // Pinned tiles are skipped. Unkept tiles beat kept ones, then the older stamp wins.
            // With A (kept, 3), B (9) and C (5), C goes first. When only pinned tiles remain, the
            // loop stops over budget.
            if (victim == m_tiles.end() || (victimKept && !kept)
                || (kept == victimKept && it->used < victim->used)) {
                victim = it;
                victimKept = kept;
            }
        }
        if (victim == m_tiles.end())
            return;
        m_bytes -= bytesOf(victim->image);
        m_tiles.erase(victim);
        ++m_dropped;
    }
}

void KTPdfTileCache::clear()
{
    m_dropped += m_tiles.size();
    m_tiles.clear();
    // Clearing also unpins everything, so the next setPinned starts fresh.
    m_pinned.clear();
    m_bytes = 0;
}

void KTPdfTileCache::forEach(const std::function<void(const KTPdfTileKey &, const QImage &)> &visit) const
{
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
        visit(it.key(), it->image);
}
