/*
 * Runs the month picker: a shared controller that builds a fixed-size view holding a month title,
 * four paging buttons, a weekday row and the day grid, and shows it in a frameless popup below an
 * anchor. m_pageDayArray holds kCellCount cell records for the shown month, built by
 * p__pageDaysInMonth. m_currentDate is the month on show; m_selectedDate and m_selectedIndexPath
 * are the chosen day and its cell. While the view is on screen, the grid pulls cells through
 * numberOfItemsInSection and itemForRepresentedObjectAtIndexPath and reports clicks to
 * didSelectItemsAtIndexPaths, which accepts only in-month days and tells the delegate. Paging and
 * setSelectedDate rebuild the page and find the selected cell again from m_selectedDate.
 */
#include "KTDatePickerViewController.h"

#include "KTCalendar.h"
#include "KTDatePickerCollectionView.h"
#include "KTDatePickerItem.h"
#include "KTDatePickerModel.h"
#include "KTDatePickerViewControllerDelegate.h"
#include "platform/KTPlacement.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "shell/KTImage.h"
#include "shell/views/KTLabel.h"
#include "shell/views/KTViewStyle.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

// Cell used to tell which month a page shows. There are 0–6 leading days and every month has at
// least 28 days, so index 21 always falls inside the shown month.
constexpr int kMiddleCell = 21;
const QColor kTitleColor(82, 82, 82);
const QColor kWeekdayColor(149, 149, 149);
const QColor kDividerColor(240, 240, 240);

// Set by sharedInstance and deleted by destroySharedPicker at teardown.
KTDatePickerViewController *s_shared = nullptr;

// Runs at the start of the application object's teardown, while widgets can still go cleanly.
void destroySharedPicker()
{
    delete s_shared;
    s_shared = nullptr;
}

QWidget *plainView(QWidget *parent, const QColor &background = QColor())
{
    auto *view = new QWidget(parent);
    // An invalid colour leaves the view unfilled, so its parent shows through.
    if (background.isValid()) {
        view->setAutoFillBackground(true);
        QPalette pal = view->palette();
        pal.setColor(QPalette::Window, background);
        view->setPalette(pal);
    }
    return view;
}

QRect centredOnY(const QSize &c, int x, int width, int height)
{
    // Vertically centred in c; integer division rounds down, so an odd leftover puts the extra
    // pixel below.
    return QRect(x, (c.height() - height) / 2, width, height);
}

} // namespace

KTDatePickerViewController *KTDatePickerViewController::sharedInstance()
{
    // A function-local static is made exactly once, even when first calls race.
    static KTDatePickerViewController *const instance = [] {
        s_shared = KTBaseViewController::create<KTDatePickerViewController>();
        // Registered inside the one-time initializer, so the post routine is added once and
        // deletes the single instance once.
        qAddPostRoutine(destroySharedPicker);
        return s_shared;
    }();
    return instance;
}

// An empty clock means the system clock; see now().
KTDatePickerViewController::KTDatePickerViewController(std::function<QDateTime()> clock) : m_clock(std::move(clock)) {}

KTDatePickerViewController::~KTDatePickerViewController()
{
    // The popup holds the view; the base deletes whatever view is left.
    if (m_popover) {
        if (isViewLoaded())
            view()->setParent(nullptr);
        delete m_popover.data();
    }
}

void KTDatePickerViewController::setupData()
{
    KTBaseViewController::setupData();
    // The picker opens on the month of now() and builds its page.
    m_currentDate = now();
    m_pageDayArray = p__pageDaysInMonth(m_currentDate);
}

QDateTime KTDatePickerViewController::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QList<std::shared_ptr<KTDatePickerModel>> KTDatePickerViewController::p__pageDaysInMonth(const QDateTime &reference)
{
    QList<std::shared_ptr<KTDatePickerModel>> cells;
    if (!reference.isValid())
        return cells;
    // Uses the local calendar day, so a UTC reference near midnight shows the local month.
    const QDate day = reference.toLocalTime().date();
    const QDate first(day.year(), day.month(), 1);
    const int n = first.daysInMonth();
    // Sunday first: Qt counts Monday 1 to Sunday 7.
    const int leading = first.dayOfWeek() % 7;
    cells.reserve(kCellCount);
    for (int i = 0; i < kCellCount; ++i) {
        const QDate date = first.addDays(i - leading);
        // Only days of the shown month are enabled; leading and trailing neighbour days are
        // greyed.
        const bool inMonth = i >= leading && i < leading + n;
        // Each cell holds local midnight of its day.
        cells.append(std::make_shared<KTDatePickerModel>(date.startOfDay(), inMonth));
    }
    return cells;
}

