/*
 * Shows a translucent dark box holding a spinner and word-wrapped white text, centred horizontally
 * and 24 pixels below the host's top. The placement rule calls boxSize, which lays out the spinner
 * and label inside the box and returns the box's size, so the children are repositioned every time
 * the box is placed.
 */
#include "KTWaitSignView.h"

#include "KTLabel.h"
#include "KTSpinnerView.h"
#include "KTViewStyle.h"
#include "platform/KTPlacement.h"

#include <QPainter>

namespace {
constexpr int kInset = 10;
constexpr int kSpinner = 18;
constexpr int kGap = 8;
constexpr int kTopMargin = 24;
} // namespace

KTWaitSignView::KTWaitSignView(const QString &text, QWidget *host)
    : QWidget(host), m_spinner(new KTSpinnerView(this)), m_label(new KTLabel(text, this))
{
    setObjectName(QStringLiteral("KTWaitSign"));
    // Clicks pass through to the window beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setWordWrap(true);
    m_label->setFont(KTViewStyle::systemFont(13));
    KTViewStyle::setTextColor(m_label, Qt::white);
    m_spinner->startAnimation();
    KTPlacement::place(this, [](const QSize &c, const QWidget *w) {
        const QSize size = static_cast<const KTWaitSignView *>(w)->boxSize();
        return QRect((c.width() - size.width()) / 2, kTopMargin, size.width(), size.height());
    });
    // Lifted above the host's existing children.
    raise();
    show();
}

QString KTWaitSignView::text() const
{
    return m_label->text();
}

QSize KTWaitSignView::boxSize() const
{
    const QFontMetrics fm(m_label->font());
    // The text width is its one-line width plus 1, capped at 320 so that longer text wraps.
    const int textWidth = std::min(fm.horizontalAdvance(m_label->text()) + 1, kMaxTextWidth);
    // The height is the label's wrapped height at that width, at least the spinner's 18.
    const int textHeight = std::max(m_label->heightForWidth(textWidth), kSpinner);
    // The spinner is centred vertically on the text: text 40 high puts it at y = 10 + 11 = 21.
    m_spinner->setGeometry(kInset, kInset + (textHeight - kSpinner) / 2, kSpinner, kSpinner);
    m_label->setGeometry(kInset + kSpinner + kGap, kInset, textWidth, textHeight);
    // For example, text 100x18 gives a box of 100+18+8+20 = 146 by 18+20 = 38.
    return QSize(textWidth + kSpinner + kGap + 2 * kInset, textHeight + 2 * kInset);
}

void KTWaitSignView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(0.7 * 255)));
    p.drawRoundedRect(rect(), 6, 6);
}
