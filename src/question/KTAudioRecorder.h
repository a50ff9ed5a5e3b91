#pragma once

#include "question/KTWavFile.h"

#include <QAudioFormat>
#include <QObject>
#include <QPointer>

class QAudioSource;
class QIODevice;

// Records the default microphone into a WAVE file of 16-bit linear PCM at 11025 Hz with 2
// channels. When the device does not offer that format it records in the device's own
// format and converts each block.
class KTAudioRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr int kSampleRate = 11025;
    static constexpr int kChannels = 2;

    explicit KTAudioRecorder(QObject *parent = nullptr);
    ~KTAudioRecorder() override;

    // False, with nothing left running, when there is no microphone, it does not start, or
    // the file cannot be written.
    bool start(const QString &path);
    // Ends the recording and completes the file; false when the recording failed or holds no
    // sound at all.
    bool stop();
    bool isRecording() const { return m_source != nullptr; }
    qint64 recordedBytes() const { return m_wav.dataBytes(); }
    QAudioFormat deviceFormat() const { return m_deviceFormat; }

    // Converts samples of `from` into the recorder's format. `position` carries the
    // resampling position from one block to the next.
    static QByteArray convert(const QByteArray &input, const QAudioFormat &from, double &position);

signals:
    // The recording stopped by itself: the device failed or the file could not be written.
    void failed();

private:
    void readAvailable();
    void fail();

    QAudioSource *m_source = nullptr;
    QPointer<QIODevice> m_input;
    QAudioFormat m_deviceFormat;
    bool m_converting = false;
    double m_position = 0;
    bool m_failed = false;
    KTWavFile m_wav{kSampleRate, kChannels};
};
