/*
 * Builds the rating sheet's card from the homework's work record and the signed-in user.
 * layoutViews sets up the container, avatar, ribbon, title, stars and button, and hands the counts
 * panel and the comment panel to buildCounts and buildComment. Each placement rule turns the
 * container or card size into a rectangle, many of them stacked under an earlier widget with
 * below, so the panels are measured from the star view and from each other. A missing homework or
 * work record shows zeros and empty texts.
 */
#include "KTWorkRankViewController.h"

#include "KTWorkRankStarView.h"
#include "platform/KTImageLoader.h"
#include "platform/KTPlacement.h"
#include "shell/KTBundle.h"
#include "shell/KTButtonCustom.h"
#include "shell/KTImage.h"
#include "shell/KTUserModel.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTLabel.h"
#include "shell/views/KTRoundImageView.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTViewStyle.h"

#include <QLabel>
#include <QScrollArea>
#include <cmath>

namespace {

const QColor kDark(48, 55, 83);
const QColor kPanel(248, 248, 248);
constexpr int kPanelWidth = 282;

QRect below(const QWidget *above, int gap, const QSize &size, int left)
{
    // bottom() is the last row inside, so +1 starts right under the widget: a widget at y 54 and
    // 20 high ends at 73, and a gap of 12 gives y 86.
    return QRect(left, above->geometry().bottom() + 1 + gap, size.width(), size.height());
}

int centredLeft(const QSize &container, int width)
{
    // On the 330-wide card a 282-wide panel starts at (330 - 282) / 2 = 24.
    return (container.width() - width) / 2;
}

QPixmap placeholder(const QString &name)
{
    return KTImage::named(name).pixmap(QSize(60, 60));
}

} // namespace

QLabel *KTWorkRankViewController::label(const QString &text, QWidget *parent, const QColor &color, int pixels, bool bold)
{
    auto *l = new KTLabel(text, KTViewStyle::systemFont(pixels, bold), color, parent);
    l->setAlignment(Qt::AlignCenter);
    l->show();
    return l;
}

void KTWorkRankViewController::layoutViews()
{
    KTWorkSheet::layoutViews();
    // Null when there is no homework or it carries no work record; every later read checks it.
    const auto work = m_homework ? m_homework->userWork() : nullptr;
    const KTUserModel &user = KTUserModel::sharedInstance();

    m_containerView = new QWidget(contentView());
    // The card fills the lower 426 of the 456 rows, so the 60 px avatar at the top stands 30 px
    // above the card.
    KTPlacement::place(m_containerView, KTPlacement::centred(QSize(330, 456)));
    auto *card = new KTRoundedView(Qt::white, m_containerView);
    card->setCornerRadius(9);
    m_insideView = card;
    KTPlacement::place(card, [](const QSize &) { return QRect(0, 30, 330, 426); });

    m_userImageView = new KTRoundImageView(m_containerView);
    m_userImageView->setCircular(true);
    m_userImageView->setBackgroundColor(QColor(255, 242, 255));
    m_userImageView->setBorder(QColor(248, 220, 76), 2);
    KTPlacement::place(m_userImageView, [](const QSize &) { return QRect(135, 0, 60, 60); });
    KTImageLoader::sharedInstance().setImage(m_userImageView, QUrl(user.avatar()),
                                             placeholder(QStringLiteral("image_user_head")));

    m_ribbonImageView = new KTFitImageView(QStringLiteral("Work_Ribbon"), m_containerView);
    // 80 wide at x 125, centred like the avatar on x 165, and from y 42 it covers the avatar's
    // last 18 rows.
    KTPlacement::place(m_ribbonImageView, [](const QSize &) { return QRect(125, 42, 80, 30); });
    m_txtUserName = label(user.nickname(), m_ribbonImageView, QColor(124, 82, 0), 10, true);
    KTPlacement::place(m_txtUserName, KTPlacement::fill());

    m_txtRankTitle = label(QStringLiteral("%1:").arg(KTLocalizedString(QStringLiteral("EVALUATION"))), card, kDark, 14, true);
    KTPlacement::place(m_txtRankTitle, KTRule().centreX().top(0, 54));
    m_starView = KTBaseView::create<KTWorkRankStarView>(work ? work->score() : 0.0);
    m_starView->setParent(card);
    // Computed from the title's geometry when the rule runs, so the stars sit 12 px under wherever
    // the title is, centred by their hinted width.
    KTPlacement::place(m_starView, [this](const QSize &c) {
        const QSize size(m_starView->sizeHint().width(), KTWorkRankStarView::kStarSide);
        return below(m_txtRankTitle, 12, size, centredLeft(c, size.width()));
    });
    m_starView->show();

    // The counts panel is placed under the stars and the comment under the counts panel, so this
    // order is needed.
    buildCounts(card);
    buildComment(card);

    m_btnRead = new KTRoundedButton(card);
    m_btnRead->setBackgroundColor(QColor(49, 204, 172));
    m_btnRead->setCornerRadius(-1);
    KTButtonCustom::setTitle(m_btnRead, KTLocalizedString(QStringLiteral("VIEW_DETAIL")), KTViewStyle::systemFont(14),
                             Qt::white);
    KTPlacement::place(m_btnRead, KTRule().width(kPanelWidth).height(30).centreX().bottom(1.0, -18));
    connect(m_btnRead, &QAbstractButton::clicked, this, &KTWorkRankViewController::clickDetail);
    m_btnRead->show();

    // The ribbon lies over the lower part of the avatar, both over the card's edge.
    m_userImageView->raise();
    m_ribbonImageView->raise();
    // Container, card and the two images are shown last, once their children exist.
    for (QWidget *w : {m_containerView.data(), static_cast<QWidget *>(card), static_cast<QWidget *>(m_userImageView),
                       m_ribbonImageView.data()})
        w->show();
}

