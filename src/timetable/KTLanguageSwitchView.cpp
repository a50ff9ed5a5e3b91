/*
 * Lays out the three language names in a box that is as tall as the switch and 8.4 times as wide,
 * with "/" separators between them. Each name is placed right after the separator before it, and
 * each separator right after the name before it, so placement runs as a chain from left to right.
 * Font sizes follow the box height, with the chosen language in bold. They are recomputed from the
 * event filter whenever a button is resized or moved. A click calls setLanguage(), which restyles
 * the names, stores the language through KTLanguageManager and tells the delegate.
 */
#include "KTLanguageSwitchView.h"

#include "KTLanguageSwitchViewDelegate.h"
#include "platform/KTPlacement.h"
#include "shell/KTButton.h"
#include "shell/KTButtonCustom.h"
#include "shell/KTLanguageManager.h"
#include "shell/views/KTViewStyle.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace {

const QColor kTextColour(82, 82, 82);
const char *const kTag = "tag";

quint64 tagOf(const QObject *object)
{
    // A missing tag reads as 0, the first language's code.
    return object->property(kTag).toULongLong();
}

using KTViewStyle::systemFont;

// A borderless button that is its title: as wide as the text, drawn without any bevel.
class LanguageButton : public KTButton {
public:
    explicit LanguageButton(QWidget *parent) : KTButton(parent) { setFlat(true); }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // The width is the title's horizontal advance plus 4 px; the height is one line of the
        // font.
        return QSize(metrics.horizontalAdvance(text()) + 4, metrics.height());
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::ButtonText));
        // Only the title is drawn, with no frame and no pressed look.
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

} // namespace

KTLanguageSwitchView::KTLanguageSwitchView(QWidget *parent) : KTBaseView(parent)
{
    // The language in use shows as chosen, also one that follows the system; nothing is stored.
    m_language = KTLanguageManager::sharedInstance().currentLanguage();
}

const QMap<quint64, QString> &KTLanguageSwitchView::optionDictionary()
{
    // The dictionary is filled on the first call and reused after that.
    if (m_optionDictionary.isEmpty()) {
        m_optionDictionary = {
            {0, QStringLiteral("简体中文")},
            {1, QStringLiteral("日本語")},
            {2, QStringLiteral("English")},
        };
    }
    return m_optionDictionary;
}

void KTLanguageSwitchView::layoutViews()
{
    KTBaseView::layoutViews();
    // The box and its children are built once; m_box marks that this has happened.
    if (m_box)
        return;
    QWidget *box = new QWidget(contentView());
    box->setObjectName(QStringLiteral("box"));
    m_box = box;
    // For example, a switch 30 px tall gets a box 252 px wide, centred horizontally.
    KTPlacement::place(box, KTRule().heightOf(1.0).widthByOwnHeight(kBoxWidthByHeight).centreX().top(0));

    const QMap<quint64, QString> &names = optionDictionary();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const quint64 code = it.key();
        auto *button = new LanguageButton(box);
        button->setObjectName(QStringLiteral("language%1").arg(code));
        button->setProperty(kTag, code);
        KTButtonCustom::setTitle(button, it.value(), systemFont(10, false), kTextColour);
        connect(button, &QPushButton::clicked, this, [this, button] { e__action(button); });
        button->installEventFilter(this);
        m_buttonArray.append(button);
        placeButton(button);
        button->show();

        // A separator follows every code except the last: codes 0 and 1 get one, code 2 does not.
        if (code + 1 < quint64(names.size())) {
            auto *separator = new QLabel(QStringLiteral("/"), box);
            separator->setObjectName(QStringLiteral("separator"));
            // The separator after code c is tagged c + 1000; separatorBefore() finds it again from
            // c + 1.
            separator->setProperty(kTag, code + kSeparatorTagBase);
            separator->setAlignment(Qt::AlignCenter);
            KTViewStyle::setTextColor(separator, kTextColour);
            // If the button has gone, the separator's rule falls back to x = 0.
            QPointer<QPushButton> left = button;
            KTPlacement::place(separator, [left](const QSize &c, const QWidget *self) {
                const int width = int(std::lround(kSeparatorWidth * c.width()));
                const int height = self->sizeHint().height();
                const int x = left ? left->geometry().right() + 1 : 0;
                // The vertical centre sits at 0.9 of half the height, slightly above the middle. A
                // 30 px box gives lround(13.5) = 14.
                const int centreY = int(std::lround(0.9 * c.height() / 2.0));
                return QRect(x, centreY - height / 2, width, height);
            });
            separator->show();
        }
    }
    box->show();
}

QWidget *KTLanguageSwitchView::separatorBefore(quint64 code) const
{
    // Code 0 has no separator before it, and there is none of any kind before the first layout.
    if (code == 0 || !m_box)
        return nullptr;
    for (QWidget *child : m_box->findChildren<QWidget *>(QStringLiteral("separator"), Qt::FindDirectChildrenOnly)) {
        // The separator before code c is tagged c + 999; for example, code 2 finds 1001.
        if (tagOf(child) == code + kSeparatorTagBase - 1)
            return child;
    }
    return nullptr;
}

void KTLanguageSwitchView::placeButton(QPushButton *button)
{
    // The loop makes each separator right after its button, so when code c's button is placed, the
    // separator from code c − 1 already exists.
    QPointer<QWidget> separator = separatorBefore(tagOf(button));
    const bool first = tagOf(button) == 0;
    KTPlacement::place(button, [separator, first](const QSize &c, const QWidget *self) {
        // Code 0 starts at the left edge; every later name starts one pixel past the right edge of
        // its separator.
        const int x = first || !separator ? 0 : separator->geometry().right() + 1;
        return QRect(x, 0, self->sizeHint().width(), c.height());
    });
}

void KTLanguageSwitchView::frameDidChange(QPushButton *button)
{
    const double height = m_box ? m_box->height() : 0;
    const bool chosen = tagOf(button) == m_language;
    // For example, a 30 px box gives 18.3 for the chosen name and 16.8 for the others; before the
    // first layout the height is 0.
    const double size = (chosen ? kBoldFontByHeight : kRegularFontByHeight) * height;
    const QFont font = systemFont(size, chosen);
    // An unchanged font is skipped, so the title is not set again on every resize or move.
    if (button->font() == font)
        return;
    KTButtonCustom::setTitle(button, button->text(), font, kTextColour);
}

bool KTLanguageSwitchView::eventFilter(QObject *watched, QEvent *event)
{
    // Resizes and moves of the language buttons trigger a restyle; every event is still passed on.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        auto *button = qobject_cast<QPushButton *>(watched);
        if (button && m_buttonArray.contains(button))
            frameDidChange(button);
    }
    return KTBaseView::eventFilter(watched, event);
}

void KTLanguageSwitchView::setLanguage(quint64 language)
{
    if (language == m_language)
        return;
    m_language = language;
    // Bold and regular names differ in width, so every name is re-placed and restyled, and the
    // chain is then applied to the box.
    for (QPushButton *button : std::as_const(m_buttonArray)) {
        placeButton(button);
        frameDidChange(button);
    }
    if (m_box)
        KTPlacement::apply(m_box);
    // The language is stored before the delegate runs, which matches what the delegate's contract
    // promises.
    KTLanguageManager::sharedInstance().setCurrentLanguage(uint(language));
    if (m_delegate)
        m_delegate->languageChanged(language);
}

void KTLanguageSwitchView::e__action(QPushButton *button)
{
    setLanguage(tagOf(button));
}
