#pragma once

#include <QByteArray>
#include <QFile>

// A WAVE file of 16-bit linear PCM written as the samples come: the header is written first
// with empty sizes and completed when the file is closed.
class KTWavFile {
public:
    KTWavFile(int sampleRate, int channels);
    ~KTWavFile();

    // Creates the file (and its folders), replacing any file there.
    bool open(const QString &path);
    bool write(const QByteArray &pcm);
    // Writes the final sizes into the header and closes the file.
    bool close();
    bool isOpen() const { return m_file.isOpen(); }
    qint64 dataBytes() const { return m_dataBytes; }

    // The 44-byte header of a file holding `dataBytes` bytes of samples.
    static QByteArray header(int sampleRate, int channels, quint32 dataBytes);

private:
    QFile m_file;
    int m_sampleRate;
    int m_channels;
    qint64 m_dataBytes = 0;
    bool m_failed = false;
};
