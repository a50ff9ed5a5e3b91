/*
 * Tests voice recording from the test sound server's microphone, from the 44-byte WAVE header and
 * the conversion of device samples into 16-bit stereo at 11025 Hz, through KTAudioRecorder writing
 * a file, up to the recording sheet KTRecordViewController reporting to a delegate. initTestCase
 * creates and shows one main window controller and makes it the current window; every sheet test
 * runs inside it, and cleanupTestCase clears it. readWav and verifyRecording check each file the
 * recorder or the sheet leaves behind. closingWhileRecording closes the main window in one row and
 * shows it again, so the tests after it still have a window.
 */
#include "HvTest.h"
#include "question/KTAudioRecorder.h"
#include "question/KTRecordViewController.h"
#include "question/KTWavFile.h"
#include "shell/KTButton.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTMainWindow.h"
#include "shell/KTMainWindowController.h"

#include <QAudioDevice>
#include <QLabel>
#include <QMediaDevices>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

namespace {
// Counts what the sheet reports: each saved path in order and the number of closes, so tests can
// check that a save reached the delegate or that nothing did.
struct Delegate : KTQRecordViewControllerDelegate {
    QStringList saved;
    int closed = 0;
    void saveReord(const QString &path) override { saved << path; }
    void closeRecord() override { ++closed; }
};

// Holds the fields of the canonical 44-byte header as found in the file; they stay empty or zero
// when the file cannot be read or is shorter than a header, so the checks fail instead of reading
// past the bytes.
struct WavInfo {
    QByteArray riff, wave, fmt, data;
    quint32 riffSize = 0, fmtSize = 0, sampleRate = 0, byteRate = 0, dataSize = 0;
    quint16 format = 0, channels = 0, blockAlign = 0, bits = 0;
    qint64 fileSize = 0;
};

// Reads the whole file and takes each field at its fixed offset, little-endian; for example the
// fmt size is at 16 and the data size at 40.
WavInfo readWav(const QString &path)
{
    QFile file(path);
    WavInfo info;
    if (!file.open(QIODevice::ReadOnly))
        return info;
    const QByteArray b = file.readAll();
    info.fileSize = b.size();
    if (b.size() < 44)
        return info;
    const char *p = b.constData();
    info.riff = b.mid(0, 4);
    info.riffSize = qFromLittleEndian<quint32>(p + 4);
    info.wave = b.mid(8, 4);
    info.fmt = b.mid(12, 4);
    info.fmtSize = qFromLittleEndian<quint32>(p + 16);
    info.format = qFromLittleEndian<quint16>(p + 20);
    info.channels = qFromLittleEndian<quint16>(p + 22);
    info.sampleRate = qFromLittleEndian<quint32>(p + 24);
    info.byteRate = qFromLittleEndian<quint32>(p + 28);
    info.blockAlign = qFromLittleEndian<quint16>(p + 32);
    info.bits = qFromLittleEndian<quint16>(p + 34);
    info.data = b.mid(36, 4);
    info.dataSize = qFromLittleEndian<quint32>(p + 40);
    return info;
}

// A complete WAVE file of 16-bit PCM, 11025 Hz, 2 channels, whose sizes match its length.
void verifyRecording(const QString &path, qint64 minimumBytes)
{
    const WavInfo wav = readWav(path);
    QCOMPARE(wav.riff, QByteArray("RIFF"));
    QCOMPARE(wav.wave, QByteArray("WAVE"));
    QCOMPARE(wav.fmt, QByteArray("fmt "));
    QCOMPARE(wav.fmtSize, 16u);
    QCOMPARE(wav.format, quint16(1));
    QCOMPARE(wav.channels, quint16(2));
    QCOMPARE(wav.sampleRate, 11025u);
    // Byte rate is rate times block align: 11025 × 2 channels × 2 bytes gives 44100.
    QCOMPARE(wav.byteRate, 11025u * 4);
    QCOMPARE(wav.blockAlign, quint16(4));
    QCOMPARE(wav.bits, quint16(16));
    QCOMPARE(wav.data, QByteArray("data"));
    // Both sizes must have been rewritten when recording stopped. A half-second take of 22050 data
    // bytes gives a 22094-byte file, so data size 22050 and RIFF size 22086.
    QCOMPARE(qint64(wav.dataSize), wav.fileSize - 44);
    QCOMPARE(qint64(wav.riffSize), wav.fileSize - 8);
    // Only whole 4-byte frames, with no half sample left by a stop.
    QCOMPARE(wav.dataSize % 4, 0u);
    QVERIFY2(wav.dataSize >= minimumBytes, qPrintable(QString::number(wav.dataSize)));
}
} // namespace

