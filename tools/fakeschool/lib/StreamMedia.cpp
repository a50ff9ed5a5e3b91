/*
 * Loads the demo stream media from a folder. Segments are read as live0.ts, live1.ts and so on
 * until the first one that is missing or empty, then recording.mp4 is read.
 */
#include "StreamMedia.h"

#include <QFile>

namespace fake {

namespace {
// An unreadable file and an empty file both give empty bytes.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

QString StreamMedia::defaultDirectory()
{
    const QString env = qEnvironmentVariable("FAKESCHOOL_MEDIA_DIR");
    if (!env.isEmpty())
        return env;
#ifdef FAKESCHOOL_MEDIA_DIR
    return QStringLiteral(FAKESCHOOL_MEDIA_DIR);
#else
    return QString();
#endif
}

StreamMedia StreamMedia::load(const QString &directory)
{
    StreamMedia media;
    if (directory.isEmpty())
        return media;
    // Numbering must be gap-free: with live0, live1 and live3 present, only two segments load.
    for (int i = 0;; ++i) {
        const QByteArray segment = readFile(QStringLiteral("%1/live%2.ts").arg(directory).arg(i));
        if (segment.isEmpty())
            break;
        media.segments << segment;
    }
    media.recording = readFile(directory + QStringLiteral("/recording.mp4"));
    return media;
}

} // namespace fake
