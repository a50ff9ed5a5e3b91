/*
 * A pill-shaped row for one option of a choice question, with its label inside a 17-pixel margin
 * on each side. Before submission a click toggles the choice and reports it to the delegate. For
 * exclusive question types, choosing posts kNotification_cancelSelected so the other rows clear
 * themselves. After submission, updateStatus colours the row from the saved answer and the
 * option's correctStatus, and hover and clicks do nothing.
 */
#include "KTQOpitionsView.h"

#include "homework/KTWorkSerialButton.h"
#include "platform/KTNotificationCenter.h"
#include "question/KTQuestionNotifications.h"
#include "question/KTWorkQuestionView.h"
#include "shell/views/KTLabel.h"
#include "shell/views/KTViewStyle.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kNormal(246, 247, 251);
const QColor kNormalText(48, 55, 83);
const QColor kChosen(49, 204, 172);
const QColor kRightFill(243, 255, 249), kRightBorder(163, 235, 198), kRightText(0, 193, 93);
const QColor kWrongFill(255, 238, 238), kWrongBorder(255, 164, 164), kWrongText(255, 90, 90);
} // namespace

KTQOpitionsView::KTQOpitionsView(KTWorkSerialButton *btnSelected, const std::shared_ptr<KTOpitionsModel> &opitionModel,
                                 qint64 index, QWidget *parent)
    : QWidget(parent), m_btnSelected(btnSelected), m_opitionModel(opitionModel)
{
    m_opition = QStringLiteral("%1.  %2").arg(KTWorkQuestionView::opitionStart(index), m_opitionModel->qDescription());
    // Each option records its question's id, which updateStatus later matches against the saved
    // answers.
    m_opitionModel->setQuestionId(btnSelected->quesionModel()->id());
    m_txtOpition = new KTLabel(m_opition, this);
    m_txtOpition->setFont(KTViewStyle::systemFont(12));
    m_txtOpition->setWordWrap(true);
    m_txtOpition->setAttribute(Qt::WA_TransparentForMouseEvents);
    setColors(kNormal, kNormal, kNormalText);
    setAttribute(Qt::WA_Hover, !submitted());
    if (exclusive()) {
        KTNotificationCenter::defaultCenter().addObserver(
            this, kNotification_cancelSelected, [this](const KTNotification &note) {
                // Every other exclusive row clears itself and reports 0; the row that posted sees
                // its own id and stays chosen.
                if (note.userInfo.value(QStringLiteral("opitionId")).toLongLong() == m_opitionModel->id())
                    return;
                m_bSelected = false;
                setColors(kNormal, kNormal, textColor());
                if (auto *delegate = m_delegate.get())
                    delegate->saveOpitionId(QString::number(m_opitionModel->id()), 0);
            });
    }
    updateStatus();
}

bool KTQOpitionsView::submitted() const
{
    // A button that has gone away counts as not submitted.
    return m_btnSelected && m_btnSelected->bSubmited();
}

bool KTQOpitionsView::exclusive() const
{
    // Types 0 and 2 allow one choice; with no button the row falls back to 1 and allows several.
    const qint64 type = m_btnSelected ? m_btnSelected->quesionModel()->type() : 1;
    return type == 0 || type == 2;
}

QColor KTQOpitionsView::textColor() const
{
    return m_txtOpition->palette().color(QPalette::WindowText);
}

double KTQOpitionsView::ownWidth() const
{
    // 34 is the 17-pixel margin on each side that resizeEvent leaves around the label.
    return QFontMetricsF(KTViewStyle::systemFont(12)).horizontalAdvance(m_opition) + 34;
}

bool KTQOpitionsView::chosenIn(qint64 opitionId, const QString &optionIds)
{
    const QStringList ids = optionIds.split(QLatin1Char(','));
    for (const QString &id : ids) {
        bool ok = false;
        // The ok check matters: for "3, 12" and id 12, the trimmed "12" matches, while an empty or
        // non-numeric piece parses as 0 and must not match id 0.
        if (id.trimmed().toLongLong(&ok) == opitionId && ok)
            return true;
    }
    return false;
}

void KTQOpitionsView::setColors(const QColor &background, const QColor &border, const QColor &text)
{
    m_background = background;
    m_border = border;
    KTViewStyle::setTextColor(m_txtOpition, text);
    update();
}

void KTQOpitionsView::showChosen()
{
    if (submitted())
        return;
    m_bSelected = true;
    setColors(kChosen, kChosen, textColor());
}

void KTQOpitionsView::updateStatus()
{
    if (!submitted())
        return;
    const auto work = m_btnSelected->homeworkModel() ? m_btnSelected->homeworkModel()->userWork() : nullptr;
    if (work) {
        for (const auto &answer : work->userAnswerList()) {
            // Wrong colours only when this option's id is among the answer's optionIds for the
            // same question and the option is not marked correct.
            if (answer && answer->questionId() == m_opitionModel->questionId() && m_opitionModel->correctStatus() == 0
                && chosenIn(m_opitionModel->id(), answer->optionIds()))
                setColors(kWrongFill, kWrongBorder, kWrongText);
        }
    }
    // Applied last, so a correct option shows the right colours whether or not it was chosen.
    if (m_opitionModel->correctStatus() == 1)
        setColors(kRightFill, kRightBorder, kRightText);
}

void KTQOpitionsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A radius of half the height makes both ends round.
    const double radius = height() / 2.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(path, m_background);
    painter.setPen(QPen(m_border, 1));
    painter.drawPath(path);
}

void KTQOpitionsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_txtOpition->setGeometry(17, 0, qMax(0, width() - 34), height());
}

void KTQOpitionsView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (submitted())
        return;
    m_bSelected = !m_bSelected;
    const QString id = QString::number(m_opitionModel->id());
    if (exclusive()) {
        if (!m_bSelected) {
            // A single choice cannot be emptied by clicking it again.
            m_bSelected = true;
            return;
        }
        // Posted before this row recolours itself; this row ignores the note because the note
        // carries its own id.
        KTNotificationCenter::defaultCenter().post(kNotification_cancelSelected, {},
                                                   {{QStringLiteral("opitionId"), m_opitionModel->id()}});
        setColors(kChosen, kChosen, textColor());
        if (auto *delegate = m_delegate.get())
            delegate->saveOpitionId(id, 1);
        return;
    }
    if (m_bSelected)
        setColors(kChosen, kChosen, textColor());
    else
        setColors(kNormal, kNormal, textColor());
    if (auto *delegate = m_delegate.get())
        delegate->saveOpitionId(id, m_bSelected ? 1 : 0);
}

void KTQOpitionsView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void KTQOpitionsView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (submitted())
        return;
    // Hover changes only the border; the background and m_bSelected stay as they are.
    m_border = kChosen;
    update();
}

void KTQOpitionsView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (submitted())
        return;
    m_border = kNormal;
    update();
}
