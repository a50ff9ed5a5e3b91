#pragma once

#include "ManualClock.h"
#include "devicetest/KTDetectRun.h"
#include "devicetest/KTSpeakerCheck.h"
#include "platform/KTCaptureAccess.h"
#include "platform/KTReachability.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <functional>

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
