#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;

// Whether the desktop's default output can be heard: its volume is read above 0 and it is read
// as not muted, from the sound server's own tool (pactl on PulseAudio and on PipeWire's
// PulseAudio service, else wpctl on PipeWire). Only a reading that says both passes: a tool
// that is missing, fails, does not answer in time or writes what cannot be read fails.
class KTSpeakerCheck {
public:
    // Answers once on the main thread, never while the tool runs; dropped when `context` is gone.
    static void check(QObject *context, std::function<void(bool audible)> done);

    // Readings of the tools' answers (their output in the C locale): whether the output can be
    // heard, or nothing when the answer does not say both the volume and the mute state.
    static std::optional<bool> audibleFromPactl(const QByteArray &volumeOutput, const QByteArray &muteOutput);
    static std::optional<bool> audibleFromWpctl(const QByteArray &output);

    // The captures of every match of `pattern` in `subject`, group 1 first, in match order;
    // "." also matches line breaks. Empty when nothing matched or the pattern is not valid.
    static QStringList catchStringWithRegex(const QString &pattern, const QString &subject);

    // How long one run of a tool may take.
    static int timeoutMs();
    static void setTimeoutForTesting(int ms);
    // Where the tools are looked for; empty: the PATH.
    static void setSearchPathsForTesting(const QStringList &paths);
};
