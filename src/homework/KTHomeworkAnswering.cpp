// The answering side of the homework screen: showing a question, Previous and Next, the
// Submit rules, saving, the right-answer badge and the sheets.
#include "KTAttachmentDisplay.h"
#include "KTHomeworkAnswer.h"
#include "KTHomeworkViewController.h"
#include "KTWorkDoneViewController.h"
#include "KTWorkIndicatorViewController.h"
#include "KTWorkRankViewController.h"
#include "KTWorkSerialButton.h"
#include "platform/KTNotificationCenter.h"
#include "question/KTRecordingFiles.h"
#include "question/KTWorkQuestionView.h"
#include "platform/KTPlacement.h"
#include "platform/KTReachability.h"
#include "shell/KTBundle.h"
#include "shell/KTToast.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTLabel.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTViewStyle.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QTcpSocket>

namespace {

int mediaCount(const KTWorkSerialButton *button)
{
    return int(button->imageArr().size() + button->audioArr().size() + button->attachedArr().size());
}

bool isComplete(const KTWorkSerialButton *button)
{
    const qint64 kind = button->quesionModel() ? button->quesionModel()->type() : -1;
    return KTHomeworkAnswer::isComplete(kind, button->arrOpitionsId(), button->opitionText(), mediaCount(button));
}

qint64 kindOf(const KTWorkSerialButton *button)
{
    return button && button->quesionModel() ? button->quesionModel()->type() : -1;
}

} // namespace

KTWorkQuestionView *KTHomeworkViewController::questionView() const
{
    return m_questionContainerView ? m_questionContainerView->findChild<KTWorkQuestionView *>(QString(), Qt::FindDirectChildrenOnly)
                                   : nullptr;
}

QList<QWidget *> KTHomeworkViewController::judgeBadges() const
{
    QList<QWidget *> badges;
    if (m_questionContainerView && m_questionContainerView->parentWidget())
        for (QWidget *w : m_questionContainerView->parentWidget()->findChildren<QWidget *>(QStringLiteral("judgeBadge")))
            badges.append(w);
    return badges;
}

KTWorkSerialButton *KTHomeworkViewController::buttonOfSerial(qint64 serial) const
{
    return serial >= 1 && serial <= m_arrSerailList.size() ? m_arrSerailList.at(serial - 1) : nullptr;
}

