/*
 * A modal sheet that records one WAV clip to a cache file, plays it back and, on save, hands the
 * file's path to the delegate. Flags keep the modes apart: m_bRecord while recording, m_bPlay
 * during playback, m_hasRecording once a take has finished, and m_dismissing once save or close
 * has begun. A one-second timer drives the time label for both recording and playback. The
 * destructor discards the cache file unless its path was handed over.
 */
#include "KTRecordViewController.h"

#include "question/KTAudioRecorder.h"
#include "question/KTRecordingFiles.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTImage.h"
#include "shell/KTPresentationAnimator.h"
#include "shell/views/KTViewStyle.h"
#include "platform/KTPlacement.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPainter>
#include <QRandomGenerator>
#include <QTime>

namespace {
class KTRecordBackdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Dims the presenting page with 40% black.
        painter.fillRect(rect(), QColor(0, 0, 0, int(0.4 * 255)));
    }
    // Presses beside the bar go nowhere.
    void mousePressEvent(QMouseEvent *) override {}
};

class KTRecordBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(30, 37, 57));
        painter.drawRoundedRect(rect(), 6, 6);
    }
};
} // namespace

KTRecordViewController::KTRecordViewController()
{
    m_recorder = new KTAudioRecorder(this);
    connect(m_recorder, &KTAudioRecorder::failed, this, &KTRecordViewController::recordingDidFail);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &KTRecordViewController::updateInfo);
}

KTRecordViewController::~KTRecordViewController()
{
    // Recording is stopped before the cache file is discarded.
    m_timer.stop();
    if (m_recorder->isRecording())
        m_recorder->stop();
    if (!m_handedOver && !m_cachePath.isEmpty())
        discardRecording(m_cachePath);
}

void KTRecordViewController::tearDownScreen()
{
    m_bRecord = false;
    if (m_recorder->isRecording())
        m_recorder->stop();
    m_timer.stop();
    if (m_audioPlayer)
        m_audioPlayer->stop();
}

void KTRecordViewController::show()
{
    // With no window to present on, the controller deletes itself, so the caller must not use it
    // after show().
    KTBaseViewController *presenter = KTCurrentWindow::contentViewController();
    if (!presenter) {
        deleteLater();
        return;
    }
    presenter->presentViewController(this, KTPresentationAnimator::sheet());
}

QString KTRecordViewController::recordingsFolder()
{
    return KTRecordingFiles::folder();
}

void KTRecordViewController::discardRecording(const QString &path)
{
    KTRecordingFiles::sharedInstance().discard(path);
}

QString KTRecordViewController::cachePath()
{
    if (m_cachePath.isEmpty()) {
        // The name is chosen once per controller, so a new take overwrites the previous one; the
        // cast to qint32 can make the number negative, as in record-1234.wav.
        const qint32 number = qint32(QRandomGenerator::global()->generate());
        m_cachePath = QStringLiteral("%1/record%2.wav").arg(recordingsFolder()).arg(number);
    }
    return m_cachePath;
}

QString KTRecordViewController::convertTimeToString(qint64 seconds)
{
    // Wraps at a day: 3725 gives 01:02:05 and 86400 gives 00:00:00.
    return QTime(0, 0).addSecs(int(seconds % 86400)).toString(QStringLiteral("HH:mm:ss"));
}

