/*
 * Builds the seven-day strip in stages. The constructor only stores the day records and the chosen
 * index. The first layoutViews() makes one KTDateChunkView per record, lays an invisible click
 * button over each, and tells the delegate the first record. Later layouts only re-place the cells
 * side by side as fractions of the content width. A click goes through e__action(), which marks
 * the cell through setCurrentIndex() and applyLooks() and then hands that cell's record to the
 * delegate.
 */
#include "KTDateView.h"

#include "KTDateChunkView.h"
#include "KTDateModel.h"
#include "KTDateViewDelegate.h"
#include "platform/KTPlacement.h"

#include <QAbstractButton>
#include <cmath>

namespace {

// Fractions of the content width: cell i starts at i × 0.1475, so the seventh cell (i = 6) starts
// at 0.885 and ends at 0.995.
constexpr double kCellWidth = 0.11;
constexpr double kGapWidth = 0.0375;

// A click area without border, background or title, laid over a cell.
class KTDateClickButton : public QAbstractButton {
public:
    explicit KTDateClickButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        // The click area never takes keyboard focus, whether by tab or by click.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // Painting nothing lets the cell underneath show through while the button still takes the
    // clicks.
    void paintEvent(QPaintEvent *) override {}
};

} // namespace

KTDateView::KTDateView(QList<std::shared_ptr<KTDateModel>> models, QWidget *parent)
    : KTBaseView(parent)
{
    setModels(std::move(models));
    // No cells exist yet, so this only stores 0.
    setCurrentIndex(0);
}

KTDateView::~KTDateView() = default;

void KTDateView::setModels(QList<std::shared_ptr<KTDateModel>> models)
{
    m_models = std::move(models);
    // Before the first layout the records are only kept, because there are no cells to pass them
    // to yet. Afterwards only as many records are handed over as there are both records and cells.
    if (m_chunkViewArray.isEmpty() || m_models.isEmpty())
        return;
    for (qsizetype i = 0; i < m_models.size() && i < m_chunkViewArray.size(); ++i)
        m_chunkViewArray.at(i)->setModel(m_models.at(i));
}

void KTDateView::setCurrentIndex(qint64 index)
{
    m_currentIndex = index;
    if (!m_chunkViewArray.isEmpty())
        applyLooks(index);
}

void KTDateView::applyLooks(qint64 index)
{
    for (qsizetype i = 0; i < m_chunkViewArray.size(); ++i)
        m_chunkViewArray.at(i)->setOption(i == 0 ? KTDateChunkView::Today : KTDateChunkView::Normal);
    // The unsigned casts make -1 a huge number, so one comparison rules out both negative indexes
    // and those of 7 or more; for example -1 marks no cell.
    if (quint64(index) < quint64(kDayCount) && index < m_chunkViewArray.size())
        m_chunkViewArray.at(index)->setOption(KTDateChunkView::Selected);
}

QAbstractButton *KTDateView::clickButton(int index) const
{
    return index >= 0 && index < m_clickButtons.size() ? m_clickButtons.at(index) : nullptr;
}

void KTDateView::layoutViews()
{
    KTBaseView::layoutViews();
    QWidget *content = contentView();
    // Cells and buttons are made once, guarded by m_cellsMade, so repeated layouts never add
    // duplicates.
    const bool first = !m_cellsMade;
    if (first) {
        m_cellsMade = true;
        for (qsizetype i = 0; i < m_models.size(); ++i) {
            auto *cell = KTBaseView::create<KTDateChunkView>(m_models.at(i), i == 0 ? KTDateChunkView::Today
                                                                                    : KTDateChunkView::Normal);
            cell->setParent(content);
            m_chunkViewArray.append(cell);
            auto *button = new KTDateClickButton(content);
            // e__action() reads this tag back to learn which cell was clicked.
            button->setProperty("tag", int(i));
            connect(button, &QAbstractButton::clicked, this, [this, button] { e__action(button); });
            m_clickButtons.append(button);
        }
    }
    for (qsizetype i = 0; i < m_chunkViewArray.size(); ++i) {
        KTDateChunkView *cell = m_chunkViewArray.at(i);
        // For example, i = 2 on a 400 px wide content gives left = 0.295, so x = 118 px and width
        // 44 px.
        const double left = double(i) * (kCellWidth + kGapWidth);
        KTPlacement::place(cell, [left](const QSize &c) {
            return QRect(int(std::lround(left * c.width())), 0, int(std::lround(kCellWidth * c.width())), c.height());
        });
        // The click area takes the cell's rectangle, so it covers exactly that cell.
        KTPlacement::place(m_clickButtons.at(i), [cell](const QSize &) { return cell->geometry(); });
        cell->show();
        m_clickButtons.at(i)->show();
        // Raising keeps the button above its cell so that clicks reach it.
        m_clickButtons.at(i)->raise();
    }
    KTPlacement::apply(content);
    // Only the first layout reports the first day, and only to a delegate that is already set.
    if (first && m_delegate && !m_models.isEmpty())
        m_delegate->dateChanged(m_models.first());
}

void KTDateView::e__action(QAbstractButton *button)
{
    if (!button)
        return;
    const qint64 tag = button->property("tag").toInt();
    // A click on the day already chosen does nothing and does not tell the delegate again.
    if (tag == m_currentIndex)
        return;
    setCurrentIndex(tag);
    if (m_delegate && m_currentIndex >= 0 && m_currentIndex < m_models.size())
        m_delegate->dateChanged(m_models.at(m_currentIndex));
}
