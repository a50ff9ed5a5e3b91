// The media of a comprehensive answer: picking files, recording, removing one medium and
// reopening a saved answer. Every change is mirrored into the number button, announced with
// "knotification_refreshstatus" and placed by the next layout pass.
#include "KTWorkQuestionView.h"

#include "homework/KTWorkSerialButton.h"
#include "platform/KTCaptureAccess.h"
#include "platform/KTNotificationCenter.h"
#include "question/KTQAnswerContainerView.h"
#include "question/KTQAnswerTextFileld.h"
#include "question/KTQAttachedView.h"
#include "question/KTQAudioPlayerView.h"
#include "question/KTQImageView.h"
#include "question/KTQuestionNotifications.h"
#include "question/KTRecordViewController.h"
#include "question/KTRecordingFiles.h"
#include "question/KTTipsView.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "shell/KTCaptureSettings.h"
#include "shell/KTImage.h"
#include "shell/KTOpenPanel.h"
#include "shell/KTToast.h"

#include <QFileInfo>
#include <QMessageBox>

namespace {
constexpr int kMaxMedia = 9;

QPushButton *deleteButtonOf(QWidget *medium)
{
    if (auto *clickable = qobject_cast<KTQClickableView *>(medium))
        return clickable->btnDelete();
    if (auto *player = qobject_cast<KTQAudioPlayerView *>(medium))
        return player->btnDelete();
    return nullptr;
}

void recordingNotKept(const QString &path)
{
    KTRecordViewController::discardRecording(path);
    KTToast::show(KTLocalizedString(QStringLiteral("RECORDING_NOT_KEPT")));
}

// Takes the recorder's answer for the question it was opened for. The page that opened the
// recorder may have been rebuilt while it was open (a saved answer brings a new page), so the
// recording goes to the page that shows the question when it is saved.
class KTRecordingTarget : public QObject, public KTQRecordViewControllerDelegate {
public:
    KTRecordingTarget(KTWorkSerialButton *button, QObject *parent) : QObject(parent), m_button(button) {}

    void saveReord(const QString &path) override
    {
        if (KTWorkQuestionView *page = KTWorkQuestionView::currentPageFor(m_button))
            page->saveReord(path);
        else
            recordingNotKept(path);
    }
    void closeRecord() override {}

private:
    QPointer<KTWorkSerialButton> m_button;
};
} // namespace

void KTWorkQuestionView::saveOpitionId(const QString &opitionId, int type)
{
    if (type != 0) {
        if (!m_arrOpitionIds.contains(opitionId))
            m_arrOpitionIds << opitionId;
    } else {
        m_arrOpitionIds.removeAll(opitionId);
    }
    if (m_btnSelected)
        m_btnSelected->setArrOpitionsId(m_arrOpitionIds);
    if (auto *delegate = m_delegate.get())
        delegate->updateBtnSubmitStatus(m_arrOpitionIds);
}

void KTWorkQuestionView::giveDeleteButton(QWidget *medium)
{
    if (!medium || deleteButtonOf(medium))
        return;
    auto *remove = new KTButton(m_viewComprehensiveAnswer);
    remove->setImage(KTImage::named(QStringLiteral("HomeWork_Delete")));
    remove->setProperty("medium", QVariant::fromValue<QObject *>(medium));
    remove->resize(12, 12);
    remove->show();
    QPointer<QWidget> target(medium);
    connect(remove, &QPushButton::clicked, this, [this, target] {
        if (target)
            deleteMedium(target);
    });
    m_arrBtnDelete << remove;
    if (auto *clickable = qobject_cast<KTQClickableView *>(medium))
        clickable->setBtnDelete(remove);
    else if (auto *player = qobject_cast<KTQAudioPlayerView *>(medium))
        player->setBtnDelete(remove);
}

void KTWorkQuestionView::mediaChanged()
{
    KTNotificationCenter::defaultCenter().post(knotification_refreshstatus);
    setNeedsLayout();
}