void KTWorkRankViewController::buildCounts(QWidget *card)
{
    const auto work = m_homework ? m_homework->userWork() : nullptr;
    auto *info = new KTRoundedView(kPanel, card);
    info->setCornerRadius(9);
    m_infoView = info;
    KTPlacement::place(info, [this](const QSize &c) {
        return below(m_starView, 12, QSize(kPanelWidth, 66), centredLeft(c, kPanelWidth));
    });
    info->show();

    const double avg = work ? work->subjectAvgScore() : 0.0;
    // Cut toward zero: 87.9 shows 87 and -2.5 shows -2; NaN or infinity shows 0.
    const qint64 score = std::isfinite(avg) ? qint64(std::trunc(avg)) : 0;
    m_txtCorrectCount = label(QString::number(work ? work->correctCount() : 0), info, QColor(0, 193, 93), 12, true);
    m_txtWrongCount = label(QString::number(work ? work->wrongCount() : 0), info, QColor(255, 90, 90), 12, true);
    m_txtComprehensiveCount = label(QString::number(score), info, QColor(255, 188, 68), 12, true);
    QLabel *correct = label(KTLocalizedString(QStringLiteral("CORRECT_QUESTION")), info, kDark, 12, false);
    QLabel *wrong = label(KTLocalizedString(QStringLiteral("ERROR_QUESTION")), info, kDark, 12, false);
    QLabel *scoreText = label(KTLocalizedString(QStringLiteral("SCORE")), info, kDark, 12, false);

    // Each count sits over its caption; the first from the left, the middle one centred, the
    // last from the right.
    KTPlacement::place(m_txtCorrectCount, KTRule().left(0, 34).top(0, 15));
    KTPlacement::place(m_txtWrongCount, KTRule().centreX().top(0, 15));
    KTPlacement::place(m_txtComprehensiveCount, KTRule().right(1.0, -34).top(0, 15));
    // Places a caption centred on its count's centre line, 5 px below the count's last row, at the
    // caption's hinted size; the count's geometry is read when the rule runs.
    const auto under = [](QLabel *count, QLabel *caption) {
        KTPlacement::place(caption, [count, caption](const QSize &) {
            const QSize size = caption->sizeHint();
            const QRect c = count->geometry();
            return QRect(c.center().x() - size.width() / 2, c.bottom() + 1 + 5, size.width(), size.height());
        });
    };
    under(m_txtCorrectCount, correct);
    under(m_txtWrongCount, wrong);
    under(m_txtComprehensiveCount, scoreText);
}

void KTWorkRankViewController::buildComment(QWidget *card)
{
    const auto work = m_homework ? m_homework->userWork() : nullptr;
    m_txtRemarkTitle = label(QStringLiteral("%1:").arg(KTLocalizedString(QStringLiteral("COMMENTS"))), card, kDark, 14, true);
    // The title starts at the counts panel's left edge, 24 on the card, 15 px below that panel.
    KTPlacement::place(m_txtRemarkTitle, [this](const QSize &) {
        return below(m_infoView, 15, m_txtRemarkTitle->sizeHint(), m_infoView->x());
    });
    auto *remark = new KTRoundedView(kPanel, card);
    remark->setCornerRadius(9);
    m_remarkView = remark;
    KTPlacement::place(remark, [this](const QSize &) {
        // 282 × 144, 15 px under the comment title and aligned with the counts panel.
        return below(m_txtRemarkTitle, 15, QSize(kPanelWidth, 144), m_infoView->x());
    });
    remark->show();

    m_teacherImageView = new KTRoundImageView(remark);
    m_teacherImageView->setCircular(true);
    m_teacherImageView->setBackgroundColor(QColor(255, 242, 255));
    m_teacherImageView->setBorder(QColor(49, 204, 172), 2);
    KTPlacement::place(m_teacherImageView, [](const QSize &) { return QRect(12, 12, 24, 24); });
    KTImageLoader::sharedInstance().setImage(m_teacherImageView, QUrl(work ? work->teacherIcon() : QString()),
                                             placeholder(QStringLiteral("image_speaker_head")));
    m_teacherImageView->show();
    m_txtTeacherName = label(work ? work->teacherName() : QString(), remark, kDark, 12, false);
    KTPlacement::place(m_txtTeacherName, [this](const QSize &) {
        const QSize size = m_txtTeacherName->sizeHint();
        // x 41 leaves 5 px after the avatar's 12 + 24 = 36; y centres the name on the avatar's
        // centre line at 24.
        return QRect(41, 24 - size.height() / 2, size.width(), size.height());
    });

    auto *scroller = new QScrollArea(remark);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The second selector reaches the widget set on the area, the comment label, so it shares the
    // panel's grey.
    scroller->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: rgb(248,248,248); }"));
    // 258 = 282 - 2 × 12, and 48 + 84 leaves 12 px at the panel's bottom.
    KTPlacement::place(scroller, [](const QSize &) { return QRect(12, 48, 258, 84); });
    m_txtRemark = new KTLabel(work ? work->comment() : QString(), KTViewStyle::systemFont(12), kDark);
    m_txtRemark->setWordWrap(true);
    m_txtRemark->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroller->setWidget(m_txtRemark);
    // Resizable keeps the label as wide as the viewport, so word wrap breaks lines there and only
    // the vertical bar appears once the comment is taller than 84.
    scroller->setWidgetResizable(true);
    scroller->show();
}
