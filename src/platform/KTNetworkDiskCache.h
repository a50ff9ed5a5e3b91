#pragma once

#include <QNetworkDiskCache>
#include <QPointer>
#include <QThread>

// A disk cache that learns its size, and trims itself, on a thread of its own. Qt's walks the
// whole cache directory on the thread that uses it at the first insert of each run, and again
// whenever it outgrows its maximum: with a hundred megabytes of pictures, thousands of files,
// tens of milliseconds and more with the interface frozen.
class KTNetworkDiskCache : public QNetworkDiskCache {
    Q_OBJECT
public:
    explicit KTNetworkDiskCache(QObject *parent = nullptr);
    ~KTNetworkDiskCache() override;

    void insert(QIODevice *device) override;
    void clear() override;

    // Whether a walk of the directory is under way (tests wait for it).
    bool isTrimming() const { return m_walk != nullptr; }

protected:
    qint64 expire() override;

private:
    void startWalk();

    qint64 m_walked = -1; // what the last walk left, -1 before the first
    qint64 m_added = 0;   // inserted since that walk began
    QPointer<QThread> m_walk;
};
