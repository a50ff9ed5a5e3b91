#pragma once

// What the start-up benchmark's yardsticks print once their window has painted:
// "harborvale-start: <what> <resident KiB>" and the same as "harborvale-idle:", then they quit.

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

inline void reportPaintedAndQuit(const char *what)
{
    // After the paint that called this has finished.
    QTimer::singleShot(0, qApp, [what] {
        QFile status(QStringLiteral("/proc/self/status"));
        long long kib = 0;
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmRSS:"))
                    kib = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
        std::printf("harborvale-start: %s %lld\nharborvale-idle: %s %lld\n", what, kib, what, kib);
        std::fflush(stdout);
        QApplication::quit();
    });
}
