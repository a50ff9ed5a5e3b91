#pragma once

#include "KTAnswerQueue.h"
#include "question/KTWorkQuestionViewDelegate.h"
#include "shell/KTBaseViewController.h"
#include "timetable/models/KTHomeworkModel.h"

#include <QList>
#include <QPointer>
#include <memory>

#include "KTWorkIndicatorViewController.h"
#include "KTWorkSerialButton.h"
#include "shell/views/KTRoundedButton.h"

#include <QLabel>
#include <QScrollArea>

struct KTNotification;
class KTWorkQuestionView;

// The answering screen of one homework: the title, deadline and status, the count of answered
// questions, one number button per question, the page of the shown question, and Submit or
// Previous and Next. Answers go through the homework's queue of the application's outbox
// (KTAnswerQueue), one at a time; the screen keeps no queue of its own and shows what the queue
// says: an answer waiting its turn may still change (the queue takes each change), one sent
// takes none until its reply, which belongs to the question that was saved whatever is shown
// meanwhile. Answers submitted before the student leaves are still saved after the screen is
// gone, or the student is told they were not; a screen opened again while some are on their
// way shows them as they are being saved.
class KTHomeworkViewController : public KTBaseViewController, public KTWorkQuestionViewDelegate {
    Q_OBJECT
public:
    static constexpr int kFirstQuestionDelayMs = 100;
    static constexpr int kBadgeDurationMs = 3000;
    static constexpr int kBadgeRise = 180;

    // The screen for a homework fetched in full, ready to push.
    static KTBaseViewController *makeScreen(const std::shared_ptr<KTHomeworkModel> &homework);
    // Makes the timetable's homework button open this screen.
    static void registerWithTimetable();

    std::shared_ptr<KTHomeworkModel> model() const { return m_model; }
    const QList<KTWorkSerialButton *> &arrSerailList() const { return m_arrSerailList; }
    KTWorkSerialButton *btnSelectedSerial() const { return m_btnSelectedSerial; }
    // The save flow of the homework's answer queue; null once the student has left.
    KTHomeworkSaveFlow *saveFlow() const { return m_queue ? m_queue->flow() : nullptr; }

    KTRoundedButton *btnBack() const { return m_btnBack; }
    QLabel *txtTitle() const { return m_txtTitle; }
    QLabel *txtEndTime() const { return m_txtEndTime; }
    QLabel *txtFinishStatus() const { return m_txtFinishStatus; }
    QLabel *txtQCount() const { return m_txtQCount; }
    QLabel *txtQFinishCount() const { return m_txtQFinishCount; }
    QScrollArea *qListScrollView() const { return m_qListScrollView; }
    QWidget *viewQList() const { return m_viewQList; }
    QWidget *questionContainerView() const { return m_questionContainerView; }
    KTRoundedButton *btnSubmit() const { return m_btnSubmit; }
    KTRoundedButton *btnPrev() const { return m_btnPrev; }
    KTRoundedButton *btnNext() const { return m_btnNext; }
    // The page of the shown question; null while none is shown.
    KTWorkQuestionView *questionView() const;
    // The right-answer badges still rising.
    QList<QWidget *> judgeBadges() const;
    KTWorkIndicatorViewController *workIndicatorVC() const { return m_workIndicatorVC; }
    // Shown in place of a page when the homework has no question.
    QLabel *emptyLabel() const { return m_emptyLabel; }

    void backToListUI();
    void loadSerialQuestionView(KTWorkSerialButton *button);
    void loadPrevQuestionView();
    void loadNextQuestionView();
    void refreshBtnStatus();
    void submitAnswer();
    void addJudgeAnimation(int kind);
    void displayWorkDoneWindow();
    void displayWorkRankWindow();
    void displayWorkIndicatorWindow();
    void cancelWorkIndicatorWindow();

    // KTWorkQuestionViewDelegate
    void updateBtnSubmitStatus(const QStringList &optionIds) override;
    void updateComprehensiveEditStatus() override;

protected:
    friend class KTBaseViewController;
    explicit KTHomeworkViewController(std::shared_ptr<KTHomeworkModel> homework);
    ~KTHomeworkViewController() override;
    void layoutViews() override;
    void viewWillLayout() override;
    void viewDidAppear() override;

private:
    // Building (KTHomeworkViewController.cpp)
    void buildHeader(QWidget *card);
    void buildSidePanel(QWidget *card);
    void buildQuestionList(QWidget *panel);
    void buildQuestionArea(QWidget *card);
    void loadFirstQuestion();
    // Answering (KTHomeworkAnswering.cpp)
    void refreshSubmitBtnStatus();
    void refreshComprehensvieSubmitStaus();
    void displayQDisplayView(const KTNotification &notification);
    void setSubmitEnabled(bool enabled);
    // The shown question's answer has been sent and awaits its reply.
    bool isSendingShownQuestion() const;
    // The same, or it waits its turn.
    bool isSavingShownQuestion() const;
    KTWorkSerialButton *buttonOfSerial(qint64 serial) const;
    KTComposedAnswer composedAnswer(const KTWorkSerialButton *button) const;
    // The button holds the answer on its way for its question, if any, as it goes.
    void showAnswerOnItsWay(KTWorkSerialButton *button);
    // The shown question's answer changed: a waiting one goes as it stands now.
    void composedAnswerChanged();
    // The queue goes on without this screen: the student left (`left`), or the screen went
    // with its window.
    void leaveQueue(bool left);
    void connectQueue();
    void homeworkRefreshed(qint64 serial, const std::shared_ptr<KTHomeworkModel> &homework);
    void saveFailed(qint64 serial, KTHomeworkSaveFlow::Step step, const KTError &error);

    std::shared_ptr<KTHomeworkModel> m_model;
    QPointer<KTRoundedButton> m_btnBack;
    QPointer<QLabel> m_txtTitle;
    QPointer<QLabel> m_txtEndTime;
    QPointer<QLabel> m_txtFinishStatus;
    QPointer<QLabel> m_txtQCount;
    QPointer<QLabel> m_txtQFinishCount;
    QPointer<QScrollArea> m_qListScrollView;
    QPointer<QWidget> m_viewQList;
    QPointer<QWidget> m_questionContainerView;
    QPointer<KTRoundedButton> m_btnSubmit;
    QPointer<KTRoundedButton> m_btnPrev;
    QPointer<KTRoundedButton> m_btnNext;
    QPointer<QLabel> m_emptyLabel;
    QPointer<KTWorkSerialButton> m_btnSelectedSerial;
    QList<KTWorkSerialButton *> m_arrSerailList;
    QPointer<KTWorkIndicatorViewController> m_workIndicatorVC;
    QPointer<KTAnswerQueue> m_queue;
};
