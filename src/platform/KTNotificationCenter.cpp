/*
 * Keeps observers as entries, each with an id, a context watched through QPointer, a name and a
 * handler; post() calls those with a matching name in the order they were added.
 */
#include "KTNotificationCenter.h"

KTNotificationCenter &KTNotificationCenter::defaultCenter()
{
    static KTNotificationCenter center;
    return center;
}

void KTNotificationCenter::addObserver(QObject *context, const QString &name, Handler handler)
{
    m_entries.push_back({m_nextId++, QPointer<QObject>(context), context != nullptr, name, std::move(handler)});
}

void KTNotificationCenter::removeObserver(QObject *context, const QString &name)
{
    std::erase_if(m_entries, [&](const Entry &e) {
        // Only entries added with a context can be removed; an empty name removes all of that
        // context's entries.
        return e.hasContext && e.context == context && (name.isEmpty() || e.name == name);
    });
}

void KTNotificationCenter::post(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    // Observers may add or remove observers while being told, so walk a snapshot of ids.
    std::erase_if(m_entries, [](const Entry &e) { return e.hasContext && e.context.isNull(); });
    std::vector<quint64> ids;
    for (const Entry &e : m_entries)
        if (e.name == name)
            ids.push_back(e.id);
    const KTNotification note{name, object, userInfo};
    for (quint64 id : ids) {
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry &e) { return e.id == id; });
        // An entry removed, or whose context died, during an earlier handler of this post is
        // skipped.
        if (it == m_entries.end() || (it->hasContext && it->context.isNull()))
            continue;
        Handler h = it->handler; // the entry may go away while the handler runs
        h(note);
    }
}

int KTNotificationCenter::observerCount(const QString &name) const
{
    int n = 0;
    for (const Entry &e : m_entries)
        if (e.name == name && !(e.hasContext && e.context.isNull()))
            ++n;
    return n;
}
