#pragma once

#include "question/KTQRecordViewControllerDelegate.h"
#include "shell/KTBaseViewController.h"

#include <QTimer>

class KTAudioRecorder;
class KTButton;
class QAudioOutput;
class QLabel;
class QMediaPlayer;

// The voice recorder: a sheet over the current window in which the student records a spoken
// answer, listens to it, and saves it or closes the sheet. Recordings go to the application's
// data folder as "AudioRecord/record<random>.wav"; one sheet records into one file, a new
// recording replacing the last. A recording that fails is reported and never handed over; one
// that is not handed over to a delegate is removed when the sheet goes.
class KTRecordViewController : public KTBaseViewController {
    Q_OBJECT
public:
    KTRecordViewController();
    ~KTRecordViewController() override;

    KTQRecordViewControllerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KTQRecordViewControllerDelegate *delegate) { m_delegate = delegate; }

    // Presents the sheet over the current window; without one it deletes itself.
    void show();

    void recordAudio();
    void playAudio();
    void saveAudio();
    void closeAudioView();

    bool bRecord() const { return m_bRecord; }
    bool bPlay() const { return m_bPlay; }
    // The sheet's file, drawn on first use.
    QString cachePath();
    qint64 second() const { return m_second; }
    qint64 total() const { return m_total; }
    static QString convertTimeToString(qint64 seconds);

    // Where the recordings are written.
    static QString recordingsFolder();
    // Removes a recording that ends up in no answer (see KTRecordingFiles: one an answer still
    // names stays until it is let go); a file outside the recordings folder is never touched.
    static void discardRecording(const QString &path);

    QWidget *containerView() const { return m_containerView; }
    KTButton *btnRecord() const { return m_btnRecord; }
    KTButton *btnSave() const { return m_btnSave; }
    KTButton *btnPlay() const { return m_btnPlay; }
    KTButton *btnClose() const { return m_btnClose; }
    QLabel *txtInfo() const { return m_txtInfo; }
    // The failure message under the controls; hidden while nothing failed.
    QLabel *txtError() const { return m_txtError; }

signals:
    void recordingFailed();

protected:
    void layoutViews() override;
    // Gone with its window or the client: the microphone and the playback stop at once.
    void tearDownScreen() override;
    bool holdsLiveMedia() const override { return true; }

private:
    void startTimer();
    void stopTimer();
    void updateInfo();
    void stopRecording();
    void recordingDidFail();
    void dismiss();

    KTWeakDelegate<KTQRecordViewControllerDelegate> m_delegate;
    QWidget *m_containerView = nullptr;
    KTButton *m_btnRecord = nullptr;
    KTButton *m_btnSave = nullptr;
    KTButton *m_btnPlay = nullptr;
    KTButton *m_btnClose = nullptr;
    QLabel *m_txtInfo = nullptr;
    QLabel *m_txtError = nullptr;
    bool m_bRecord = false;
    bool m_bPlay = false;
    bool m_hasRecording = false;
    bool m_dismissing = false;
    bool m_handedOver = false;
    QString m_cachePath;
    KTAudioRecorder *m_recorder = nullptr;
    QMediaPlayer *m_audioPlayer = nullptr;
    QAudioOutput *m_audioOutput = nullptr;
    QTimer m_timer;
    qint64 m_second = 0;
    qint64 m_total = 0;
};
