/*
 * Draws one day cell of a seven-day strip: a rounded background in the colour of the current look,
 * with a two-digit day and a short weekday name inside an upper box and a lesson count centred
 * below it. The three labels are made lazily through their getters, and the constructor installs
 * this object as their event filter before applying the model and the look. layoutViews reparents
 * the labels and registers placement rules with KTPlacement. Each resize or move of a label then
 * rescales its font to a fixed fraction of its parent's height, so the text follows the cell's
 * size.
 */
#include "KTDateChunkView.h"

#include "KTCalendar.h"
#include "KTDateModel.h"
#include "platform/KTPlacement.h"
#include "shell/KTBundle.h"
#include "shell/views/KTLabel.h"
#include "shell/views/KTViewStyle.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <cmath>

namespace {

const QColor kNormalText(149, 149, 149);
const QColor kSelectedBackground(49, 204, 172);
const QColor kTodayBackground(236, 249, 245);
constexpr qreal kCornerRadius = 2;

using KTViewStyle::setTextColor;

// Returns a rect of the widget's size hint with its left edge at x and its vertical centre on
// centreY; for example, a hint height of 14 and a centreY of 20 give a top of lround(13) = 13.
QRect hintRect(const QWidget *self, int x, double centreY)
{
    const QSize hint = self->sizeHint();
    return QRect(x, int(std::lround(centreY - hint.height() / 2.0)), hint.width(), hint.height());
}

} // namespace

KTDateChunkView::KTDateChunkView(std::shared_ptr<KTDateModel> model, quint64 option, QWidget *parent)
    : KTBaseView(parent)
{
    // Building the fields to watch their frames.
    dayTextField()->installEventFilter(this);
    weekTextField()->installEventFilter(this);
    lessonCountTextField()->installEventFilter(this);
    // setOption runs last because it recolours all three labels. An unknown option returns early,
    // which keeps the white background and the grey text from makeTextField.
    setModel(std::move(model));
    setOption(option);
}

KTDateChunkView::~KTDateChunkView() = default;

QLabel *KTDateChunkView::makeTextField()
{
    // Labels start hidden and in the Normal grey; layoutViews shows them only after they are
    // placed.
    auto *label = new KTLabel(this);
    setTextColor(label, kNormalText);
    label->hide();
    return label;
}

QLabel *KTDateChunkView::dayTextField()
{
    // QPointer becomes null if the label is deleted, so the next call builds a new one.
    if (!m_dayTextField)
        m_dayTextField = makeTextField();
    return m_dayTextField;
}

QLabel *KTDateChunkView::weekTextField()
{
    if (!m_weekTextField)
        m_weekTextField = makeTextField();
    return m_weekTextField;
}

QLabel *KTDateChunkView::lessonCountTextField()
{
    if (!m_lessonCountTextField) {
        m_lessonCountTextField = makeTextField();
        // Placeholder count of 0, shown until setModel writes the real count.
        m_lessonCountTextField->setText(QStringLiteral("%1: 0").arg(KTLocalizedString(QStringLiteral("COURSE"))));
    }
    return m_lessonCountTextField;
}

void KTDateChunkView::setModel(std::shared_ptr<KTDateModel> model)
{
    m_model = std::move(model);
    // A null model is stored, but the texts written by the previous model stay on screen.
    if (!m_model)
        return;
    lessonCountTextField()->setText(
        QStringLiteral("%1: %2").arg(KTLocalizedString(QStringLiteral("COURSE"))).arg(m_model->lessonCount()));
    const QDateTime local = m_model->date().toLocalTime();
    // An invalid date leaves the day and weekday empty. The day is zero-padded to width 2 in base
    // 10, so the 5th shows as "05".
    dayTextField()->setText(local.isValid() ? QStringLiteral("%1").arg(local.date().day(), 2, 10, QLatin1Char('0'))
                                            : QString());
    // "ddd" is the short weekday name of the locale ("Mon", "周一", "月").
    weekTextField()->setText(local.isValid() ? KTCalendar::interfaceLocale().toString(local.date(), QStringLiteral("ddd"))
                                             : QString());
}

