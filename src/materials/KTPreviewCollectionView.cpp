/*
 * Keeps one item widget per entry of the data source, filled by the source and placed in a grid of
 * fixed-size cells, as many to a row as the width holds. reloadData creates or deletes items to
 * match the count, then places them; a resize places them again. The height needed follows from
 * the width, and clicks set the selection and go to the delegate.
 */
#include "KTPreviewCollectionView.h"

#include "KTPreviewItem.h"

#include <QResizeEvent>

KTPreviewCollectionView::KTPreviewCollectionView(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void KTPreviewCollectionView::reloadData()
{
    KTPreviewCollectionViewDataSource *source = m_dataSource.get();
    if (!source)
        return;
    const int count = std::max(0, source->collectionViewNumberOfItems());
    // Surplus items go from the end, so the index each remaining item's click handler captured is
    // still its position.
    while (m_items.size() > count)
        delete m_items.takeLast().data();
    while (m_items.size() < count) {
        auto *item = new KTPreviewItem(this);
        const int index = int(m_items.size());
        connect(item, &KTPreviewItem::clicked, this, [this, index] {
            m_selected = index;
            if (auto *d = m_delegate.get())
                d->collectionViewDidSelectItem(index);
        });
        item->show();
        m_items.append(item);
    }
    // A selection beyond the new count no longer names an item.
    if (m_selected >= count)
        m_selected = -1;
    for (int i = 0; i < count; ++i)
        source->collectionViewFillItem(m_items.at(i), i);
    placeItems();
    updateGeometry();
}

QList<KTPreviewItem *> KTPreviewCollectionView::items() const
{
    QList<KTPreviewItem *> out;
    for (const auto &item : m_items)
        out.append(item.data());
    return out;
}

int KTPreviewCollectionView::columns(int width) const
{
    const int available = width - 2 * kSideInset;
    // Adding one spacing to the room makes n cells fit when n*(width+spacing) is at most
    // available+spacing: with cells 100 wide, spacing 10 and 330 free, (330+10)/110 gives 3.
    return std::max(1, (available + kItemSpacing) / (KTPreviewItem::kWidth + kItemSpacing));
}

int KTPreviewCollectionView::heightForWidth(int width) const
{
    const int count = int(m_items.size());
    if (count == 0)
        return 0;
    // Rounds up, so a partly filled last row counts; rows are separated by rows-1 line spacings.
    const int rows = (count + columns(width) - 1) / columns(width);
    return rows * KTPreviewItem::kHeight + (rows - 1) * kLineSpacing;
}

QSize KTPreviewCollectionView::sizeHint() const
{
    return {2 * kSideInset + KTPreviewItem::kWidth, heightForWidth(width())};
}

void KTPreviewCollectionView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeItems();
}

void KTPreviewCollectionView::placeItems()
{
    const int n = columns(width());
    const int available = width() - 2 * kSideInset;
    // The width left over is shared evenly between the columns, never less than the item spacing;
    // a single column has no gap.
    const int gap = n > 1 ? std::max(kItemSpacing, (available - n * KTPreviewItem::kWidth) / (n - 1)) : 0;
    for (int i = 0; i < m_items.size(); ++i) {
        const int row = i / n;
        const int col = i % n;
        m_items.at(i)->move(kSideInset + col * (KTPreviewItem::kWidth + gap),
                            row * (KTPreviewItem::kHeight + kLineSpacing));
    }
    const int wanted = heightForWidth(width());
    // Set only on change, so that the layout gives the grid the height it needs.
    if (minimumHeight() != wanted)
        setMinimumHeight(wanted);
}
