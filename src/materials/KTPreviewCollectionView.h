#pragma once

#include "platform/KTWeakDelegate.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class KTPreviewItem;

class KTPreviewCollectionViewDataSource : public KTDelegate {
public:
    virtual int collectionViewNumberOfItems() = 0;
    // Fills the tile shown for the entry at `index`.
    virtual void collectionViewFillItem(KTPreviewItem *item, int index) = 0;
};

class KTPreviewCollectionViewDelegate : public KTDelegate {
public:
    virtual void collectionViewDidSelectItem(int index) = 0;
};

// The grid of material tiles: rows of 132 × 150 tiles, 48 apart, at least 60 between tiles,
// 57 from the sides, the row's spare width shared between the gaps. Its height follows its
// rows, so a scroll area around it scrolls them. One tile is selected at a time.
class KTPreviewCollectionView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLineSpacing = 48;
    static constexpr int kItemSpacing = 60;
    static constexpr int kSideInset = 57;

    explicit KTPreviewCollectionView(QWidget *parent = nullptr);

    void setDataSource(KTPreviewCollectionViewDataSource *dataSource) { m_dataSource = dataSource; }
    void setDelegate(KTPreviewCollectionViewDelegate *delegate) { m_delegate = delegate; }
    KTPreviewCollectionViewDataSource *dataSource() const { return m_dataSource.get(); }
    KTPreviewCollectionViewDelegate *delegate() const { return m_delegate.get(); }

    // Asks the data source again for every tile; without one the grid stays as it is.
    void reloadData();
    QList<KTPreviewItem *> items() const;
    int selectedIndex() const { return m_selected; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int columns(int width) const;
    void placeItems();

    KTWeakDelegate<KTPreviewCollectionViewDataSource> m_dataSource;
    KTWeakDelegate<KTPreviewCollectionViewDelegate> m_delegate;
    QList<QPointer<KTPreviewItem>> m_items;
    int m_selected = -1;
};
