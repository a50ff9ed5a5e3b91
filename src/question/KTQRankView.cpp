/*
 * Lays out the title, five star pictures and the rating text in one 18-pixel-high row. Stars up to
 * yellowStars are yellow and the rest grey. The text shows the clamped count with ".0", so rank 7
 * shows five yellow stars and "5.0".
 */
#include "KTQRankView.h"

#include "shell/KTBundle.h"
#include "shell/KTImage.h"
#include "shell/views/KTLabel.h"
#include "shell/views/KTViewStyle.h"

#include <QLabel>
#include <algorithm>

namespace {
constexpr int kStar = 18;
constexpr int kStarGap = 9;
constexpr int kGap = 12;
} // namespace

KTQRankView::KTQRankView(qint64 rank, QWidget *parent) : QWidget(parent), m_rank(rank)
{
    m_txtTitle = new KTLabel(QStringLiteral("%1:").arg(KTLocalizedString(QStringLiteral("EVALUATION"))), this);
    m_txtTitle->setFont(KTViewStyle::systemFont(14));
    KTViewStyle::setTextColor(m_txtTitle, Qt::white);
    m_txtTitle->setAlignment(Qt::AlignCenter);
    for (int i = 0; i < 5; ++i) {
        auto *star = new QLabel(this);
        star->setScaledContents(true);
        const QString image = i < yellowStars() ? QStringLiteral("Work_YellowStar") : QStringLiteral("Work_YellowGrayStar");
        // The pixmaps are made at twice the star size so they stay sharp on double-density
        // screens.
        star->setPixmap(KTImage::named(image).pixmap(QSize(kStar, kStar) * 2));
        star->setObjectName(image);
        m_stars << star;
    }
    m_txtRank = new KTLabel(QStringLiteral("%1.0").arg(yellowStars()), this);
    m_txtRank->setFont(KTViewStyle::systemFont(14));
    KTViewStyle::setTextColor(m_txtRank, QColor(255, 220, 0));
    m_txtRank->setAlignment(Qt::AlignCenter);
    resize(sizeHint());
}

int KTQRankView::yellowStars() const
{
    return int(std::clamp<qint64>(m_rank, 0, 5));
}

QSize KTQRankView::sizeHint() const
{
    // With a title 50 wide this is 50 + 12 + 90 + 36 + 12 plus the width of the rank text.
    const int width = m_txtTitle->sizeHint().width() + kGap + 5 * kStar + 4 * kStarGap + kGap
                      + m_txtRank->sizeHint().width();
    return {width, kStar};
}

void KTQRankView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    int x = m_txtTitle->sizeHint().width();
    m_txtTitle->setGeometry(0, 0, x, kStar);
    x += kGap;
    for (QLabel *star : std::as_const(m_stars)) {
        star->setGeometry(x, 0, kStar, kStar);
        x += kStar + kStarGap;
    }
    // The loop leaves one star gap after the last star, and this swaps it for kGap: with a 50-wide
    // title the last star sits at 170, x reaches 197 and becomes 200 = 170 + 18 + 12.
    x += kGap - kStarGap;
    m_txtRank->setGeometry(x, 0, qMax(0, width() - x), kStar);
}