QString KTDatePickerViewController::p__monthName(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    // Full month name and year in the interface locale; invalid dates give an empty string.
    return KTCalendar::interfaceLocale().toString(date.toLocalTime().date(), QStringLiteral("MMMM yyyy"));
}

QLabel *KTDatePickerViewController::dateTextField()
{
    if (!m_dateTextField) {
        // Built with the current month's name; viewWillAppear and paging refresh it.
        m_dateTextField = new KTLabel(p__monthName(m_currentDate), KTViewStyle::systemFont(12, true), kTitleColor);
        m_dateTextField->setAlignment(Qt::AlignJustify);
    }
    return m_dateTextField;
}

KTDatePickerCollectionView *KTDatePickerViewController::collectionView()
{
    // Made without a parent; layoutViews moves it into the frame.
    if (!m_collectionView)
        m_collectionView = new KTDatePickerCollectionView;
    return m_collectionView;
}

void KTDatePickerViewController::layoutViews()
{
    KTBaseViewController::layoutViews();
    // The view is pinned to the same size as the popup.
    view()->setFixedSize(kWidth, kHeight);
    QWidget *content = contentView();

    QWidget *frame = plainView(content);
    // Inner frame with 12-pixel side and bottom margins and a 14-pixel top margin.
    KTPlacement::place(frame, [](const QSize &c) { return QRect(12, 14, c.width() - 24, c.height() - 14 - 12); });

    QWidget *topBar = plainView(frame);
    KTPlacement::place(topBar, [](const QSize &c) { return QRect(0, 2, c.width(), 12); });
    QLabel *title = dateTextField();
    title->setParent(topBar);
    KTPlacement::place(title, [](const QSize &c, const QWidget *self) {
        return KTPlacement::centredRect(c, self->sizeHint());
    });

    // Each button calls its own action with itself. The connection uses this as the context, so it
    // ends when the controller is destroyed.
    const auto makePagingButton = [this, topBar](const char *image, void (KTDatePickerViewController::*action)(QAbstractButton *)) {
        auto *button = new KTButton(topBar);
        button->setImage(KTImage::named(QLatin1String(image)));
        button->setFlat(true);
        connect(button, &QAbstractButton::clicked, this, [this, button, action] { (this->*action)(button); });
        return button;
    };
    m_previousYearButton = makePagingButton("icon_date_picker_year_previous", &KTDatePickerViewController::e__previousYear);
    m_previousMonthButton = makePagingButton("icon_date_picker_month_previous", &KTDatePickerViewController::e__previousMonth);
    m_nextYearButton = makePagingButton("icon_date_picker_year_next", &KTDatePickerViewController::e__nextYear);
    m_nextMonthButton = makePagingButton("icon_date_picker_month_next", &KTDatePickerViewController::e__nextMonth);
    QAbstractButton *previousYear = m_previousYearButton;
    QAbstractButton *nextYear = m_nextYearButton;
    KTPlacement::place(previousYear, [](const QSize &c) { return centredOnY(c, 0, 9, 9); });
    KTPlacement::place(m_previousMonthButton, [previousYear](const QSize &c) {
        // The previous-year button spans x 0–8, so the month button starts at 8 + 1 + 6 = 15,
        // leaving a 6-pixel gap.
        return centredOnY(c, previousYear->geometry().right() + 1 + 6, 5, 9);
    });
    KTPlacement::place(nextYear, [](const QSize &c) { return centredOnY(c, c.width() - 9, 9, 9); });
    KTPlacement::place(m_nextMonthButton, [nextYear](const QSize &c) {
        // Mirror of the left pair: the year button sits at width − 9 and the month button at width
        // − 20, again 6 pixels apart.
        return centredOnY(c, nextYear->geometry().left() - 6 - 5, 5, 9);
    });

    m_middleContainerView = plainView(frame);
    KTPlacement::place(m_middleContainerView, [topBar](const QSize &c) {
        // The weekday row starts 2 pixels below the top bar; the bar's bottom is 13, so the row
        // starts at y 16 and is 38 tall.
        return QRect(0, topBar->geometry().bottom() + 1 + 2, c.width(), 38);
    });
    QWidget *divider = plainView(m_middleContainerView, kDividerColor);
    // A 1-pixel divider at y 34 of the 38-pixel row, 3 pixels above its bottom.
    KTPlacement::place(divider, [](const QSize &c) { return QRect(0, c.height() - 3 - 1, c.width(), 1); });

    KTDatePickerCollectionView *grid = collectionView();
    grid->setParent(frame);
    QWidget *row = m_middleContainerView;
    KTPlacement::place(grid, [row](const QSize &c) {
        const int top = row->geometry().bottom() + 1 + 2;
        // The grid fills everything under the weekday row; the height clamps to 0 if the frame is
        // too short.
        return QRect(0, top, c.width(), std::max(0, c.height() - top));
    });

    for (QWidget *w : {frame, topBar, static_cast<QWidget *>(title), static_cast<QWidget *>(previousYear),
                       static_cast<QWidget *>(m_previousMonthButton.data()), static_cast<QWidget *>(nextYear),
                       static_cast<QWidget *>(m_nextMonthButton.data()), row, divider, static_cast<QWidget *>(grid)})
        w->show();
    KTPlacement::apply(content);
}

