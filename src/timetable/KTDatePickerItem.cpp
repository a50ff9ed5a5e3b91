/*
 * Builds one month-picker day cell: a white widget holding a rounded container inset by one pixel,
 * a centred day number, and a small orange dot. loadView makes the subviews through their lazy
 * getters and registers their placement once. setModel writes the number, greys days outside the
 * month, tints today, and sends a lesson query whose reply shows or hides the dot. setSelected
 * picks the selected, today or plain look; "today" comes from the injected clock, or from the
 * system clock when none is set.
 */
#include "KTDatePickerItem.h"

#include "KTCalendar.h"
#include "KTDatePickerModel.h"
#include "platform/KTJsonValue.h"
#include "platform/KTPlacement.h"
#include "platform/KTSettings.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTUserModel.h"
#include "shell/views/KTLabel.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTViewStyle.h"

#include <QJsonObject>
#include <QLabel>
#include <cmath>

namespace {

const QColor kEnabledTitle(82, 82, 82);
const QColor kDisabledTitle(189, 189, 189);
const QColor kTodayBackground(234, 250, 247);
const QColor kSelectedBackground(49, 204, 172);
const QColor kTipColor(255, 122, 46);

QString utcText(const QDateTime &moment)
{
    // The time is written in UTC with a literal Z, so a local midnight at UTC+8 becomes 16:00:00Z
    // on the previous day.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

} // namespace

KTDatePickerItem::KTDatePickerItem(QWidget *parent)
    : QWidget(parent)
{
    // Subviews and their rules are built at construction, so the getters already return placed
    // views.
    loadView();
}

KTDatePickerItem::~KTDatePickerItem() = default;

KTRoundedView *KTDatePickerItem::containerView()
{
    if (!m_containerView) {
        m_containerView = new KTRoundedView(this);
        m_containerView->setCornerRadius(2);
        m_containerView->setBackgroundColor(Qt::white);
    }
    return m_containerView;
}

QLabel *KTDatePickerItem::titleTextField()
{
    if (!m_titleTextField) {
        // Starts with placeholder text until setModel writes the real day.
        m_titleTextField = new KTLabel(QStringLiteral("12"), containerView());
        m_titleTextField->setAlignment(Qt::AlignJustify);
        m_titleTextField->setFont(KTViewStyle::systemFont(10.6, QFont::DemiBold));
    }
    return m_titleTextField;
}

KTRoundedView *KTDatePickerItem::tipView()
{
    if (!m_tipView) {
        m_tipView = new KTRoundedView(containerView());
        m_tipView->setBackgroundColor(kTipColor);
        m_tipView->setCornerRadius(1.5);
        m_tipView->hide();
    }
    return m_tipView;
}

void KTDatePickerItem::loadView()
{
    // The flag makes this run only once, even if called again.
    if (m_isViewLayouted)
        return;
    m_isViewLayouted = true;
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    KTRoundedView *container = containerView();
    // The container fills the cell but leaves a 1-pixel margin on each side.
    KTPlacement::place(container, KTPlacement::fill(QMargins(1, 1, 1, 1)));
    QLabel *title = titleTextField();
    KTPlacement::place(title, [](const QSize &c, const QWidget *self) {
        const QSize hint = self->sizeHint();
        const double centreX = c.width() / 2.0;
        // The title is centred horizontally, with its centre at 42% of the container height; a
        // height of 24 puts the centre at 10.08.
        const double centreY = 0.84 * c.height() / 2.0;
        return QRect(int(std::lround(centreX - hint.width() / 2.0)), int(std::lround(centreY - hint.height() / 2.0)),
                     hint.width(), hint.height());
    });
    KTRoundedView *tip = tipView();
    KTPlacement::place(tip, [](const QSize &c) {
        const double centreX = c.width() / 2.0;
        const double centreY = 1.54 * c.height() / 2.0;
        // The dot is 3×3, centred at 77% of the height; at 24×24 the centre is (12, 18.48), which
        // gives x lround(10.5) = 11 and y lround(16.98) = 17.
        return QRect(int(std::lround(centreX - 1.5)), int(std::lround(centreY - 1.5)), 3, 3);
    });
    setTitleColor(kEnabledTitle);
}

void KTDatePickerItem::setTitleColor(const QColor &color)
{
    KTViewStyle::setTextColor(titleTextField(), color);
}

void KTDatePickerItem::setModel(std::shared_ptr<KTDatePickerModel> model)
{
    // A null model is ignored, and the current record and look stay as they are.
    if (!model)
        return;
    m_model = std::move(model);
    // The old dot is hidden before the new query, so the previous day's dot does not stay up while
    // the reply is pending.
    tipView()->hide();
    p__setTip(m_model->date());
    setTitleColor(m_model->enable() ? kEnabledTitle : kDisabledTitle);
    const QDateTime local = m_model->date().toLocalTime();
    titleTextField()->setText(local.isValid() ? QString::number(local.date().day()) : QString());
    // This overwrites any selected look; the grid calls setSelected(true) again after a reload.
    containerView()->setBackgroundColor(showsToday() ? kTodayBackground : QColor(Qt::white));
}

bool KTDatePickerItem::showsToday() const
{
    // False without a model; otherwise the day is compared with the injected clock, or the system
    // clock when none is set.
    return m_model && KTCalendar::isToday(m_model->date(), m_clock ? m_clock() : QDateTime::currentDateTime());
}

void KTDatePickerItem::setSelected(bool selected)
{
    // The flag is stored even without a model, but the look is applied only here; setModel does
    // not read m_selected.
    m_selected = selected;
    if (!m_model)
        return;
    if (selected) {
        containerView()->setBackgroundColor(kSelectedBackground);
        setTitleColor(Qt::white);
    } else if (showsToday()) {
        containerView()->setBackgroundColor(kTodayBackground);
        setTitleColor(kEnabledTitle);
    } else {
        containerView()->setBackgroundColor(Qt::white);
        setTitleColor(m_model->enable() ? kEnabledTitle : kDisabledTitle);
    }
}

void KTDatePickerItem::p__setTip(const QDateTime &date)
{
    KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient();
    // With no client or an invalid date, no query is sent and the dot stays hidden.
    if (!client || !date.isValid())
        return;
    const QString path = QStringLiteral("/lesson/api/v1/lessons/app/student/%1").arg(KTUserModel::sharedInstance().id());
    const KTSettings &settings = KTSettings::sharedInstance();
    QVariantMap params;
    params.insert(QStringLiteral("begin_time"), utcText(date));
    // The start of the next calendar day: a day around a clock change lasts 23 or 25 hours.
    params.insert(QStringLiteral("end_time"), utcText(KTCalendar::startOfDayAfter(date, 1)));
    params.insert(QStringLiteral("size"), 1000);
    params.insert(QStringLiteral("organization_id"), settings.organizationId);
    params.insert(QStringLiteral("institution_id"), settings.institutionId);
    // The guard lets the reply see whether the cell has been deleted before it touches it.
    QPointer<KTDatePickerItem> guard(this);
    client->GET(
        path, params,
        [guard, date](const QJsonValue &data) {
            // A cell handed another day meanwhile drops the reply of the day it showed before.
            if (!guard || !guard->m_model || guard->m_model->date() != date)
                return;
            const QJsonValue total = data.toObject().value(QLatin1String("total"));
            const qint64 count = KTJsonValue::toInt64(total);
            // The dot shows for any non-zero total and hides for zero.
            guard->tipView()->setVisible(count != 0);
        },
        nullptr, nullptr, this);
}
