#include "KTHeap.h"

#include <QCoreApplication>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace KTHeap {

namespace {

void trim()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

void limitArenas()
{
#if defined(M_ARENA_MAX)
    mallopt(M_ARENA_MAX, kMaxArenas);
#endif
}

void giveBackFreed()
{
    // Most of a screen goes after its own destructor: its views, the player's objects deleted
    // later, the media framework's threads. The heaps are trimmed once that is over.
    static QTimer *later = nullptr;
    if (!later && QCoreApplication::instance()) {
        later = new QTimer(QCoreApplication::instance());
        later->setSingleShot(true);
        later->setInterval(kSettleMs);
        QObject::connect(later, &QTimer::timeout, later, trim);
        QObject::connect(later, &QObject::destroyed, [] { later = nullptr; });
    }
    if (later)
        later->start();
    else
        trim();
}

} // namespace KTHeap