void KTDatePickerViewController::rebuildWeekdayLabels()
{
    // Made at each appearance so that a change of language shows.
    for (const QPointer<QWidget> &label : std::as_const(m_weekdayLabels))
        delete label.data();
    m_weekdayLabels.clear();
    // Before layoutViews there is no row, so no labels are made.
    if (!m_middleContainerView)
        return;
    static const char *const keys[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    for (int i = 0; i < 7; ++i) {
        auto *label = new KTLabel(KTLocalizedString(QLatin1String(keys[i])), KTViewStyle::systemFont(10), kWeekdayColor,
                                  m_middleContainerView);
        // Labels are 32 pixels apart from x 3, so Saturday sits at 195.
        const int x = 32 * i + 3;
        KTPlacement::place(label, [x](const QSize &, const QWidget *self) { return QRect(QPoint(x, 13), self->sizeHint()); });
        label->show();
        m_weekdayLabels.append(label);
    }
    KTPlacement::apply(m_middleContainerView);
}

void KTDatePickerViewController::viewWillAppear()
{
    KTBaseViewController::viewWillAppear();
    KTDatePickerCollectionView *grid = collectionView();
    // The grid gets its data source only while the view is on screen; viewDidDisappear removes it.
    grid->setDataSource(this);
    grid->reloadData();
    // reloadData keeps only the grid's own selection, so the remembered cell is selected again
    // here.
    if (m_selectedIndexPath)
        grid->selectItem(*m_selectedIndexPath);
    rebuildWeekdayLabels();
    dateTextField()->setText(p__monthName(m_currentDate));
}

void KTDatePickerViewController::viewDidDisappear()
{
    KTBaseViewController::viewDidDisappear();
    // Without a source, the grid skips reloads and passes clicks on to QWidget.
    collectionView()->setDataSource(nullptr);
}

int KTDatePickerViewController::numberOfItemsInSection(int) const
{
    // The section argument is ignored because the grid has one section.
    return int(m_pageDayArray.size());
}

KTDatePickerItem *KTDatePickerViewController::itemForRepresentedObjectAtIndexPath(int index)
{
    KTDatePickerItem *item = collectionView()->makeItem(index);
    if (item && index >= 0 && index < m_pageDayArray.size()) {
        // The cell gets the same clock, so its today highlight agrees with this controller.
        item->setClock(m_clock);
        item->setModel(m_pageDayArray.at(index));
    }
    return item;
}

void KTDatePickerViewController::didSelectItemsAtIndexPaths(const QList<int> &indexPaths)
{
    if (indexPaths.isEmpty())
        return;
    const int index = indexPaths.first();
    if (index < 0 || index >= m_pageDayArray.size())
        return;
    const std::shared_ptr<KTDatePickerModel> cell = m_pageDayArray.at(index);
    // An in-month day becomes the choice, and the delegate hears about it.
    if (cell->enable()) {
        m_selectedIndexPath = index;
        setSelectedDate(cell->date());
        if (m_delegate)
            m_delegate->dateSelectChanged(cell->date());
        return;
    }
    // A greyed day cannot be chosen: the previous choice stays selected.
    for (int i : indexPaths)
        collectionView()->deselectItem(i);
    if (m_selectedIndexPath)
        collectionView()->selectItem(*m_selectedIndexPath);
}

void KTDatePickerViewController::setSelectedDate(const QDateTime &date)
{
    m_selectedDate = date;
    // An invalid date clears the choice: the selected cell is looked up again against it and the
    // grid selection is dropped.
    if (!date.isValid()) {
        p__resetSelectedIndexPath();
        return;
    }
    m_currentDate = date;
    const QDate day = date.toLocalTime().date();
    const QDate middle = m_pageDayArray.size() > kMiddleCell
                             ? m_pageDayArray.at(kMiddleCell)->date().toLocalTime().date()
                             : QDate();
    // If the date is in the page already shown, only the index is updated. The grid's selection is
    // applied elsewhere, for example in viewWillAppear.
    if (middle.isValid() && middle.year() == day.year() && middle.month() == day.month()) {
        for (qsizetype i = 0; i < m_pageDayArray.size(); ++i) {
            if (KTCalendar::isSameDay(m_pageDayArray.at(i)->date(), date)) {
                m_selectedIndexPath = int(i);
                break;
            }
        }
        return;
    }
    // A date in another month rebuilds the page around it and reloads the grid.
    m_pageDayArray = p__pageDaysInMonth(date);
    p__resetSelectedIndexPath();
    collectionView()->reloadData();
}

void KTDatePickerViewController::p__resetSelectedIndexPath()
{
    // The grid's selection is cleared first, so no stale cell keeps the selected look.
    collectionView()->deselectAll();
    m_selectedIndexPath.reset();
    for (qsizetype i = 0; i < m_pageDayArray.size(); ++i) {
        const auto &cell = m_pageDayArray.at(i);
        // Only enabled cells can match, so a chosen day that shows as a greyed neighbour cell
        // stays unselected.
        if (cell->enable() && KTCalendar::isSameDay(cell->date(), m_selectedDate)) {
            m_selectedIndexPath = int(i);
            break;
        }
    }
}

void KTDatePickerViewController::page(int months)
{
    // Paging goes from the 1st of the shown month, so that the 31st never lands in the same
    // month again and the 29th of February never spills into March.
    const QDate shown = m_currentDate.toLocalTime().date();
    // For example, the 31st of January goes to the 1st of January, then + 1 month to the 1st of
    // February.
    m_currentDate = QDate(shown.year(), shown.month(), 1).addMonths(months).startOfDay();
    dateTextField()->setText(p__monthName(m_currentDate));
    m_pageDayArray = p__pageDaysInMonth(m_currentDate);
    p__resetSelectedIndexPath();
    collectionView()->reloadData();
    // After the reload, the cell of the chosen day is selected again if it is on this page.
    if (m_selectedIndexPath)
        collectionView()->selectItem(*m_selectedIndexPath);
}

void KTDatePickerViewController::e__previousYear(QAbstractButton *)
{
    page(-12);
}

void KTDatePickerViewController::e__previousMonth(QAbstractButton *)
{
    page(-1);
}

void KTDatePickerViewController::e__nextMonth(QAbstractButton *)
{
    page(1);
}

void KTDatePickerViewController::e__nextYear(QAbstractButton *)
{
    page(12);
}

void KTDatePickerViewController::presentAsPopover(QWidget *anchor)
{
    if (!m_popover) {
        // A Qt::Popup window closes when the user clicks outside it. Turning off delete-on-close
        // keeps the widget for reuse.
        m_popover = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        m_popover->setAttribute(Qt::WA_DeleteOnClose, false);
        m_popover->setFixedSize(kWidth, kHeight);
    }
    QWidget *pickerView = view();
    // The view is moved into the popup only once; later calls just reposition it.
    if (pickerView->parentWidget() != m_popover) {
        pickerView->setParent(m_popover);
        pickerView->move(0, 0);
        pickerView->show();
    }
    QPoint topLeft;
    QScreen *screen = nullptr;
    if (anchor) {
        // The popup's top edge sits at the anchor's bottom, centred horizontally on the anchor in
        // global coordinates.
        const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
        topLeft = QPoint(below.x() - kWidth / 2, below.y());
        screen = anchor->screen();
    }
    // With no anchor, the top-left starts at (0, 0) and is clamped to the primary screen.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Clamps the popup inside the available screen area. std::max keeps the upper bound at or
        // above the lower one when the screen is smaller than the picker, which pins the popup to
        // the left or top edge.
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - kWidth)));
        topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - kHeight)));
    }
    m_popover->move(topLeft);
    m_popover->show();
}

void KTDatePickerViewController::closePopover()
{
    // Hiding keeps the popup and the view for the next presentAsPopover.
    if (m_popover)
        m_popover->hide();
}

bool KTDatePickerViewController::isPopoverShown() const
{
    return m_popover && m_popover->isVisible();
}
