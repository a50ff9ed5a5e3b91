#pragma once

#include "shell/KTBaseView.h"

#include <QList>

class QLabel;

// The teacher's rating as five stars, the rounded value in yellow and the rest grey, followed
// by the value with one decimal. As wide as its content (sizeHint), 18 high.
class KTWorkRankStarView : public KTBaseView {
    Q_OBJECT
public:
    static constexpr int kStarSide = 18;

    double rank() const { return m_rank; }
    QLabel *txtRank() const { return m_txtRank; }
    // How many of the five stars are yellow.
    static int yellowStars(double rank);
    QSize sizeHint() const override;

protected:
    friend class KTBaseView;
    explicit KTWorkRankStarView(double rank) : m_rank(rank) {}
    void layoutViews() override;

private:
    double m_rank = 0;
    QPointer<QLabel> m_txtRank;
    QList<QWidget *> m_stars;
};
