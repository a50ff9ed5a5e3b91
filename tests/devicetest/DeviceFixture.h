#pragma once

#include "devicetest/KTDetectRun.h"
#include "devicetest/KTSpeakerCheck.h"
#include "platform/KTCaptureAccess.h"
#include "platform/KTReachability.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <functional>

// The device run's clock, moved by hand: what falls due runs on advance(), in order of time.
class ManualStepClock {
public:
    ManualStepClock()
    {
        KTDetectRun::setSchedulerForTesting([this](int ms, QObject *context, std::function<void()> fn) {
            m_pending.append(Pending{m_now + ms, m_order++, context, std::move(fn)});
        });
    }
    ~ManualStepClock() { KTDetectRun::setSchedulerForTesting({}); }

    void advance(qint64 ms)
    {
        const qint64 until = m_now + ms;
        for (;;) {
            int next = -1;
            for (int i = 0; i < m_pending.size(); ++i) {
                const Pending &p = m_pending.at(i);
                if (p.due <= until && (next < 0 || p.due < m_pending.at(next).due
                                       || (p.due == m_pending.at(next).due && p.order < m_pending.at(next).order)))
                    next = i;
            }
            if (next < 0)
                break;
            Pending p = m_pending.takeAt(next);
            m_now = p.due;
            if (p.context) {
                ++m_ran;
                p.fn();
            }
        }
        m_now = until;
    }

    // How many scheduled steps have run: those whose owner was gone by then do not count.
    int ran() const { return m_ran; }

private:
    struct Pending {
        qint64 due;
        quint64 order;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    QList<Pending> m_pending;
    qint64 m_now = 0;
    quint64 m_order = 0;
    int m_ran = 0;
};

// Fake sound tools: "pactl" and "wpctl" scripts in a folder of their own that the speaker
// check searches instead of the PATH.
class FakeSoundTools {
public:
    FakeSoundTools() { KTSpeakerCheck::setSearchPathsForTesting({m_dir.path()}); }
    ~FakeSoundTools()
    {
        KTSpeakerCheck::setSearchPathsForTesting({});
        KTSpeakerCheck::setTimeoutForTesting(3000);
    }

    // A tool whose shell body answers its arguments ("$1").
    bool install(const QString &name, const QByteArray &body)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // pactl that prints `volume` for get-sink-volume and `mute` for get-sink-mute (printf
    // escapes allowed, so bytes that are not UTF-8 can be written).
    bool installPactl(const QByteArray &volume, const QByteArray &mute)
    {
        return install(QStringLiteral("pactl"), "case \"$1\" in\n  get-sink-volume) printf '" + volume
                                                    + "' ;;\n  get-sink-mute) printf '" + mute + "' ;;\n  *) exit 1 ;;\nesac");
    }

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