void KTWorkQuestionView::selectImage()
{
    if (!m_viewComprehensiveAnswer || !m_btnSelected)
        return;
    KTOpenPanel::Options options;
    options.nameFilter =
        QStringLiteral("(*.jpeg *.jpg *.png *.ppt *.pptx *.doc *.docx *.xls *.xlsx *.pdf *.mp3 *.mp4 "
                       "*.JPEG *.JPG *.PNG *.PPT *.PPTX *.DOC *.DOCX *.XLS *.XLSX *.PDF *.MP3 *.MP4)");
    KTWorkSerialButton *button = m_btnSelected;
    KTOpenPanel::open(this, options, button, [button](const QList<QUrl> &files) {
        KTWorkQuestionView *page = currentPageFor(button);
        if (page && page->acceptsMedia())
            page->addPickedFiles(files);
        else
            KTToast::show(KTLocalizedString(QStringLiteral("FILES_NOT_ADDED")));
    });
}

void KTWorkQuestionView::addPickedFiles(const QList<QUrl> &files)
{
    if (!acceptsMedia())
        return;
    if (mediaCount() + files.size() > kMaxMedia)
        displayTipsWindow();
    // Duplicates are what the answer held before this pick.
    const QList<KTQImageView *> shownPictures = m_arrComprehensiveImage;
    const QList<KTQAudioPlayerView *> shownClips = m_arrAudioPlayerView;
    const QList<KTQAttachedView *> shownChips = m_arrComprehensiveAttachedView;
    for (const QUrl &file : files) {
        const QString suffix = QFileInfo(file.path()).suffix().toLower();
        if (suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpg") || suffix == QLatin1String("png")) {
            // Told by the file's digest, so a skipped or dropped picture is never decoded.
            const QByteArray digest = KTQImageView::fileDigest(file);
            const bool duplicate = !digest.isEmpty()
                && std::any_of(shownPictures.cbegin(), shownPictures.cend(),
                               [&](const KTQImageView *shown) { return shown->data() == digest; });
            if (duplicate || mediaCount() >= kMaxMedia)
                continue;
            giveDeleteButton(addAnswerPicture(file));
        } else if (suffix == QLatin1String("mp3")) {
            const bool duplicate = std::any_of(shownClips.cbegin(), shownClips.cend(),
                                               [&](const KTQAudioPlayerView *shown) { return shown->url() == file; });
            if (duplicate || mediaCount() >= kMaxMedia)
                continue;
            giveDeleteButton(addAnswerClip(file));
        } else {
            const QString url = QStringLiteral("file://") + file.toLocalFile();
            // The same file again is skipped; another file of the same name is a file of its own.
            const bool duplicate = std::any_of(shownChips.cbegin(), shownChips.cend(),
                                               [&](const KTQAttachedView *shown) { return shown->url() == url; });
            if (duplicate || mediaCount() >= kMaxMedia)
                continue;
            giveDeleteButton(addAnswerChip(file.fileName(), url));
        }
    }
    mediaChanged();
}

void KTWorkQuestionView::displayRecordAudioView()
{
    for (KTQAudioPlayerView *player : std::as_const(m_arrAudioPlayerView)) {
        if (player->bPlay())
            player->stopAudio();
    }
    // One recorder per press, however often the button is pressed while the device is looked at.
    if (m_checkingMicrophone)
        return;
    m_checkingMicrophone = true;
    KTCaptureAccess::requestStatus(KTCaptureAccess::Device::Microphone, this, [this](KTCaptureAccess::Status status) {
        m_checkingMicrophone = false;
        if (status == KTCaptureAccess::Status::Denied) {
            showMicrophoneAlert();
            return;
        }
        // Without any microphone the recorder still opens, and says so when recording fails.
        auto *recorder = KTBaseViewController::create<KTRecordViewController>();
        recorder->setDelegate(new KTRecordingTarget(m_btnSelected, recorder));
        recorder->show();
    });
}

