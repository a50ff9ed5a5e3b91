#pragma once

#include "shell/KTBaseViewController.h"
#include "timetable/KTDatePickerViewControllerDelegate.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class KTDatePickerCollectionView;
class KTDatePickerItem;
class KTDatePickerModel;
class QLabel;

// The month picker, 240 × 250: the month title between buttons for the previous and next year
// and month, the weekday names from Sunday, and 42 day cells (six weeks) in which the days of
// the shown month can be chosen and those of the neighbouring months are greyed. One picker
// serves the whole run. Its owner sets itself as delegate, shows it with presentAsPopover(),
// and calls setSelectedDate() whenever it shows a day chosen elsewhere. Choosing a day leaves
// the popover open; a click outside it closes it.
class KTDatePickerViewController : public KTBaseViewController {
    Q_OBJECT
public:
    static constexpr int kCellCount = 42;
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 250;

    // Made on the first call; lives until the application object goes away.
    static KTDatePickerViewController *sharedInstance();

    // Use sharedInstance(); tests may make their own with create<KTDatePickerViewController>(clock):
    // `clock` says which day is today (the month first shown and the look of today's cell); the
    // system clock when empty.
    explicit KTDatePickerViewController(std::function<QDateTime()> clock = {});
    ~KTDatePickerViewController() override;

    KTDatePickerViewControllerDelegate *delegate() const { return m_delegate.get(); }
    // Not owned; the owner sets itself before each presentation.
    void setDelegate(KTDatePickerViewControllerDelegate *delegate) { m_delegate = delegate; }

    // Makes `date` the chosen day and shows its month.
    void setSelectedDate(const QDateTime &date);
    QDateTime selectedDate() const { return m_selectedDate; }
    // The reference date whose month is shown.
    QDateTime currentDate() const { return m_currentDate; }

    // Paging; the sender is not used.
    void e__previousYear(QAbstractButton *sender = nullptr);
    void e__previousMonth(QAbstractButton *sender = nullptr);
    void e__nextMonth(QAbstractButton *sender = nullptr);
    void e__nextYear(QAbstractButton *sender = nullptr);

    // Data source and delegate of the grid.
    int numberOfItemsInSection(int section) const;
    KTDatePickerItem *itemForRepresentedObjectAtIndexPath(int index);
    void didSelectItemsAtIndexPaths(const QList<int> &indexPaths);

    // Shows the picker in a frameless popup under `anchor`, centred on it and kept on its
    // screen; a click outside closes it.
    void presentAsPopover(QWidget *anchor);
    void closePopover();
    bool isPopoverShown() const;

    // The cells of the shown month, in grid order.
    const QList<std::shared_ptr<KTDatePickerModel>> &pageDayArray() const { return m_pageDayArray; }
    // The cell of the chosen day when it lies in the shown month.
    std::optional<int> selectedIndexPath() const { return m_selectedIndexPath; }

    QLabel *dateTextField();
    KTDatePickerCollectionView *collectionView();
    QWidget *middleContainerView() const { return m_middleContainerView; }
    // The paging buttons, null before the view is built.
    QAbstractButton *previousYearButton() const { return m_previousYearButton; }
    QAbstractButton *previousMonthButton() const { return m_previousMonthButton; }
    QAbstractButton *nextMonthButton() const { return m_nextMonthButton; }
    QAbstractButton *nextYearButton() const { return m_nextYearButton; }

    // The 42 cells of the month that holds `reference`, Sunday first: the greyed days before the
    // 1st, the days of the month, and greyed days from the 1st of the next month on.
    static QList<std::shared_ptr<KTDatePickerModel>> p__pageDaysInMonth(const QDateTime &reference);
    // "MMMM yyyy" in the interface language's locale.
    static QString p__monthName(const QDateTime &date);

protected:
    void setupData() override;
    void layoutViews() override;
    void viewWillAppear() override;
    void viewDidDisappear() override;

private:
    void page(int months);
    void p__resetSelectedIndexPath();
    void rebuildWeekdayLabels();

    QDateTime now() const;

    std::function<QDateTime()> m_clock;
    KTWeakDelegate<KTDatePickerViewControllerDelegate> m_delegate;
    QDateTime m_selectedDate;
    QDateTime m_currentDate;
    QList<std::shared_ptr<KTDatePickerModel>> m_pageDayArray;
    std::optional<int> m_selectedIndexPath;

    QPointer<QLabel> m_dateTextField;
    QPointer<KTDatePickerCollectionView> m_collectionView;
    QPointer<QWidget> m_middleContainerView;
    QPointer<QAbstractButton> m_previousYearButton;
    QPointer<QAbstractButton> m_previousMonthButton;
    QPointer<QAbstractButton> m_nextMonthButton;
    QPointer<QAbstractButton> m_nextYearButton;
    QList<QPointer<QWidget>> m_weekdayLabels;
    QPointer<QWidget> m_popover;
};
