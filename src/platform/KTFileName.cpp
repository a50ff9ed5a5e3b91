#include "KTFileName.h"

#include <QFileInfo>

namespace KTFileName {

QString fit(const QString &name, int maxBytes)
{
    if (name.toUtf8().size() <= maxBytes)
        return name;
    // The extension decides how the file opens, so the cut falls in the stem.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    const QString stem = name.left(name.size() - suffix.size());
    // One pass over the stem, counting the bytes of each character.
    const qsizetype budget = maxBytes - suffix.toUtf8().size();
    qsizetype end = 0;
    qsizetype bytes = 0;
    while (end < stem.size()) {
        const char16_t unit = stem.at(end).unicode();
        const bool pair = QChar::isHighSurrogate(unit) && end + 1 < stem.size() && stem.at(end + 1).isLowSurrogate();
        const int size = pair ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        if (bytes + size > budget)
            break;
        bytes += size;
        end += pair ? 2 : 1;
    }
    return stem.left(end) + suffix;
}

QString temporaryBeside(const QString &targetPath)
{
    const QFileInfo target(targetPath);
    const QString tail = QStringLiteral(".XXXXXX.part");
    return target.absolutePath() + QStringLiteral("/.") + fit(target.fileName(), kMaxBytes - 1 - int(tail.size()))
        + tail;
}

} // namespace KTFileName
