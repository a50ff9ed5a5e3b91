/*
 * Shows titles as a switch: one flat button per title, with a yellow underline beneath the current
 * one. The buttons are built on the first layout pass and placed again on later ones. The first
 * button sits at the left edge and each later one at the right edge. Clicking a title swaps the
 * fonts and re-applies placement. It then slides the underline from its old geometry to the new
 * one and tells the delegate. The placement rules are closures that KTPlacement evaluates again on
 * each pass.
 */
#include "KTLoginSwitchView.h"

#include "platform/KTEasing.h"
#include "platform/KTPlacement.h"
#include "shell/KTButtonCustom.h"
#include "shell/KTLanguageManager.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTViewStyle.h"

#include <QPropertyAnimation>
#include <QPushButton>
#include <cmath>

namespace {

const QColor kTitleColor(27, 27, 27);
const QColor kTipColor(254, 194, 44);
// This is the space kept below the buttons for the underline.
constexpr int kBelowButtons = 10;
constexpr double kTipGap = 5.5;
constexpr int kTipHeight = 3;

bool japanese()
{
    return KTLanguageManager::sharedInstance().currentLanguage() == KTLanguageManager::Japanese;
}

} // namespace

KTLoginSwitchView::KTLoginSwitchView(const QStringList &titles, QWidget *parent)
    : KTBaseView(parent)
{
    m_titleArray.append(titles);
}

void KTLoginSwitchView::setupData()
{
    KTBaseView::setupData();
    m_currentIndex = 0;
}

QFont KTLoginSwitchView::currentTitleFont()
{
    // Japanese titles use smaller sizes than other languages.
    return KTViewStyle::systemFont(japanese() ? 9 : 14.6, true);
}

QFont KTLoginSwitchView::otherTitleFont()
{
    return KTViewStyle::systemFont(japanese() ? 7 : 12);
}

QList<QPushButton *> KTLoginSwitchView::titleButtonArray() const
{
    QList<QPushButton *> buttons;
    // Null entries are skipped.
    for (const auto &b : m_titleButtonArray)
        if (b)
            buttons.append(b);
    return buttons;
}

QWidget *KTLoginSwitchView::tipView()
{
    if (!m_tipView) {
        auto *tip = new KTRoundedView(kTipColor);
        tip->setCornerRadius(1.5);
        m_tipView = tip;
    }
    return m_tipView;
}

KTLoginSwitchViewDelegate *KTLoginSwitchView::delegate() const
{
    return m_delegate.get();
}

void KTLoginSwitchView::setDelegate(KTLoginSwitchViewDelegate *delegate)
{
    m_delegate = delegate;
}

QSize KTLoginSwitchView::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const auto &b : m_titleButtonArray) {
        if (!b)
            continue;
        width += b->sizeHint().width();
        height = std::max(height, b->sizeHint().height());
    }
    // With no buttons the size is 0×0. Otherwise widths add up and the tallest height is kept,
    // plus kBelowButtons. For example, buttons of 60×20 and 80×24 give 140×34.
    if (m_titleButtonArray.isEmpty())
        return QSize(0, 0);
    return QSize(width, height + kBelowButtons);
}