void KTRecordViewController::layoutViews()
{
    KTBaseViewController::layoutViews();
    QWidget *content = contentView();
    content->setAutoFillBackground(false);
    content->setAttribute(Qt::WA_TranslucentBackground);
    // The content view is made see-through so the backdrop's dim colour, not an opaque fill,
    // covers the presenter.
    content->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *backdrop = new KTRecordBackdrop(content);
    KTPlacement::place(backdrop, KTPlacement::fill());

    m_containerView = new KTRecordBar(backdrop);
    // The frames below are inside this 330x72 bar; 36 is its vertical middle, so a 24-pixel
    // control at y 24 is centred.
    KTPlacement::place(m_containerView, KTPlacement::centred({330, 72}));

    auto makeButton = [this](const QString &image, const QRect &frame) {
        auto *button = new KTButton(m_containerView);
        button->setImage(KTImage::named(image));
        button->setGeometry(frame);
        return button;
    };
    m_btnRecord = makeButton(QStringLiteral("Work_AudioRecord"), {27, 15, 42, 42});
    m_btnSave = makeButton(QStringLiteral("Work_AudioSave"), {27 + 42 + 30, 36 - 12, 24, 24});
    auto *divider = new QWidget(m_containerView);
    divider->setAutoFillBackground(true);
    divider->setStyleSheet(QStringLiteral("background: rgb(50, 55, 69);"));
    divider->setGeometry(150, 36 - 18, 1, 36);
    m_btnPlay = makeButton(QStringLiteral("Work_AudioEnd"), {150 + 1 + 23, 36 - 12, 24, 24});
    m_btnClose = makeButton(QStringLiteral("Work_AudioClose"), {330 - 10 - 10, 10, 10, 10});
    m_txtInfo = new QLabel(QStringLiteral("00:00:00"), m_containerView);
    m_txtInfo->setFont(KTViewStyle::systemFont(16));
    KTViewStyle::setTextColor(m_txtInfo, Qt::white);
    m_txtInfo->setGeometry(174 + 24 + 12, 36 - 12, 110, 24);
    m_txtError = new QLabel(m_containerView);
    m_txtError->setFont(KTViewStyle::systemFont(11));
    KTViewStyle::setTextColor(m_txtError, QColor(255, 164, 164));
    m_txtError->setGeometry(12, 72 - 16, 330 - 24, 14);
    m_txtError->setAlignment(Qt::AlignCenter);
    // Save and play appear only once stopRecording has finished a take.
    m_txtError->hide();
    m_btnSave->hide();
    m_btnPlay->hide();

    connect(m_btnRecord, &QPushButton::clicked, this, &KTRecordViewController::recordAudio);
    connect(m_btnPlay, &QPushButton::clicked, this, &KTRecordViewController::playAudio);
    connect(m_btnSave, &QPushButton::clicked, this, &KTRecordViewController::saveAudio);
    connect(m_btnClose, &QPushButton::clicked, this, &KTRecordViewController::closeAudioView);
}

void KTRecordViewController::recordAudio()
{
    view();
    // Ignored during playback; while recording, the same button stops the recording.
    if (m_bPlay)
        return;
    if (m_bRecord) {
        stopRecording();
        return;
    }
    m_txtError->hide();
    m_btnSave->hide();
    m_btnPlay->hide();
    // A new take replaces the old one at the same path, so the old take can no longer be played or
    // saved.
    m_hasRecording = false;
    if (!m_recorder->start(cachePath())) {
        recordingDidFail();
        return;
    }
    m_bRecord = true;
    m_btnRecord->setImage(KTImage::named(QStringLiteral("Work_AudioRecordPlay")));
    m_second = 0;
    // startTimer shows 00:00:00 at once and counts up from there.
    startTimer();
}

void KTRecordViewController::stopRecording()
{
    m_bRecord = false;
    m_btnRecord->setImage(KTImage::named(QStringLiteral("Work_AudioRecord")));
    // stop() reports whether a usable file was written; if it was not, the failure path resets the
    // bar.
    const bool recorded = m_recorder->stop();
    m_total = m_second;
    stopTimer();
    if (!recorded) {
        recordingDidFail();
        return;
    }
    m_hasRecording = true;
    m_btnSave->show();
    m_btnPlay->show();
}

void KTRecordViewController::recordingDidFail()
{
    m_bRecord = false;
    m_hasRecording = false;
    stopTimer();
    // m_btnRecord is null until layoutViews has run; without it the file is still removed and the
    // signal still sent.
    if (m_btnRecord) {
        m_btnRecord->setImage(KTImage::named(QStringLiteral("Work_AudioRecord")));
        m_btnSave->hide();
        m_btnPlay->hide();
        m_txtInfo->setText(convertTimeToString(0));
        m_txtError->setText(KTLocalizedString(QStringLiteral("RECORD_FAILED")));
        m_txtError->show();
    }
    // What was written is no recording.
    QFile::remove(cachePath());
    emit recordingFailed();
}

