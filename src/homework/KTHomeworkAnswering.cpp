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
    button->setBEdit(false);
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
    return m_saveFlow && m_saveFlow->isBusy() && m_btnSelectedSerial && m_savingSerial == m_btnSelectedSerial->serialNum();
}

bool KTHomeworkViewController::isSavingShownQuestion() const
{
    if (!m_btnSelectedSerial)
        return false;
    return isSendingShownQuestion() || m_waitingSerials.contains(m_btnSelectedSerial->serialNum());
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
}

void KTHomeworkViewController::updateComprehensiveEditStatus()
{
    m_btnPrev->hide();
    m_btnNext->hide();
    m_btnSubmit->show();
    m_btnSubmit->raise();
    setSubmitEnabled(true);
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
        return;
    }
    setSubmitEnabled(KTHomeworkAnswer::comprehensiveComplete(text, mediaCount(button)));
    if (text.size() >= 1000 && button->bEdit())
        KTToast::show(KTLocalizedString(QStringLiteral("NO_MORE_THAN_1000")));
}

void KTHomeworkViewController::refreshComprehensvieSubmitStaus()
{
    if (KTWorkSerialButton *button = m_btnSelectedSerial)
        setSubmitEnabled(KTHomeworkAnswer::comprehensiveComplete(button->opitionText(), mediaCount(button)));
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
    if (!button || !m_saveFlow)
        return;
    if (!KTReachability::sharedInstance().isReachable()) {
        KTToast::show(KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")));
        return;
    }
    const qint64 kind = kindOf(button);
    if (!KTHomeworkAnswer::isChoice(kind) && kind != KTHomeworkAnswer::FillIn && kind != KTHomeworkAnswer::Comprehensive)
        return;
    if (m_saveFlow->isBusy()) {
        // Another question's answer (or the status sent on opening) is on its way: this one
        // goes next, as the student has composed it by then.
        if (!m_waitingSerials.contains(button->serialNum()))
            m_waitingSerials.append(button->serialNum());
        setSubmitEnabled(false);
        return;
    }
    startSaving(button);
}

bool KTHomeworkViewController::startSaving(KTWorkSerialButton *button)
{
    if (!m_saveFlow->save(composedAnswer(button), button->serialNum())) {
        KTToast::show(KTLocalizedString(QStringLiteral("HOMEWORK_SAVE_FAILED")));
        return false;
    }
    m_savingSerial = button->serialNum();
    if (button == m_btnSelectedSerial)
        refreshBtnStatus();
    return true;
}

bool KTHomeworkViewController::isWaitingToSend(const KTWorkSerialButton *button)
{
    // An answer the student emptied while it waited, or one saved meanwhile, is not sent.
    const bool browsing = button && button->bSubmited() && !button->bEdit();
    return button && !browsing && (isComplete(button) || button->bEdit());
}

void KTHomeworkViewController::saveNextWaiting()
{
    while (!m_waitingSerials.isEmpty() && !m_saveFlow->isBusy()) {
        KTWorkSerialButton *button = buttonOfSerial(m_waitingSerials.takeFirst());
        // When one cannot be sent (the student was signed out), none can: one message says so,
        // and the answers stay on their questions.
        if (isWaitingToSend(button) && !startSaving(button))
            m_waitingSerials.clear();
    }
}

void KTHomeworkViewController::handOverSaves(bool compose, const QList<qint64> &unsaved)
{
    QPointer<KTHomeworkSaveFlow> flow = m_saveFlow;
    m_saveFlow = nullptr;
    const QList<qint64> waiting = std::exchange(m_waitingSerials, {});
    if (!flow)
        return;
    // From here on nothing the flow tells reaches this screen or its views.
    flow->disconnect(this);
    if (!flow->isBusy() && waiting.isEmpty() && unsaved.isEmpty())
        return; // it goes with the screen
    if (compose)
        cancelWorkIndicatorWindow(); // the flow's upload no longer closes it
    QList<KTHomeworkSaveFlow::Queued> queued;
    QList<qint64> notSent = unsaved;
    for (qint64 serial : waiting) {
        KTWorkSerialButton *button = compose ? buttonOfSerial(serial) : nullptr;
        if (!compose)
            notSent.append(serial);
        else if (isWaitingToSend(button))
            queued.append({composedAnswer(button), serial});
    }
    // Told over whatever window is current then (the timetable, or the entrance after a
    // sign-out), naming the questions, since their screen is gone.
    connect(flow, &KTHomeworkSaveFlow::leftUnsaved, flow, [compose](const QList<qint64> &serials) {
        QStringList numbers;
        for (qint64 serial : serials)
            numbers.append(QString::number(serial));
        const QString text = compose ? KTLocalizedString(QStringLiteral("HOMEWORK_LEFT_NOT_SAVED"))
                                     : KTLocalizedString(QStringLiteral("HOMEWORK_SIGNED_OUT_NOT_SAVED"));
        KTToast::show(text.arg(numbers.join(QStringLiteral(", "))));
    });
    flow->finishAlone(queued, notSent);
}

void KTHomeworkViewController::connectSaveFlow()
{
    connect(m_saveFlow, &KTHomeworkSaveFlow::uploadStarted, this, &KTHomeworkViewController::displayWorkIndicatorWindow);
    connect(m_saveFlow, &KTHomeworkSaveFlow::uploadEnded, this, &KTHomeworkViewController::cancelWorkIndicatorWindow);
    connect(m_saveFlow, &KTHomeworkSaveFlow::answerSaved, this, [this](qint64 serial, qint64 correctStatus) {
        const qint64 kind = kindOf(buttonOfSerial(serial));
        if (correctStatus == 1 && (KTHomeworkAnswer::isChoice(kind) || kind == KTHomeworkAnswer::FillIn))
            addJudgeAnimation(1);
    });
    connect(m_saveFlow, &KTHomeworkSaveFlow::homeworkRefreshed, this, &KTHomeworkViewController::homeworkRefreshed);
    connect(m_saveFlow, &KTHomeworkSaveFlow::workStatusChanged, this, [this](qint64 status) {
        m_txtFinishStatus->setText(KTHomeworkStatusText(status));
        if (status == 1)
            displayWorkDoneWindow();
    });
    connect(m_saveFlow, &KTHomeworkSaveFlow::failed, this,
            [this](qint64 serial, KTHomeworkSaveFlow::Step step, const KTError &error) {
                // Signed out: this screen is going with its window, so one message names every
                // answer not saved instead of a message per answer about a screen that is gone.
                // An answer stored before the sign-out is not among them.
                if (!m_saveFlow->sessionLasts()) {
                    const bool stored = step == KTHomeworkSaveFlow::Step::Refresh
                                        || step == KTHomeworkSaveFlow::Step::Status;
                    handOverSaves(false, stored || serial == 0 ? QList<qint64>{} : QList<qint64>{serial});
                    return;
                }
                saveFailed(step, error);
            });
    connect(m_saveFlow, &KTHomeworkSaveFlow::storedAnswerKept, this, [](qint64) {
        KTToast::show(KTLocalizedString(QStringLiteral("HOMEWORK_ANSWER_KEPT")));
    });
    connect(m_saveFlow, &KTHomeworkSaveFlow::finished, this, [this](qint64) {
        m_savingSerial = 0;
        saveNextWaiting();
        refreshBtnStatus();
    });
}

void KTHomeworkViewController::homeworkRefreshed(qint64 serial, const std::shared_ptr<KTHomeworkModel> &homework)
{
    m_model = homework;
    // Every button reads the same homework; none loses a state it had (see initializedSetting).
    for (KTWorkSerialButton *button : std::as_const(m_arrSerailList)) {
        button->setHomeworkModel(homework);
        button->initializedSetting();
        button->update();
    }
    m_txtQFinishCount->setText(QString::number(KTHomeworkAnswer::answeredCount(*homework)));
    m_txtFinishStatus->setText(KTHomeworkStatusText(homework->finishStatus()));
    // The saved question's page shows its saved answer; a page the student moved to stays.
    KTWorkSerialButton *saved = buttonOfSerial(serial);
    if (saved && saved == m_btnSelectedSerial)
        loadSerialQuestionView(saved);
}

void KTHomeworkViewController::saveFailed(KTHomeworkSaveFlow::Step step, const KTError &error)
{
    switch (step) {
    case KTHomeworkSaveFlow::Step::Upload:
    case KTHomeworkSaveFlow::Step::Save:
        KTToast::show(KTLocalizedString(error.code == KTError::NotConnectedToInternet ? QStringLiteral("NETWORK_ABNORMAL")
                                                                                       : QStringLiteral("HOMEWORK_SAVE_FAILED")));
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