// Recording from the test sound server's null microphone.
class TestVoiceRecorder : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<KTMainWindowController> m_window;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Without an input device no test here could receive samples.
        QVERIFY2(!QMediaDevices::defaultAudioInput().isNull(), "the test sound server has a microphone");
        m_window = std::make_unique<KTMainWindowController>();
        KTCurrentWindow::setCurrentWindowController(m_window.get());
        m_window->showWindow();
    }
    void cleanupTestCase()
    {
        // Cleared before the controller is destroyed, so the current window never points at a
        // deleted object.
        KTCurrentWindow::setCurrentWindowController(nullptr);
        m_window.reset();
    }

    void header_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<quint32>("bytes");
        QTest::newRow("empty") << 11025 << 2 << 0u;
        // One second of 16-bit stereo: 11025 × 2 × 2 = 44100 bytes; the mono row is also one
        // second, 8000 × 1 × 2 = 16000.
        QTest::newRow("one second") << 11025 << 2 << 44100u;
        QTest::newRow("mono") << 8000 << 1 << 16000u;
    }
    void header()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(quint32, bytes);
        const QByteArray head = KTWavFile::header(rate, channels, bytes);
        QCOMPARE(head.size(), 44);
        // RIFF size covers everything after its own 8 bytes: the 36 remaining header bytes plus
        // the data.
        QCOMPARE(qFromLittleEndian<quint32>(head.constData() + 4), 36 + bytes);
        QCOMPARE(qFromLittleEndian<quint16>(head.constData() + 22), quint16(channels));
        QCOMPARE(qFromLittleEndian<quint32>(head.constData() + 24), quint32(rate));
        // Two bytes per sample, so 11025 × 2 × 2 = 44100 for the stereo rows.
        QCOMPARE(qFromLittleEndian<quint32>(head.constData() + 28), quint32(rate * channels * 2));
        QCOMPARE(qFromLittleEndian<quint32>(head.constData() + 40), bytes);
    }

    // Another device format is converted: rate, channels and sample kind.
    void conversion()
    {
        // A tenth of a second of 32-bit float mono at 44100 Hz, every sample 0.5.
        QAudioFormat mono;
        mono.setSampleRate(44100);
        mono.setChannelCount(1);
        mono.setSampleFormat(QAudioFormat::Float);
        QByteArray input;
        for (int i = 0; i < 4410; ++i) {
            const float value = 0.5f;
            input.append(reinterpret_cast<const char *>(&value), 4);
        }
        double position = 0;
        // In two blocks, to carry the position across.
        QByteArray output = KTAudioRecorder::convert(input.left(2205 * 4), mono, position);
        output += KTAudioRecorder::convert(input.mid(2205 * 4), mono, position);
        // 4410 samples at 44100 Hz resampled to 11025 Hz give 1102.5 frames; 1103 frames of 4
        // bytes are expected over both calls, with the fractional position carried through
        // `position`.
        QCOMPARE(output.size() / 4, 1103);
        // 0.5 × 32768 = 16384, written to both the left and right sample of the first frame.
        QCOMPARE(qFromLittleEndian<qint16>(output.constData()), qint16(16384));
        QCOMPARE(qFromLittleEndian<qint16>(output.constData() + 2), qint16(16384));

        QAudioFormat stereo16 = mono;
        stereo16.setSampleRate(22050);
        // Three channels of 16-bit integers at twice the target rate.
        stereo16.setChannelCount(3);
        stereo16.setSampleFormat(QAudioFormat::Int16);
        QByteArray frames;
        for (int i = 0; i < 4; ++i)
            for (qint16 v : {qint16(100), qint16(-200), qint16(300)})
                frames.append(reinterpret_cast<const char *>(&v), 2);
        position = 0;
        const QByteArray two = KTAudioRecorder::convert(frames, stereo16, position);
        // Four frames at 22050 Hz halve to two frames at 11025 Hz, each 4 bytes.
        QCOMPARE(two.size(), 2 * 4);
        // The right sample of the first frame is the source's second channel, -200; the third
        // channel does not appear.
        QCOMPARE(qFromLittleEndian<qint16>(two.constData() + 2), qint16(-200));
    }

    void recordsAWave()
    {
        KTAudioRecorder recorder;
        // The folders do not exist yet, so start has to create them.
        const QString path = m_dir.filePath(QStringLiteral("deep/folder/take.wav"));
        QVERIFY(recorder.start(path));
        QVERIFY(recorder.isRecording());
        // 11025 × 4 / 2 = 22050 bytes, half a second of audio.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.recordedBytes() >= 11025 * 4 / 2, 10000);
        QVERIFY(recorder.stop());
        QVERIFY(!recorder.isRecording());
        verifyRecording(path, 11025 * 4 / 2);
        if (QTest::currentTestFailed())
            return;
    }

    void fileThatCannotBeWritten()
    {
        // A plain file used below as a folder name, so no path under it can be created.
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        KTAudioRecorder recorder;
        QVERIFY(!recorder.start(blocker.fileName() + QStringLiteral("/AudioRecord/x.wav")));
        QVERIFY(!recorder.isRecording());
        // Stopping a recorder that never started reports failure.
        QVERIFY(!recorder.stop());
    }

    // The sheet: record, stop, play back, save; the clock; the file in the data folder.
    void sheetRecordsAndSaves()
    {
        Delegate delegate;
        auto *sheet = KTBaseViewController::create<KTRecordViewController>();
        // Becomes null once the sheet deletes itself, so the test can wait for that without
        // touching a deleted object.
        QPointer<KTRecordViewController> guard(sheet);
        sheet->setDelegate(&delegate);
        sheet->show();
        QVERIFY(sheet->btnRecord()->isVisibleTo(sheet->view()));
        QVERIFY(!sheet->btnSave()->isVisibleTo(sheet->view()));
        QVERIFY(!sheet->btnPlay()->isVisibleTo(sheet->view()));
        QCOMPARE(sheet->txtInfo()->text(), QStringLiteral("00:00:00"));

        QTest::mouseClick(sheet->btnRecord(), Qt::LeftButton);
        QVERIFY(sheet->bRecord());
        // The clock ticks once per recorded second.
        QTRY_COMPARE_WITH_TIMEOUT(sheet->txtInfo()->text(), QStringLiteral("00:00:01"), 5000);
        QTest::mouseClick(sheet->btnRecord(), Qt::LeftButton);
        QVERIFY(!sheet->bRecord());
        QVERIFY(sheet->btnSave()->isVisibleTo(sheet->view()));
        QVERIFY(sheet->btnPlay()->isVisibleTo(sheet->view()));
        const QString path = sheet->cachePath();
        // Recordings go under the application data folder as AudioRecord/record….wav.
        QVERIFY(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                + QStringLiteral("/AudioRecord/record")));
        QVERIFY(path.endsWith(QStringLiteral(".wav")));
        verifyRecording(path, 11025 * 4 / 2);
        if (QTest::currentTestFailed())
            return;

        QTest::mouseClick(sheet->btnPlay(), Qt::LeftButton);
        QVERIFY(sheet->bPlay());
        // Playback locks recording and closing until it ends.
        QVERIFY(!sheet->btnRecord()->isEnabled());
        QVERIFY(!sheet->btnClose()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->bPlay(), 15000);
        // When playback ends the clock shows the total length again.
        QCOMPARE(sheet->txtInfo()->text(), KTRecordViewController::convertTimeToString(sheet->total()));

        QTest::mouseClick(sheet->btnSave(), Qt::LeftButton);
        QCOMPARE(delegate.saved, QStringList{path});
        // Saving hands the path to the delegate and then closes and deletes the sheet.
        QTRY_VERIFY(!guard);
        // The delegate has it now.
        QVERIFY(QFile::exists(path));
    }

    // Closing during a recording ends it and its clock; the recording nobody took leaves the
    // data folder with the sheet. The student closing the main window does the same, so that
    // the microphone does not go on unseen.
    void closingWhileRecording_data()
    {
        QTest::addColumn<bool>("windowClosed");
        QTest::newRow("its close button") << false;
        QTest::newRow("the main window closed") << true;
    }
    void closingWhileRecording()
    {
        QFETCH(bool, windowClosed);
        Delegate delegate;
        auto *sheet = KTBaseViewController::create<KTRecordViewController>();
        QPointer<KTRecordViewController> guard(sheet);
        sheet->setDelegate(&delegate);
        sheet->show();
        sheet->recordAudio();
        QVERIFY(sheet->bRecord());
        const QString path = sheet->cachePath();
        if (windowClosed) {
            m_window->mainWindow()->close();
            // Closing the main window either deletes the sheet or at least stops its recording;
            // either way the microphone is off.
            QTRY_VERIFY(!guard || !guard->bRecord());
        } else {
            QTest::mouseClick(sheet->btnClose(), Qt::LeftButton);
            QCOMPARE(delegate.closed, 1);
            QVERIFY(!sheet->bRecord());
            // Ended as a complete wave while the sheet fades out.
            const WavInfo wav = readWav(path);
            // The header is rewritten on close, so the data size already matches the file length.
            QCOMPARE(qint64(wav.dataSize), wav.fileSize - 44);
        }
        QVERIFY(delegate.saved.isEmpty());
        QTRY_VERIFY(!guard);
        // The recording nobody saved is removed with the sheet.
        QVERIFY(!QFile::exists(path));
        if (windowClosed) {
            // Shown again so the tests after this row still have a visible main window.
            m_window->showWindow();
            QVERIFY(QTest::qWaitForWindowExposed(m_window->mainWindow()));
        }
    }

    // A recording saved when its delegate is gone reaches nobody and leaves the data folder.
    void savedWithoutADelegate()
    {
        auto delegate = std::make_unique<Delegate>();
        auto *sheet = KTBaseViewController::create<KTRecordViewController>();
        QPointer<KTRecordViewController> guard(sheet);
        sheet->setDelegate(delegate.get());
        sheet->show();
        sheet->recordAudio();
        const QString path = sheet->cachePath();
        // Waits until samples follow the 44-byte header.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 44, 10000);
        // A second call stops the recording, which makes the save button appear.
        sheet->recordAudio();
        QVERIFY(sheet->btnSave()->isVisibleTo(sheet->view()));
        // The delegate is destroyed before saving, so the save has nobody to reach.
        delegate.reset();
        QTest::mouseClick(sheet->btnSave(), Qt::LeftButton);
        QTRY_VERIFY(!guard);
        QVERIFY(!QFile::exists(path));
    }

    // A recording that cannot be written says so and offers nothing to save.
    void failedRecording()
    {
        QFile blocker(m_dir.filePath(QStringLiteral("data-blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        // Points the data folder at a plain file, so the recording's folder cannot be made and
        // starting fails.
        qputenv("XDG_DATA_HOME", blocker.fileName().toUtf8());
        Delegate delegate;
        auto *sheet = KTBaseViewController::create<KTRecordViewController>();
        sheet->setDelegate(&delegate);
        sheet->show();
        QSignalSpy failed(sheet, &KTRecordViewController::recordingFailed);
        QTest::mouseClick(sheet->btnRecord(), Qt::LeftButton);
        // Restored right after the click, so no other test sees the changed environment.
        qputenv("XDG_DATA_HOME", saved);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!sheet->bRecord());
        QVERIFY(sheet->txtError()->isVisibleTo(sheet->view()));
        QVERIFY(!sheet->txtError()->text().isEmpty());
        QVERIFY(!sheet->btnSave()->isVisibleTo(sheet->view()));
        QCOMPARE(sheet->txtInfo()->text(), QStringLiteral("00:00:00"));
        // With no recording, saving passes nothing to the delegate.
        sheet->saveAudio();
        QVERIFY(delegate.saved.isEmpty());
        sheet->closeAudioView();
        // Closing still reports to the delegate after a failed recording.
        QCOMPARE(delegate.closed, 1);
    }
};

HV_TEST_MAIN(TestVoiceRecorder)
#include "tst_voicerecorder.moc"
