/*
 * Counts, per absolute path, what still names a recording and deletes the file once nothing does.
 * Plain names are counted with hold and letGo. Object holders register with holdFor and drop out
 * by letGoFor or when their destroyed signal fires. Every drop goes through release, which erases
 * an entry only when both its count and its holders are empty, then calls discard. discard removes
 * only a file that has no entry and lies directly in the recordings folder.
 */
#include "KTRecordingFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

KTRecordingFiles &KTRecordingFiles::sharedInstance()
{
    // A QPointer, so if the instance has gone with the application object, the next call builds a
    // new one instead of returning a dangling reference.
    static QPointer<KTRecordingFiles> instance;
    if (!instance)
        instance = new KTRecordingFiles(QCoreApplication::instance());
    return *instance;
}

QString KTRecordingFiles::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/AudioRecord");
}

QString KTRecordingFiles::key(const QString &path)
{
    // Relative and absolute spellings of one file share an entry; an empty path gives an empty
    // key, which every caller treats as nothing to do.
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

void KTRecordingFiles::hold(const QString &path)
{
    if (const QString k = key(path); !k.isEmpty())
        ++m_names[k].count;
}

void KTRecordingFiles::letGo(const QString &path)
{
    const QString k = key(path);
    auto names = m_names.find(k);
    // Letting go of a path that was never held, or more often than held, does nothing, so no file
    // is removed that way.
    if (names == m_names.end() || names->count == 0)
        return;
    --names->count;
    release(k);
}

void KTRecordingFiles::holdFor(const QString &path, QObject *holder)
{
    const QString k = key(path);
    if (k.isEmpty() || !holder)
        return;
    Names &names = m_names[k];
    if (names.holders.contains(holder))
        return;
    // The connection is stored so letGoFor can cut it; otherwise a holder let go earlier would
    // release the file a second time on destruction.
    names.holders.insert(holder, connect(holder, &QObject::destroyed, this, [this, k, holder] {
                             auto it = m_names.find(k);
                             if (it != m_names.end() && it->holders.remove(holder))
                                 release(k);
                         }));
}

void KTRecordingFiles::letGoFor(const QString &path, QObject *holder)
{
    const QString k = key(path);
    auto names = m_names.find(k);
    if (names == m_names.end() || !names->holders.contains(holder))
        return;
    disconnect(names->holders.take(holder));
    release(k);
}

void KTRecordingFiles::release(const QString &k)
{
    auto names = m_names.find(k);
    if (names == m_names.end() || !names->isEmpty())
        return;
    m_names.erase(names);
    discard(k);
}

void KTRecordingFiles::discard(const QString &path)
{
    const QString k = key(path);
    // Checked again here because discard is also public: a named file or one outside the folder is
    // left alone.
    if (k.isEmpty() || m_names.contains(k) || QFileInfo(k).absoluteDir() != QDir(folder()))
        return;
    QFile::remove(k);
}
