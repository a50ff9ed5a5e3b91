#pragma once

#include "shell/KTBaseViewController.h"
#include "timetable/KTDatePickerViewControllerDelegate.h"
#include "timetable/KTDateViewDelegate.h"
#include "timetable/KTLanguageSwitchViewDelegate.h"
#include "timetable/KTLessonCardClock.h"
#include "timetable/KTLessonDayChoice.h"
#include "timetable/KTLessonLoader.h"
#include "timetable/KTLessonSectionViewDelegate.h"
#include "timetable/KTMeetingViewControllerDelegate.h"

#include <QDateTime>
#include <QPointer>

#include <functional>

class KTDateView;
class KTFitImageView;
class KTRoundImageView;
class KTLanguageSwitchView;
class KTLessonRouter;
class KTLessonSectionView;
class KTRefreshButton;
class KTRoundedView;
class QLabel;
class QPushButton;
class QScrollArea;

// The home screen of the main window: a header with the student's head image and nickname,
// the language switch and the device test, a body with the seven-day strip, the date field
// that opens the month picker, the list title with its refresh button and the lesson cards of
// the chosen day (or a placeholder), and the feedback button beside the body.
//
// Loading is KTLessonLoader's, the day shown KTLessonDayChoice's (the date field shows it),
// what the buttons open KTLessonRouter's. The day shown is loaded again whenever the screen
// is shown again. The cards'
// looks follow the clock (a lesson that reaches its 900 s window becomes enterable while
// shown): KTLessonCardClock says which cards to touch, and only while they can be seen.
// Clicks on the strip load each day at once; the strip's counts follow once the clicks have
// settled, one batch for any number of clicks.
class KTLessonViewController : public KTBaseViewController,
                               public KTDateViewDelegate,
                               public KTLanguageSwitchViewDelegate,
                               public KTLessonSectionViewDelegate,
                               public KTDatePickerViewControllerDelegate,
                               public KTMeetingViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr int kDateCountsDelayMs = KTLessonDayChoice::kCountsDelayMs;
    static constexpr int kDefaultCardRefreshMs = KTLessonCardClock::kDefaultIntervalMs;

    // Makes this screen the main window's root (KTMainViewController's root factory). The
    // start-up calls it once before the first main window is made.
    static void registerAsMainRoot();

    // The card style of lesson `index` of `count`: 0 single, 1 first, 2 middle, 3 last.
    static uint sectionStyle(int index, int count);

    // The lessons of the day shown, in the order of the server's reply.
    const KTLessonList &lessonModelArray() const { return m_lessonModelArray; }

    KTRoundImageView *headImageView();
    QWidget *userNameContainerView();
    QLabel *userNameTextField();
    QPushButton *detectButton();
    KTLanguageSwitchView *languageSwitchView();
    KTDateView *dateView();
    QPushButton *dateButton();
    QLabel *dateTextField();
    QLabel *titleTipTextField();
    QScrollArea *lessonScrollView();
    QWidget *lessonScrollContentView();
    QWidget *lessonScrollPlaceholderView();
    QLabel *lessonPlaceholderTextField();
    KTRefreshButton *refreshButton();
    QPushButton *opitionButton();
    QLabel *opitionTextField();
    // The cards now in the list, top to bottom.
    QList<KTLessonSectionView *> lessonSections() const;

    KTLessonRouter *router() const { return m_router; }
    KTLessonLoader *loader() const { return m_loader; }
    KTLessonCardClock *cardClock() const { return m_cardClock; }
    KTLessonDayChoice *dayChoice() const { return m_dayChoice; }

    // The present moment for the strip, the date field, the cards and the router; tests set
    // their own clock before the screen is shown.
    QDateTime now() const;
    void setClock(std::function<QDateTime()> clock);

    // Actions.
    void e__toPersonal();
    void e__toDetect();
    void displayOpition();
    void e__dateChange(QPushButton *sender);
    void refreshLesson();
    void displayAudienceView(const std::shared_ptr<KTLessonModel> &lesson);

    // Loading.
    void p__requestLessons(const QDateTime &date);
    void p__setLessons();
    void p__setDateViewData();

    // KTDateViewDelegate
    void dateChanged(std::shared_ptr<KTDateModel> model) override;
    // KTDatePickerViewControllerDelegate: the month picker's choice (a day at local midnight).
    void dateSelectChanged(const QDateTime &date) override;
    // KTLanguageSwitchViewDelegate
    void languageChanged(quint64 language) override;
    // KTLessonSectionViewDelegate
    void sectionBtnType(int tag, std::shared_ptr<KTLessonModel> model) override;
    // KTMeetingViewControllerDelegate
    void toastShowCourseOver() override;

    // How often the cards' looks are brought up to the clock while the screen shows.
    int cardRefreshInterval() const { return m_cardClock->interval(); }
    void setCardRefreshInterval(int ms) { m_cardClock->setInterval(ms); }

protected:
    void setupData() override;
    void layoutViews() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;
    void viewWillLayout() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutHeader(QWidget *content);
    QWidget *layoutBody(QWidget *content);
    void layoutDayPanels(QWidget *card);
    void layoutLessonPanel(QWidget *card);
    void layoutFeedback(QWidget *content, QWidget *body);
    void showNickname();
    void setDetectTitle();
    void resizeLessonDocument();
    void applyDayCounts(const QList<KTDayCount> &counts);
    void refreshCards(const KTLessonList &lessons, const QDateTime &now);
    void showOpeningLesson();

    KTLessonList m_lessonModelArray;
    KTLessonLoader *m_loader = nullptr;
    KTLessonRouter *m_router = nullptr;
    KTLessonCardClock *m_cardClock = nullptr;
    // What a quit of an earlier run left unsaved has been looked up for this sign-in.
    bool m_unsavedAnswersTold = false;
    KTLessonDayChoice *m_dayChoice = nullptr;
    std::function<QDateTime()> m_clock;
    bool m_shownBefore = false;

    QPointer<QWidget> m_header;
    QPointer<QWidget> m_dateBox;
    QPointer<QWidget> m_titleRow;
    QPointer<QPushButton> m_personalButton;
    QPointer<QPushButton> m_detectClickArea;
    QPointer<KTRoundImageView> m_headImageView;
    QPointer<KTRoundedView> m_userNameContainerView;
    QPointer<QLabel> m_userNameTextField;
    QPointer<QPushButton> m_detectButton;
    QPointer<KTLanguageSwitchView> m_languageSwitchView;
    QPointer<KTDateView> m_dateView;
    QPointer<QPushButton> m_dateButton;
    QPointer<QLabel> m_dateTextField;
    QPointer<QLabel> m_titleTipTextField;
    QPointer<QScrollArea> m_lessonScrollView;
    QPointer<QWidget> m_lessonScrollContentView;
    QPointer<QWidget> m_lessonScrollPlaceholderView;
    QPointer<QLabel> m_lessonPlaceholderTextField;
    QPointer<KTRefreshButton> m_refreshButton;
    QPointer<QPushButton> m_opitionButton;
    QPointer<QLabel> m_opitionTextField;
};
