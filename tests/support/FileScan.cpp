/*
 * Reads every file, hidden and system ones included, under each XDG folder set in the environment,
 * and returns the paths whose content holds the needle.
 */
#include "FileScan.h"

#include <QDirIterator>
#include <QFile>

namespace hvtest {

QStringList filesContaining(const QByteArray &needle)
{
    QStringList hits;
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString root = qEnvironmentVariable(var);
        // An unset or empty variable names no folder to search, so it is skipped.
        if (root.isEmpty())
            continue;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            // A file that cannot be opened is not reported.
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
                hits << path;
        }
    }
    return hits;
}

} // namespace hvtest