void KTDateChunkView::setOption(quint64 option)
{
    // The option is stored before the switch, so option() reports even an unknown value while the
    // look stays on the last valid one.
    m_option = option;
    QColor background;
    QColor text;
    switch (option) {
    case Normal:
        background = Qt::white;
        text = kNormalText;
        break;
    case Selected:
        background = kSelectedBackground;
        text = Qt::white;
        break;
    case Today:
        background = kTodayBackground;
        text = Qt::black;
        break;
    default:
        return;
    }
    m_background = background;
    setTextColor(dayTextField(), text);
    setTextColor(weekTextField(), text);
    setTextColor(lessonCountTextField(), text);
    // paintEvent reads m_background, so a repaint is needed for the new colour to show.
    update();
}

void KTDateChunkView::layoutViews()
{
    KTBaseView::layoutViews();
    QWidget *content = contentView();
    // The box is built once; if it is deleted, QPointer turns null and the next layout makes a new
    // one.
    if (!m_upperBox)
        m_upperBox = new QWidget(content);
    QWidget *box = m_upperBox;
    KTPlacement::place(box, [](const QSize &c) {
        // The box takes 75% of the content width, is centred, and covers the top 56% of the
        // height; content of 80×50 gives width 60, x 10 and height 28.
        const int width = int(std::lround(0.75 * c.width()));
        return QRect(int(std::lround((c.width() - width) / 2.0)), 0, width, int(std::lround(0.56 * c.height())));
    });

    QLabel *day = dayTextField();
    day->setParent(box);
    // The day sits at the box's left edge, centred on 55% of the box height (1.1 × half), which is
    // slightly below the middle.
    KTPlacement::place(day, [](const QSize &c, const QWidget *self) { return hintRect(self, 0, 1.1 * c.height() / 2.0); });
    QLabel *week = weekTextField();
    week->setParent(box);
    // The weekday is right-aligned in the box at the same height as the day.
    KTPlacement::place(week, [](const QSize &c, const QWidget *self) {
        return hintRect(self, c.width() - self->sizeHint().width(), 1.1 * c.height() / 2.0);
    });
    QLabel *count = lessonCountTextField();
    count->setParent(content);
    // The count is centred under the box. bottom() is inclusive, so bottom() + 1 is the first row
    // below the box. The rule reads box->geometry() when it runs, so its result depends on the box
    // having been placed already.
    KTPlacement::place(count, [box](const QSize &c, const QWidget *self) {
        const QSize hint = self->sizeHint();
        return QRect(int(std::lround((c.width() - hint.width()) / 2.0)), box->geometry().bottom() + 1, hint.width(),
                     hint.height());
    });
    box->show();
    day->show();
    week->show();
    count->show();
    KTPlacement::apply(content);
}

bool KTDateChunkView::eventFilter(QObject *watched, QEvent *event)
{
    // Only Resize and Move trigger a font rescale. The event always goes on to the base filter, so
    // nothing is consumed here.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        frameDidChange(watched);
    return KTBaseView::eventFilter(watched, event);
}

void KTDateChunkView::frameDidChange(QObject *object)
{
    // Each label has its own font-to-parent-height ratio; other watched objects are ignored.
    double factor = 0;
    if (object == m_dayTextField)
        factor = 0.54;
    else if (object == m_weekTextField)
        factor = 0.37;
    else if (object == m_lessonCountTextField)
        factor = 0.19;
    else
        return;
    auto *label = static_cast<QLabel *>(object);
    const QWidget *parent = label->parentWidget();
    // A missing parent, or one with no height, would give a font size of zero or less, so the
    // label is left alone. For example, the day label in a 28-pixel box gets 0.54 × 28 ≈ 15.1.
    if (!parent || parent->height() <= 0)
        return;
    label->setFont(KTViewStyle::systemFont(factor * parent->height()));
}

void KTDateChunkView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With no pen, the whole rect is filled in the look's background and the labels paint on top.
    p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    p.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}