void KTRecordViewController::playAudio()
{
    if (!m_hasRecording && !m_bPlay)
        return;
    if (!m_bPlay) {
        m_bPlay = true;
        m_btnPlay->setImage(KTImage::named(QStringLiteral("Work_AudioStart")));
        // The other controls are disabled during playback so no new take, save or close can change
        // the file being played.
        for (KTButton *button : {m_btnRecord, m_btnSave, m_btnClose})
            button->setEnabled(false);
        m_second = 0;
        startTimer();
        // A new player for each playback starts the file from its beginning; the previous player
        // is deleted first.
        delete m_audioPlayer;
        delete m_audioOutput;
        m_audioOutput = new QAudioOutput(this);
        m_audioPlayer = new QMediaPlayer(this);
        m_audioPlayer->setAudioOutput(m_audioOutput);
        connect(m_audioPlayer, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            // The end of the file, an unreadable file or a player error all go back through
            // playAudio, which takes the stop branch because m_bPlay is still true.
            if ((status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia) && m_bPlay)
                playAudio();
        });
        connect(m_audioPlayer, &QMediaPlayer::errorOccurred, this, [this] {
            if (m_bPlay)
                playAudio();
        });
        m_audioPlayer->setSource(QUrl::fromLocalFile(cachePath()));
        m_audioPlayer->play();
        return;
    }
    m_bPlay = false;
    m_btnPlay->setImage(KTImage::named(QStringLiteral("Work_AudioEnd")));
    for (KTButton *button : {m_btnRecord, m_btnSave, m_btnClose})
        button->setEnabled(true);
    stopTimer();
    // The label goes back to the take's length, not the playback position.
    m_txtInfo->setText(convertTimeToString(m_total));
    if (m_audioPlayer)
        m_audioPlayer->pause();
}

void KTRecordViewController::saveAudio()
{
    // Saving needs a finished take and no other mode under way; m_dismissing blocks a second save
    // or close.
    if (m_bPlay || m_bRecord || !m_hasRecording || m_dismissing)
        return;
    const QString path = cachePath();
    // Held in a local so the delegate is reached after dismiss without going through this
    // controller's members.
    KTWeakDelegate<KTQRecordViewControllerDelegate> delegate = m_delegate;
    dismiss();
    // From here the delegate keeps or removes the file.
    if (auto *target = delegate.get()) {
        // Set so the destructor leaves the file to the delegate.
        m_handedOver = true;
        target->saveReord(path);
    }
}

void KTRecordViewController::closeAudioView()
{
    if (m_bPlay || m_dismissing)
        return;
    // Closing ends a recording under way; what was recorded is kept as a complete file.
    if (m_bRecord) {
        m_bRecord = false;
        m_recorder->stop();
        stopTimer();
    }
    KTWeakDelegate<KTQRecordViewControllerDelegate> delegate = m_delegate;
    dismiss();
    if (auto *target = delegate.get())
        target->closeRecord();
}

void KTRecordViewController::dismiss()
{
    m_dismissing = true;
    // Without a presenter, as when show() never presented it, the controller deletes itself later.
    if (KTBaseViewController *presenter = presentingViewController())
        presenter->dismissViewController(this);
    else
        deleteLater();
}

void KTRecordViewController::startTimer()
{
    // A running timer is not restarted, so its tick timing and the counter stay as they are.
    if (m_timer.isActive())
        return;
    m_timer.start();
    updateInfo();
}

void KTRecordViewController::stopTimer()
{
    m_timer.stop();
}

void KTRecordViewController::updateInfo()
{
    m_txtInfo->setText(convertTimeToString(m_second));
    // Shows the current count and then advances it: the first call shows 00:00:00, and a tick one
    // second later shows 00:00:01.
    ++m_second;
}