void KTWorkQuestionView::showMicrophoneAlert()
{
    KTCaptureSettings::ask(window(), QStringLiteral("AUDIO_AUTHORIZE_INFO"), KTCaptureAccess::Pane::Microphone);
}

void KTWorkQuestionView::saveReord(const QString &path)
{
    if (!acceptsMedia()) {
        recordingNotKept(path);
        return;
    }
    if (mediaCount() >= kMaxMedia) {
        displayTipsWindow();
        KTRecordViewController::discardRecording(path);
        return;
    }
    addAnswerClip(QUrl::fromLocalFile(path));
    for (KTQAudioPlayerView *each : std::as_const(m_arrAudioPlayerView))
        giveDeleteButton(each);
    // The recording lives as long as the answer state that holds it (and any answer on its way
    // that names it); once those are gone it has been saved with its uploaded copy, or abandoned.
    KTRecordingFiles::sharedInstance().holdFor(path, m_btnSelected.data());
    mediaChanged();
}

void KTWorkQuestionView::deleteMedium(QWidget *medium)
{
    if (!medium || !m_btnSelected)
        return;
    KTWorkSerialButton *button = m_btnSelected;
    if (auto *picture = qobject_cast<KTQImageView *>(medium); picture && m_arrComprehensiveImage.contains(picture)) {
        m_arrComprehensiveImage.removeOne(picture);
        button->imageArr().removeAll(picture->url());
    } else if (auto *player = qobject_cast<KTQAudioPlayerView *>(medium);
               player && m_arrAudioPlayerView.contains(player)) {
        m_arrAudioPlayerView.removeOne(player);
        button->audioArr().removeAll(player->url());
        // A recording goes once nothing names it any more (an answer on its way may still).
        if (player->url().isLocalFile())
            KTRecordingFiles::sharedInstance().letGoFor(player->url().toLocalFile(), button);
    } else if (auto *chip = qobject_cast<KTQAttachedView *>(medium);
               chip && m_arrComprehensiveAttachedView.contains(chip)) {
        const qsizetype index = m_arrComprehensiveAttachedView.indexOf(chip);
        m_arrComprehensiveAttachedView.removeOne(chip);
        QList<KTUploadAttachment> &files = button->attachedArr();
        // The button keeps its chips in the page's order.
        if (index < files.size() && files.at(index).url == chip->url() && files.at(index).name == chip->name())
            files.removeAt(index);
        else
            files.removeIf([&](const KTUploadAttachment &file) { return file.url == chip->url() && file.name == chip->name(); });
    } else {
        return;
    }
    if (QPushButton *remove = deleteButtonOf(medium)) {
        m_arrBtnDelete.removeAll(remove);
        remove->deleteLater();
        remove->hide();
    }
    medium->hide();
    medium->deleteLater();
    mediaChanged();
}

void KTWorkQuestionView::editComprehensiveAnswer()
{
    if (!m_viewComprehensiveAnswer || !m_btnSelected)
        return;
    m_btnSelectImage->setEnabled(true);
    m_btnSelectAudio->setEnabled(true);
    m_btnEdit->hide();
    m_viewComprehensiveAnswerContainer->txtAnswer()->setEditable(true);
    m_btnSelected->setBEdit(true);
    for (KTQImageView *picture : std::as_const(m_arrComprehensiveImage))
        giveDeleteButton(picture);
    for (KTQAttachedView *chip : std::as_const(m_arrComprehensiveAttachedView))
        giveDeleteButton(chip);
    for (KTQAudioPlayerView *player : std::as_const(m_arrAudioPlayerView))
        giveDeleteButton(player);
    if (auto *delegate = m_delegate.get())
        delegate->updateComprehensiveEditStatus();
    mediaChanged();
}

void KTWorkQuestionView::displayTipsWindow()
{
    KTTipsView::showTip(KTLocalizedString(QStringLiteral("TIPS")), KTLocalizedString(QStringLiteral("NOT_MORE_THAN_NINE")));
}
