/*
 * Writes a 16-bit PCM WAVE file as a stream. open truncates the file and writes a 44-byte header
 * with zero sizes. write appends raw sample bytes and counts them. close seeks back and rewrites
 * the header with the counted size. The destructor closes a file left open, so the header is
 * completed without an explicit close.
 */
#include "KTWavFile.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

namespace {
void put32(QByteArray &bytes, quint32 value)
{
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

void put16(QByteArray &bytes, quint16 value)
{
    char le[2];
    qToLittleEndian(value, le);
    bytes.append(le, 2);
}
} // namespace

KTWavFile::KTWavFile(int sampleRate, int channels) : m_sampleRate(sampleRate), m_channels(channels) {}

KTWavFile::~KTWavFile()
{
    if (m_file.isOpen())
        close();
}

QByteArray KTWavFile::header(int sampleRate, int channels, quint32 dataBytes)
{
    const quint16 blockAlign = quint16(channels * 2);
    QByteArray bytes;
    bytes.reserve(44);
    bytes.append("RIFF", 4);
    // The RIFF size counts all bytes after its own 8: 36 header bytes plus the samples, so 32000
    // sample bytes give 32036.
    put32(bytes, 36 + dataBytes);
    bytes.append("WAVE", 4);
    bytes.append("fmt ", 4);
    put32(bytes, 16);
    put16(bytes, 1); // linear PCM
    put16(bytes, quint16(channels));
    put32(bytes, quint32(sampleRate));
    // Byte rate and block align follow from 2 bytes per sample: mono at 16000 Hz gives 2-byte
    // blocks and 32000 bytes per second.
    put32(bytes, quint32(sampleRate) * blockAlign);
    put16(bytes, blockAlign);
    put16(bytes, 16);
    bytes.append("data", 4);
    put32(bytes, dataBytes);
    return bytes;
}

bool KTWavFile::open(const QString &path)
{
    if (m_file.isOpen())
        close();
    // Reset before any step can fail, so a failed open never keeps an earlier count or failure.
    m_dataBytes = 0;
    m_failed = false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray head = header(m_sampleRate, m_channels, 0);
    if (m_file.write(head) != head.size()) {
        m_file.close();
        return false;
    }
    return true;
}

bool KTWavFile::write(const QByteArray &pcm)
{
    if (!m_file.isOpen())
        return false;
    if (m_file.write(pcm) != pcm.size()) {
        // Latched, so close reports the file as bad even if later writes succeed.
        m_failed = true;
        return false;
    }
    m_dataBytes += pcm.size();
    return true;
}

bool KTWavFile::close()
{
    if (!m_file.isOpen())
        return false;
    const QByteArray head = header(m_sampleRate, m_channels, quint32(m_dataBytes));
    // After a failed write, the short-circuit skips the rewrite and the header keeps its zero
    // sizes. Any failing step makes the result false, but the file is closed either way.
    const bool ok = !m_failed && m_file.seek(0) && m_file.write(head) == head.size() && m_file.flush();
    m_file.close();
    return ok && m_file.error() == QFileDevice::NoError;
}