void KTHomeworkViewController::loadSerialQuestionView(KTWorkSerialButton *button)
{
    if (!button || !m_questionContainerView)
        return;
    m_btnSelectedSerial = button;
    showAnswerOnItsWay(button);
    button->setBSelected(true);
    button->update();
    KTNotificationCenter::defaultCenter().post(kNotification_workserialselected, {},
                                               {{QStringLiteral("selected"), button->serialNum()}});
    refreshBtnStatus();
    for (KTWorkQuestionView *old : m_questionContainerView->findChildren<KTWorkQuestionView *>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
        old->setParent(nullptr);
    }
    if (!KTReachability::sharedInstance().isReachable()) {
        KTToast::show(KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")));
        return;
    }
    auto *page = new KTWorkQuestionView(button, m_questionContainerView->width());
    page->setDelegate(this);
    page->setParent(m_questionContainerView);
    KTPlacement::place(page, KTPlacement::fill());
    page->setEnabled(!isSendingShownQuestion());
    page->show();
    page->lower();
    KTPlacement::apply(m_questionContainerView);
}

void KTHomeworkViewController::loadPrevQuestionView()
{
    if (m_btnSelectedSerial)
        loadSerialQuestionView(buttonOfSerial(m_btnSelectedSerial->serialNum() - 1));
}

void KTHomeworkViewController::loadNextQuestionView()
{
    if (m_btnSelectedSerial)
        loadSerialQuestionView(buttonOfSerial(m_btnSelectedSerial->serialNum() + 1));
}

bool KTHomeworkViewController::isSendingShownQuestion() const
{
    return m_queue && m_btnSelectedSerial
        && m_queue->state(m_btnSelectedSerial->serialNum()) == KTAnswerQueue::State::Sending;
}

bool KTHomeworkViewController::isSavingShownQuestion() const
{
    return m_queue && m_btnSelectedSerial
        && m_queue->state(m_btnSelectedSerial->serialNum()) != KTAnswerQueue::State::None;
}

void KTHomeworkViewController::showAnswerOnItsWay(KTWorkSerialButton *button)
{
    const std::optional<KTComposedAnswer> answer = m_queue ? m_queue->answerOf(button->serialNum()) : std::nullopt;
    if (!answer) {
        // Showing a question ends the editing of its saved answer.
        button->setBEdit(false);
        return;
    }
    // Also on a screen opened again while it is on its way: the page shows it as it goes.
    button->setArrOpitionsId(answer->optionIds);
    button->setOpitionText(answer->text);
    button->setImageArr(answer->images);
    button->setAudioArr(answer->audios);
    button->setAttachedArr(answer->attachments);
    for (const QUrl &audio : answer->audios)
        if (audio.isLocalFile())
            KTRecordingFiles::sharedInstance().holdFor(audio.toLocalFile(), button);
    // One that goes over a saved comprehensive answer is the edit of it.
    button->setBEdit(kindOf(button) == KTHomeworkAnswer::Comprehensive && button->bSubmited());
}

void KTHomeworkViewController::setSubmitEnabled(bool enabled)
{
    // The question being saved, or waiting its turn, cannot be sent again before its reply.
    m_btnSubmit->setEnabled(enabled && !isSavingShownQuestion());
}

void KTHomeworkViewController::refreshBtnStatus()
{
    KTWorkSerialButton *button = m_btnSelectedSerial;
    if (!button)
        return;
    // The page of the answer on its way takes no change until the reply: the page shown
    // afterwards is the saved answer, and a change made meanwhile would be lost unsaid.
    if (KTWorkQuestionView *page = questionView())
        page->setEnabled(!isSendingShownQuestion());
    if (button->bSubmited() && !button->bEdit()) {
        m_btnSubmit->hide();
        m_btnPrev->show();
        m_btnNext->show();
        m_btnPrev->setEnabled(button->serialNum() > 1);
        m_btnNext->setEnabled(button->serialNum() < m_arrSerailList.size());
    } else {
        m_btnPrev->hide();
        m_btnNext->hide();
        m_btnSubmit->show();
        // Submit follows the shown question's answer, whatever the previous one left.
        setSubmitEnabled(isComplete(button) || button->bEdit());
    }
    m_btnSubmit->raise();
    m_btnPrev->raise();
    m_btnNext->raise();
}

void KTHomeworkViewController::updateBtnSubmitStatus(const QStringList &optionIds)
{
    if (KTHomeworkAnswer::isChoice(kindOf(m_btnSelectedSerial)))
        setSubmitEnabled(!optionIds.isEmpty());
    composedAnswerChanged();
}

void KTHomeworkViewController::updateComprehensiveEditStatus()
{
    m_btnPrev->hide();
    m_btnNext->hide();
    m_btnSubmit->show();
    m_btnSubmit->raise();
    setSubmitEnabled(true);
    composedAnswerChanged();
}

void KTHomeworkViewController::refreshSubmitBtnStatus()
{
    KTWorkSerialButton *button = m_btnSelectedSerial;
    if (!button)
        return;
    const QString text = button->opitionText();
    if (kindOf(button) == KTHomeworkAnswer::FillIn) {
        setSubmitEnabled(!text.isEmpty());
        if (text.size() >= 500 && !button->bSubmited())
            KTToast::show(KTLocalizedString(QStringLiteral("NO_MORE_THAN_500")));
        composedAnswerChanged();
        return;
    }
    setSubmitEnabled(KTHomeworkAnswer::comprehensiveComplete(text, mediaCount(button)));
    if (text.size() >= 1000 && button->bEdit())
        KTToast::show(KTLocalizedString(QStringLiteral("NO_MORE_THAN_1000")));
    composedAnswerChanged();
}

void KTHomeworkViewController::refreshComprehensvieSubmitStaus()
{
    if (KTWorkSerialButton *button = m_btnSelectedSerial)
        setSubmitEnabled(KTHomeworkAnswer::comprehensiveComplete(button->opitionText(), mediaCount(button)));
    composedAnswerChanged();
}

void KTHomeworkViewController::composedAnswerChanged()
{
    KTWorkSerialButton *button = m_btnSelectedSerial;
    if (!button || !m_queue || m_queue->state(button->serialNum()) != KTAnswerQueue::State::Waiting)
        return;
    // The answer waiting goes as the page last stood complete: a state passed through on the
    // way to another answer (a click that clears one option before choosing another, text
    // being rewritten) takes back nothing the student submitted.
    if (isComplete(button))
        m_queue->replace(composedAnswer(button), button->serialNum());
}

KTComposedAnswer KTHomeworkViewController::composedAnswer(const KTWorkSerialButton *button) const
{
    KTComposedAnswer answer;
    answer.homework = button->homeworkModel() ? button->homeworkModel() : m_model;
    answer.question = button->quesionModel();
    answer.savedAnswer = button->bSubmited() ? button->userAnswerModel() : nullptr;
    answer.optionIds = button->arrOpitionsId();
    answer.text = button->opitionText();
    answer.images = button->imageArr();
    answer.audios = button->audioArr();
    answer.attachments = button->attachedArr();
    return answer;
}

void KTHomeworkViewController::submitAnswer()
{
    KTWorkSerialButton *button = m_btnSelectedSerial;
    // Once the student has left, a press on the screen sliding away sends nothing.
    if (!button || !m_queue)
        return;
    if (!KTReachability::sharedInstance().isReachable()) {
        KTToast::show(KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")));
        return;
    }
    const qint64 kind = kindOf(button);
    if (!KTHomeworkAnswer::isChoice(kind) && kind != KTHomeworkAnswer::FillIn && kind != KTHomeworkAnswer::Comprehensive)
        return;
    // Sent at once, or next once the answers before it (or the status sent on opening) have gone.
    if (!m_queue->submit(composedAnswer(button), button->serialNum()))
        KTToast::show(KTLocalizedString(QStringLiteral("HOMEWORK_SAVE_FAILED")).arg(button->serialNum()));
    refreshBtnStatus();
}

void KTHomeworkViewController::leaveQueue(bool left)
{
    QPointer<KTAnswerQueue> queue = std::exchange(m_queue, nullptr);
    if (!queue)
        return;
    // From here on nothing the queue tells reaches this screen or its views.
    queue->disconnect(this);
    queue->flow()->disconnect(this);
    if (left)
        cancelWorkIndicatorWindow(); // the upload no longer closes it
    queue->detach(this, left);
}

void KTHomeworkViewController::connectQueue()
{
    KTHomeworkSaveFlow *flow = m_queue->flow();
    connect(flow, &KTHomeworkSaveFlow::uploadStarted, this, &KTHomeworkViewController::displayWorkIndicatorWindow);
    connect(flow, &KTHomeworkSaveFlow::uploadEnded, this, &KTHomeworkViewController::cancelWorkIndicatorWindow);
    connect(flow, &KTHomeworkSaveFlow::answerSaved, this, [this](qint64 serial, qint64 correctStatus) {
        const qint64 kind = kindOf(buttonOfSerial(serial));
        if (correctStatus == 1 && (KTHomeworkAnswer::isChoice(kind) || kind == KTHomeworkAnswer::FillIn))
            addJudgeAnimation(1);
    });
    connect(flow, &KTHomeworkSaveFlow::homeworkRefreshed, this, &KTHomeworkViewController::homeworkRefreshed);
    connect(flow, &KTHomeworkSaveFlow::workStatusChanged, this, [this](qint64 status) {
        m_txtFinishStatus->setText(KTHomeworkStatusText(status));
        if (status == 1)
            displayWorkDoneWindow();
    });
    connect(flow, &KTHomeworkSaveFlow::ended, this, [this](qint64 serial, const KTHomeworkSaveFlow::Outcome &outcome) {
        if (outcome.kept)
            KTToast::show(KTLocalizedString(QStringLiteral("HOMEWORK_ANSWER_KEPT")));
        // Signed out: this screen is going with its window, and the queue names every answer
        // not saved in one message once it is gone. A quit watching the answers names them in
        // its own question.
        if (outcome.failed && m_queue && m_queue->sessionLasts() && !(m_queue->quitWatching() && !outcome.saved()))
            saveFailed(serial, outcome.step, outcome.error);
    });
    connect(m_queue, &KTAnswerQueue::refused, this, [](const QList<qint64> &serials) {
        KTToast::show(KTLocalizedString(QStringLiteral("HOMEWORK_SAVE_FAILED")).arg(KTAnswerQueue::questionNumbers(serials)));
    });
    connect(m_queue, &KTAnswerQueue::stateChanged, this, [this](qint64) { refreshBtnStatus(); });
}

void KTHomeworkViewController::homeworkRefreshed(qint64 serial, const std::shared_ptr<KTHomeworkModel> &homework)
{
    m_model = homework;
    // Every button reads the same homework; none loses a state it had (see initializedSetting).
    // An answer still on its way may now go over one the homework shows as saved.
    for (KTWorkSerialButton *button : std::as_const(m_arrSerailList)) {
        button->setHomeworkModel(homework);
        button->initializedSetting();
        if (m_queue && m_queue->state(button->serialNum()) != KTAnswerQueue::State::None)
            showAnswerOnItsWay(button);
        button->update();
    }
    m_txtQFinishCount->setText(QString::number(KTHomeworkAnswer::answeredCount(*homework)));
    m_txtFinishStatus->setText(KTHomeworkStatusText(homework->finishStatus()));
    // The saved question's page shows its saved answer; a page the student moved to stays.
    KTWorkSerialButton *saved = buttonOfSerial(serial);
    if (saved && saved == m_btnSelectedSerial)
        loadSerialQuestionView(saved);
}

void KTHomeworkViewController::saveFailed(qint64 serial, KTHomeworkSaveFlow::Step step, const KTError &error)
{
    switch (step) {
    case KTHomeworkSaveFlow::Step::Upload:
    case KTHomeworkSaveFlow::Step::Save:
        // It may be an answer that waited behind the one shown: the message names its question.
        KTToast::show(KTLocalizedString(error.code == KTError::NotConnectedToInternet
                                            ? QStringLiteral("HOMEWORK_SAVE_FAILED_OFFLINE")
                                            : QStringLiteral("HOMEWORK_SAVE_FAILED"))
                          .arg(serial));
        return;
    case KTHomeworkSaveFlow::Step::Refresh:
        KTToast::show(KTLocalizedString(QStringLiteral("HOMEWORK_REFRESH_FAILED")));
        return;
    case KTHomeworkSaveFlow::Step::Status:
        KTToast::show(KTLocalizedString(QStringLiteral("HOMEWORK_STATUS_FAILED")));
        return;
    }
}

void KTHomeworkViewController::addJudgeAnimation(int kind)
{
    if (kind != 1 || !m_questionContainerView)
        return;
    QWidget *parent = m_questionContainerView->parentWidget();
    auto *badge = new QWidget(parent);
    badge->setObjectName(QStringLiteral("judgeBadge"));
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *image = new KTFitImageView(QStringLiteral("Work_ShowRight"), badge);
    image->setGeometry(0, 0, 32, 32);
    auto *text = new KTLabel(KTLocalizedString(QStringLiteral("ANSWER_RIGHT")), KTViewStyle::systemFont(20),
                             QColor(0x31, 0xCC, 0xAC), badge);
    const QSize textSize = text->sizeHint();
    text->setGeometry(32 + 5, (32 - textSize.height()) / 2, textSize.width(), textSize.height());
    const QRect area = m_questionContainerView->geometry();
    const int width = 32 + 5 + textSize.width();
    const QPoint start(area.center().x() - width / 2, area.top() - 16);
    badge->setGeometry(QRect(start, QSize(width, 32)));
    badge->show();
    badge->raise();
    // Each badge rises on its own and goes when its own rise ends.
    auto *rise = new QPropertyAnimation(badge, "pos", badge);
    rise->setStartValue(start);
    rise->setEndValue(start - QPoint(0, kBadgeRise));
    rise->setDuration(kBadgeDurationMs);
    connect(rise, &QAbstractAnimation::finished, badge, &QObject::deleteLater);
    rise->start();
}

void KTHomeworkViewController::displayWorkDoneWindow()
{
    m_txtFinishStatus->setText(KTLocalizedString(QStringLiteral("NOTCHECKED")));
    KTBaseViewController::create<KTWorkDoneViewController>()->show();
}

void KTHomeworkViewController::displayWorkRankWindow()
{
    KTBaseViewController::create<KTWorkRankViewController>(m_model)->show();
}

void KTHomeworkViewController::displayWorkIndicatorWindow()
{
    m_workIndicatorVC = KTBaseViewController::create<KTWorkIndicatorViewController>();
    m_workIndicatorVC->show();
}

void KTHomeworkViewController::cancelWorkIndicatorWindow()
{
    if (m_workIndicatorVC)
        m_workIndicatorVC->depriveShow();
}

void KTHomeworkViewController::displayQDisplayView(const KTNotification &notification)
{
    KTAttachmentDisplay::display(notification.userInfo, navigationController());
}
