/*
 * Draws a rating as five star images followed by its value with one decimal, all built once on the
 * first layout.
 */
#include "KTWorkRankStarView.h"

#include "platform/KTPlacement.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTLabel.h"
#include "shell/views/KTViewStyle.h"

#include <QLabel>
#include <cmath>

namespace {
constexpr int kFirstLeft = 12;
constexpr int kGap = 9;
constexpr int kTextGap = 12;
}

int KTWorkRankStarView::yellowStars(double rank)
{
    // A rating outside 0..5 (or none at all) never draws more or fewer than five stars.
    if (!std::isfinite(rank))
        return 0;
    // Rounds half up: 3.5 gives 4, 3.49 gives 3, -1 gives 0 and 7 gives 5.
    return int(std::clamp(std::floor(rank + 0.5), 0.0, 5.0));
}

QSize KTWorkRankStarView::sizeHint() const
{
    // 12 + 5 × 18 + 4 × 9 = 138 for the stars, then 12 px before the value's label.
    const int stars = kFirstLeft + 5 * kStarSide + 4 * kGap;
    const int text = m_txtRank ? m_txtRank->sizeHint().width() : 0;
    return {stars + kTextGap + text, kStarSide};
}

void KTWorkRankStarView::layoutViews()
{
    KTBaseView::layoutViews();
    // Stars and label are made once; later layouts keep them.
    if (!m_stars.isEmpty())
        return;
    const int yellow = yellowStars(m_rank);
    for (int i = 0; i < 5; ++i) {
        auto *star = new KTFitImageView(i < yellow ? QStringLiteral("Work_YellowStar") : QStringLiteral("Work_GrayStar"),
                                        contentView());
        const int left = kFirstLeft + i * (kStarSide + kGap);
        KTPlacement::place(star, [left](const QSize &c) { return QRect(left, 0, kStarSide, c.height()); });
        star->show();
        m_stars.append(star);
    }
    // Text and stars round separately: 3.46 shows "3.5" with three yellow stars.
    m_txtRank = new KTLabel(QString::asprintf("%.1f", std::isfinite(m_rank) ? m_rank : 0.0), KTViewStyle::systemFont(14),
                            QColor(255, 220, 0), contentView());
    m_txtRank->setAlignment(Qt::AlignCenter);
    const int textLeft = kFirstLeft + 5 * kStarSide + 4 * kGap + kTextGap;
    KTPlacement::place(m_txtRank, [textLeft](const QSize &c) { return QRect(textLeft, 0, c.width() - textLeft, c.height()); });
    m_txtRank->show();
    // The size hint grows by the label's width now that the label exists.
    updateGeometry();
}
