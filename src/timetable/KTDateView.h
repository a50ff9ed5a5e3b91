#pragma once

#include "shell/KTBaseView.h"
#include "timetable/KTDateViewDelegate.h"

#include <QList>
#include <QPointer>
#include <memory>

class KTDateChunkView;
class KTDateModel;
class QAbstractButton;

// The strip of seven days at the top of the timetable, today first. Make it with
// KTBaseView::create<KTDateView>(KTDateModel::daysFrom(now)); its cells are made when it is
// first attached to a parent, and it then tells its delegate the first day, so set the
// delegate before attaching it.
class KTDateView : public KTBaseView {
    Q_OBJECT
public:
    static constexpr int kDayCount = 7;

    explicit KTDateView(QList<std::shared_ptr<KTDateModel>> models, QWidget *parent = nullptr);
    ~KTDateView() override;

    QList<std::shared_ptr<KTDateModel>> models() const { return m_models; }
    // Hands record i to cell i; the cells keep their looks.
    void setModels(QList<std::shared_ptr<KTDateModel>> models);
    qint64 currentIndex() const { return m_currentIndex; }
    // Marks the day at `index` chosen without telling the delegate: the first cell shows today's
    // look, the others the normal one, and the cell at `index` the selected look. An index
    // outside 0..6 (an index past the strip, or -1) marks no cell.
    void setCurrentIndex(qint64 index);

    KTDateViewDelegate *delegate() const { return m_delegate.get(); }
    // Not owned.
    void setDelegate(KTDateViewDelegate *delegate) { m_delegate = delegate; }

    // The click over cell `button->property("tag")`.
    void e__action(QAbstractButton *button);

    // The cells in the order of `models` (empty before the first layout).
    const QList<KTDateChunkView *> &chunkViewArray() const { return m_chunkViewArray; }
    // The click area over cell i, or null.
    QAbstractButton *clickButton(int index) const;

protected:
    void layoutViews() override;

private:
    void applyLooks(qint64 index);

    QList<std::shared_ptr<KTDateModel>> m_models;
    KTWeakDelegate<KTDateViewDelegate> m_delegate;
    qint64 m_currentIndex = 0;
    QList<KTDateChunkView *> m_chunkViewArray;
    QList<QAbstractButton *> m_clickButtons;
    bool m_cellsMade = false;
};
