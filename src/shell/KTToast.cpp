/*
 * Shows a short message in a box over the current window's content view. The box sizes itself from
 * its label's text and is placed at the rectangle that KTPlacement::centredRect gives. It stays
 * for kHoldMs, fades to transparent over kFadeMs, then deletes itself. It ignores the mouse, so
 * clicks pass to the window beneath.
 */
#include "KTToast.h"

#include "KTBaseViewController.h"
#include "KTCurrentWindow.h"
#include "platform/KTDispatch.h"
#include "platform/KTFade.h"
#include "platform/KTPlacement.h"
#include "shell/views/KTLabel.h"
#include "shell/views/KTViewStyle.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {

// Padding between the box's edge and its label, horizontal and vertical.
constexpr int kInsetX = 16;
constexpr int kInsetY = 8;

class KTToastBox : public QWidget {
public:
    explicit KTToastBox(const QString &text, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("KTToast"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_label = new KTLabel(text, this);
        m_label->setObjectName(QStringLiteral("KTToastLabel"));
        m_label->setWordWrap(true);
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setFont(KTViewStyle::systemFont(12));
        KTViewStyle::setTextColor(m_label, Qt::white);
    }

    // The label's width is its single-line width up to 240; longer texts wrap.
    QSize boxSize() const
    {
        const QFontMetrics fm(m_label->font());
        int textWidth = 0;
        for (const QString &line : m_label->text().split(QLatin1Char('\n')))
            textWidth = std::max(textWidth, fm.horizontalAdvance(line));
        const int labelWidth = std::min(textWidth + 1, KTToast::kMaxTextWidth);
        // An empty text gets no label height. Its label is 1 wide, so the box is 33 by 16, only
        // its insets.
        const int labelHeight = m_label->text().isEmpty() ? 0 : m_label->heightForWidth(labelWidth);
        // Working out the size also lays out the label, so the label is placed each time the
        // placement callback asks for the size.
        m_label->setGeometry(kInsetX, kInsetY, labelWidth, labelHeight);
        return QSize(labelWidth + 2 * kInsetX, labelHeight + 2 * kInsetY);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Black at 60 % opacity, an alpha of 153.
        p.setBrush(QColor(0, 0, 0, int(0.6 * 255)));
        p.drawRoundedRect(rect(), 3, 3);
    }

private:
    QLabel *m_label;
};

} // namespace

void KTToast::show(const QString &text)
{
    KTBaseViewController *controller = KTCurrentWindow::contentViewController();
    if (!controller)
        return;
    QWidget *host = controller->view();
    auto *box = new KTToastBox(text, host);
    KTPlacement::place(box, [](const QSize &c, const QWidget *w) {
        return KTPlacement::centredRect(c, static_cast<const KTToastBox *>(w)->boxSize());
    });
    box->raise();
    box->show();
    QPointer<QWidget> guard(box);
    // The guard is checked again when the fade ends, because the box may have gone with its host
    // during the fade.
    KTDispatch::after(kHoldMs, box, [guard] {
        KTFade::fade(guard, 1.0, 0.0, kFadeMs, [guard] {
            if (guard)
                guard->deleteLater();
        });
    });
}