void KTLoginSwitchView::layoutViews()
{
    KTBaseView::layoutViews();
    if (m_titleArray.isEmpty())
        return;
    // Attached again: the same buttons are placed again rather than built anew.
    if (m_titleButtonArray.isEmpty()) {
        for (int i = 0; i < m_titleArray.size(); ++i) {
            auto *button = new QPushButton(contentView());
            button->setFlat(true);
            button->setFocusPolicy(Qt::NoFocus);
            button->setAttribute(Qt::WA_MacShowFocusRect, false);
            button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0px; }"));
            // The tag stores the button's index and is read back in e__switch.
            button->setProperty("tag", i);
            KTButtonCustom::setTitle(button, m_titleArray.at(i), i == 0 ? currentTitleFont() : otherTitleFont(),
                                     kTitleColor);
            connect(button, &QPushButton::clicked, this, [this, button] { e__switch(button); });
            m_titleButtonArray.append(button);
            // The underline is parented to the content view once, together with the first button.
            if (i == 0)
                tipView()->setParent(contentView());
        }
    }
    for (int i = 0; i < m_titleButtonArray.size(); ++i) {
        QPushButton *button = m_titleButtonArray.at(i);
        if (!button)
            continue;
        const bool first = i == 0;
        KTPlacement::place(button, [first](const QSize &c, const QWidget *b) {
            const int w = b->sizeHint().width();
            // The height leaves kBelowButtons free and never goes negative.
            const int h = std::max(0, c.height() - kBelowButtons);
            return QRect(first ? 0 : c.width() - w, 0, w, h);
        });
        button->show();
    }
    // Placed after every button, so that its rule reads their final geometry.
    QPushButton *current = m_titleButtonArray.value(int(m_currentIndex));
    // If m_currentIndex is out of range, the underline falls back to the first button.
    placeTip(current ? current : m_titleButtonArray.first().data());
    tipView()->show();
    updateGeometry();
}

QRect KTLoginSwitchView::tipRectUnder(const QWidget *button) const
{
    const QRect b = button->geometry();
    // The underline is half the button's width, centred under it and kTipGap below it. For
    // example, a button at x 0 of size 60×20 gives the rect (15, 26, 30, 3).
    const int width = int(std::lround(b.width() / 2.0));
    const double centre = b.x() + b.width() / 2.0;
    const int top = int(std::lround(b.y() + b.height() + kTipGap));
    return QRect(int(std::lround(centre - width / 2.0)), top, width, kTipHeight);
}

void KTLoginSwitchView::placeTip(QPushButton *button)
{
    // If the button is destroyed, the underline keeps its current geometry.
    QPointer<QPushButton> guard(button);
    KTPlacement::place(tipView(), [this, guard](const QSize &, const QWidget *tip) {
        // While the underline slides, a new layout pass leaves it where the slide has it.
        if (m_tipAnimation)
            return tip->geometry();
        return guard ? tipRectUnder(guard) : tip->geometry();
    });
}

void KTLoginSwitchView::e__switch(QPushButton *sender)
{
    if (!sender)
        return;
    const long tag = sender->property("tag").toInt();
    // Clicking the current title changes nothing and does not reach the delegate.
    if (tag == m_currentIndex)
        return;
    m_currentIndex = tag;
    // Every title is reset to the smaller font first, then the clicked one gets the current font.
    for (QPushButton *button : titleButtonArray())
        KTButtonCustom::setTitle(button, button->text(), otherTitleFont(), kTitleColor);
    KTButtonCustom::setTitle(sender, sender->text(), currentTitleFont(), kTitleColor);
    // The bolder title is wider: its button gets its new size before the underline aims at it.
    KTPlacement::apply(contentView());

    QWidget *tip = tipView();
    const QRect from = tip->geometry();
    // A slide still running is stopped. It was started with DeleteWhenStopped.
    if (m_tipAnimation)
        m_tipAnimation->stop();
    auto *animation = new QPropertyAnimation(tip, "geometry", this);
    m_tipAnimation = animation;
    // The rule is installed after m_tipAnimation is set, so layout passes during the slide leave
    // the underline where the animation puts it.
    placeTip(sender);
    animation->setDuration(kSwitchDuration);
    animation->setEasingCurve(KTEaseInEaseOut());
    animation->setStartValue(from);
    animation->setEndValue(tipRectUnder(sender));
    // Once the slide ends, placement is applied once more.
    connect(animation, &QPropertyAnimation::finished, this, [this] { KTPlacement::apply(contentView()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);

    if (KTLoginSwitchViewDelegate *d = delegate())
        d->switchView(this, m_currentIndex);
}
