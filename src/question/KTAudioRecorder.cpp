/*
 * Records the default microphone into a WAVE file, converting each block when the device refuses
 * 16-bit stereo at the recorder's rate. Each readyRead drives readAvailable, which converts the
 * block if needed and writes it. A write or device failure goes through fail, which stops once and
 * emits failed. stop drains the last bytes before closing the file, and the destructor calls stop.
 */
#include "KTAudioRecorder.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QFile>
#include <QMediaDevices>
#include <QtEndian>
#include <cmath>

namespace {
QAudioFormat targetFormat()
{
    QAudioFormat format;
    format.setSampleRate(KTAudioRecorder::kSampleRate);
    format.setChannelCount(KTAudioRecorder::kChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// Scales one channel's sample of a frame to about -1..1; any format other than the four handled
// reads as silence.
float sampleAt(const char *frame, int channel, const QAudioFormat &format)
{
    const char *at = frame + channel * format.bytesPerSample();
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        return (quint8(*at) - 128) / 128.0f;
    case QAudioFormat::Int16:
        return qFromLittleEndian<qint16>(at) / 32768.0f;
    case QAudioFormat::Int32:
        return float(qFromLittleEndian<qint32>(at) / 2147483648.0);
    case QAudioFormat::Float:
        return qFromLittleEndian<float>(at);
    default:
        return 0;
    }
}
} // namespace

KTAudioRecorder::KTAudioRecorder(QObject *parent) : QObject(parent) {}

KTAudioRecorder::~KTAudioRecorder()
{
    stop();
}

QByteArray KTAudioRecorder::convert(const QByteArray &input, const QAudioFormat &from, double &position)
{
    const int frameBytes = from.bytesPerFrame();
    const int channels = from.channelCount();
    if (frameBytes <= 0 || channels <= 0 || from.sampleRate() <= 0)
        return {};
    const qsizetype frames = input.size() / frameBytes;
    // Input frames per output frame: a 44100 Hz device gives 4, so every fourth frame is kept,
    // while 8000 Hz gives about 0.73 and repeats some frames.
    const double step = double(from.sampleRate()) / kSampleRate;
    QByteArray output;
    output.reserve(qsizetype(frames / step + 2) * kChannels * 2);
    // Nearest input frame for every output frame; the position runs on across blocks.
    while (position < frames) {
        const char *frame = input.constData() + qsizetype(position) * frameBytes;
        for (int channel = 0; channel < kChannels; ++channel) {
            // A mono device feeds both output channels from its channel 0; device channels past
            // the second are dropped.
            const float value = sampleAt(frame, std::min(channel, channels - 1), from);
            // Clamped first, so a float sample above 1 cannot overflow qint16.
            const qint16 sample = qint16(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
            char le[2];
            qToLittleEndian(sample, le);
            output.append(le, 2);
        }
        position += step;
    }
    // Rebased for the next block: with step 4 and 10 frames the loop stops at 12, leaving 2, so
    // the next block starts at its third frame.
    position -= frames;
    return output;
}

bool KTAudioRecorder::start(const QString &path)
{
    stop();
    m_failed = false;
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return false;
    const QAudioFormat wanted = targetFormat();
    m_converting = !device.isFormatSupported(wanted);
    m_deviceFormat = m_converting ? device.preferredFormat() : wanted;
    m_position = 0;
    if (!m_wav.open(path))
        return false;
    m_source = new QAudioSource(device, m_deviceFormat, this);
    m_input = m_source->start();
    if (!m_input || m_source->error() != QAudio::NoError) {
        // The source, the open file and the file on disk all go, so a failed start leaves nothing
        // behind.
        delete m_source;
        m_source = nullptr;
        m_wav.close();
        QFile::remove(path);
        return false;
    }
    connect(m_input, &QIODevice::readyRead, this, &KTAudioRecorder::readAvailable);
    connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        // Only a stop carrying an error counts; stop() disconnects the source before stopping it,
        // so its own stop never arrives here.
        if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError)
            fail();
    });
    return true;
}

void KTAudioRecorder::readAvailable()
{
    if (!m_input)
        return;
    const QByteArray block = m_input->readAll();
    if (block.isEmpty())
        return;
    const QByteArray pcm = m_converting ? convert(block, m_deviceFormat, m_position) : block;
    if (!m_wav.write(pcm))
        fail();
}

void KTAudioRecorder::fail()
{
    if (m_failed)
        return;
    // Set before stop, so a write that fails during stop's final drain re-enters fail and returns
    // at once.
    m_failed = true;
    stop();
    emit failed();
}

bool KTAudioRecorder::stop()
{
    if (!m_source)
        return false;
    // Drains the last bytes while m_input is still set, before the file is closed.
    readAvailable();
    QAudioSource *source = m_source;
    m_source = nullptr;
    source->disconnect(this);
    source->stop();
    source->deleteLater();
    m_input = nullptr;
    const bool closed = m_wav.close();
    return closed && !m_failed && m_wav.dataBytes() > 0;
}
