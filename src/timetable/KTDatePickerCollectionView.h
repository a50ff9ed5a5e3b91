#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class KTDatePickerItem;
class KTDatePickerViewController;

// The month picker's grid: one section of day cells, 26 × 26 in lines of seven spread over its
// width, 2 apart from line to line. It asks its data source for the cells on each reload and
// allows one selected cell; a click on another cell selects it and tells the data source.
class KTDatePickerCollectionView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kItemSide = 26;
    static constexpr int kLineSpacing = 2;
    static constexpr int kItemsPerLine = 7;

    explicit KTDatePickerCollectionView(QWidget *parent = nullptr);

    KTDatePickerViewController *dataSource() const { return m_dataSource; }
    // Also the grid's delegate; null removes it.
    void setDataSource(KTDatePickerViewController *dataSource);
    // Asks the data source for every cell again.
    void reloadData();

    // The reusable cell for `index`, made on first use.
    KTDatePickerItem *makeItem(int index);
    // The cell shown at `index`, or null.
    KTDatePickerItem *itemAtIndex(int index) const;
    int numberOfItems() const { return m_count; }

    QList<int> selectionIndexPaths() const;
    void selectItem(int index);
    void deselectItem(int index);
    void deselectAll();
    // Where cell `index` sits.
    QRect frameForItem(int index) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeItems();
    int indexAt(const QPoint &pos) const;

    QPointer<KTDatePickerViewController> m_dataSource;
    QList<KTDatePickerItem *> m_items;
    int m_count = 0;
    int m_selected = -1;
};
