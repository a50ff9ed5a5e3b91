/*
 * Holds and places the month picker's day cells and keeps a single selection. reloadData asks the
 * data source for the count and for each cell, which the source obtains through makeItem; it then
 * puts each cell at frameForItem and hides cached cells beyond the count. m_items caches cells by
 * index and never shrinks, m_count bounds which cells are live, and m_selected holds the one
 * selected index or -1. A left click is mapped to a cell by indexAt, selected, and reported to the
 * data source.
 */
#include "KTDatePickerCollectionView.h"

#include "KTDatePickerItem.h"
#include "KTDatePickerViewController.h"

#include <QMouseEvent>
#include <cmath>

KTDatePickerCollectionView::KTDatePickerCollectionView(QWidget *parent)
    : QWidget(parent)
{
}

void KTDatePickerCollectionView::setDataSource(KTDatePickerViewController *dataSource)
{
    // Held as a QPointer, so a destroyed controller reads as null and reloadData and clicks stop
    // using it.
    m_dataSource = dataSource;
}

KTDatePickerItem *KTDatePickerCollectionView::makeItem(int index)
{
    if (index < 0)
        return nullptr;
    // Grows the cache with null slots up to index; an empty cache with index 3 gets four nulls,
    // then slot 3 is filled.
    while (m_items.size() <= index)
        m_items.append(nullptr);
    if (!m_items.at(index)) {
        auto *item = new KTDatePickerItem(this);
        // Clicks are the grid's: it decides the selection.
        item->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_items[index] = item;
    }
    return m_items.at(index);
}

KTDatePickerItem *KTDatePickerCollectionView::itemAtIndex(int index) const
{
    // Also bounded by m_count, so a cached but hidden cell past the current count reads as null.
    return index >= 0 && index < m_count && index < m_items.size() ? m_items.at(index) : nullptr;
}

void KTDatePickerCollectionView::reloadData()
{
    if (!m_dataSource)
        return;
    // A negative count clamps to 0. A selection past the new count is dropped without calling
    // setSelected(false) on its cell.
    m_count = std::max(0, m_dataSource->numberOfItemsInSection(0));
    if (m_selected >= m_count)
        m_selected = -1;
    for (int i = 0; i < m_count; ++i) {
        KTDatePickerItem *item = m_dataSource->itemForRepresentedObjectAtIndexPath(i);
        if (!item)
            continue;
        if (item->parentWidget() != this)
            item->setParent(this);
        item->setGeometry(frameForItem(i));
        item->show();
        // A selected cell keeps its look through the reload.
        if (i == m_selected)
            item->setSelected(true);
    }
    // Surplus cached cells are hidden, not deleted, so they can be reused when the count grows.
    for (qsizetype i = m_count; i < m_items.size(); ++i) {
        if (m_items.at(i))
            m_items.at(i)->hide();
    }
}

QList<int> KTDatePickerCollectionView::selectionIndexPaths() const
{
    return m_selected >= 0 ? QList<int>{m_selected} : QList<int>{};
}

void KTDatePickerCollectionView::selectItem(int index)
{
    // Selecting the current index again does nothing, so the cell's look is not reapplied.
    if (index < 0 || index >= m_count || index == m_selected)
        return;
    deselectAll();
    m_selected = index;
    if (KTDatePickerItem *item = itemAtIndex(index))
        item->setSelected(true);
}

void KTDatePickerCollectionView::deselectItem(int index)
{
    if (index < 0 || index != m_selected)
        return;
    m_selected = -1;
    if (KTDatePickerItem *item = itemAtIndex(index))
        item->setSelected(false);
}

void KTDatePickerCollectionView::deselectAll()
{
    if (m_selected >= 0)
        deselectItem(m_selected);
}

QRect KTDatePickerCollectionView::frameForItem(int index) const
{
    // Seven cells a line, spread over the width like a justified flow layout.
    const int column = index % kItemsPerLine;
    const int line = index / kItemsPerLine;
    const double spacing = double(width() - kItemsPerLine * kItemSide) / (kItemsPerLine - 1);
    const int x = int(std::lround(column * (kItemSide + spacing)));
    return QRect(x, line * (kItemSide + kLineSpacing), kItemSide, kItemSide);
}

int KTDatePickerCollectionView::indexAt(const QPoint &pos) const
{
    // Linear scan that returns the first cell whose frame holds the point, or -1 for gaps.
    for (int i = 0; i < m_count; ++i) {
        if (frameForItem(i).contains(pos))
            return i;
    }
    return -1;
}

void KTDatePickerCollectionView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dataSource) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int index = indexAt(event->position().toPoint());
    // A click on a gap or on the already-selected cell is ignored, so the data source is not told
    // twice.
    if (index < 0 || index == m_selected)
        return;
    // The grid selects before it tells the data source, which may undo the choice for a greyed
    // day.
    selectItem(index);
    m_dataSource->didSelectItemsAtIndexPaths({index});
}

void KTDatePickerCollectionView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Cells are placed from the width, so every resize moves them.
    placeItems();
}

void KTDatePickerCollectionView::placeItems()
{
    for (int i = 0; i < m_count && i < m_items.size(); ++i) {
        if (m_items.at(i))
            m_items.at(i)->setGeometry(frameForItem(i));
    }
}
