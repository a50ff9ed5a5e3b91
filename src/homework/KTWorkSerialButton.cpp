/*
 * Draws one question's number button and keeps its answer flags in line with the homework. The
 * constructor picks the question by serial and reads the saved answer and check through
 * initializedSetting; look turns the selected, submitted, right and checked flags into colours and
 * a mark for paintEvent, and each flag setter repaints. A press selects the button and posts its
 * serial through the notification center, where every other button's observer drops its own
 * selection.
 */
#include "KTWorkSerialButton.h"

#include "platform/KTDispatch.h"
#include "platform/KTNotificationCenter.h"
#include "shell/KTBundle.h"
#include "shell/KTImage.h"
#include "shell/views/KTViewStyle.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kSelected(0x31, 0xCC, 0xAC);
const QColor kNumber(0x52, 0x52, 0x52);
const QColor kIdleBorder(0xE4, 0xE6, 0xEE);
const QColor kRightFill(0xF3, 0xFF, 0xF9);
const QColor kRightBorder(0xA3, 0xEB, 0xC6);
const QColor kWrongFill(0xFF, 0xF5, 0xF5);
const QColor kWrongBorder(0xFF, 0xA4, 0xA4);
const QColor kPendingFill(0xFF, 0xF6, 0xEA);
const QColor kPendingBorder(0xFF, 0xE6, 0xC4);
const QColor kCheckedText(0x00, 0xC1, 0x5D);
constexpr qint64 kComprehensive = 8;
} // namespace

KTWorkSerialButton::KTWorkSerialButton(const std::shared_ptr<KTHomeworkModel> &homework, qint64 serial,
                                       QWidget *parent)
    : QPushButton(parent), m_homeworkModel(homework), m_serialNum(serial)
{
    if (m_homeworkModel) {
        const auto questions = m_homeworkModel->qmsQuestionList();
        if (serial >= 1 && serial <= questions.size())
            m_quesionModel = questions.at(serial - 1);
    }
    if (!m_quesionModel)
        m_quesionModel = std::make_shared<KTQuestionModel>();
    setFocusPolicy(Qt::NoFocus);
    setFlat(true);
    initializedSetting();
    KTNotificationCenter::defaultCenter().addObserver(
        this, kNotification_workserialselected, [this](const KTNotification &note) {
            // This button's own post reaches it too; the equal serial keeps it selected.
            if (note.userInfo.value(QStringLiteral("selected")).toLongLong() != m_serialNum && m_bSelected)
                setBSelected(false);
        });
}

void KTWorkSerialButton::initializedSetting()
{
    const std::shared_ptr<KTUserWorkModel> work = m_homeworkModel ? m_homeworkModel->userWork() : nullptr;
    // Without a work record the flags stay as they are and nothing is repainted.
    if (!work)
        return;
    const qint64 questionId = m_quesionModel->id();
    // Only the first answer and the first check with this question's id count; correctStatus 1
    // alone marks the answer right.
    for (const auto &answer : work->userAnswerList()) {
        if (answer && answer->questionId() == questionId) {
            m_bSubmited = true;
            m_bRight = answer->correctStatus() == 1;
            m_userAnswerModel = answer;
            break;
        }
    }
    for (const auto &check : work->userCheckList()) {
        if (check && check->questionId() == questionId) {
            m_bChecked = true;
            m_userCheckModel = check;
            break;
        }
    }
    update();
}

void KTWorkSerialButton::setBRight(bool value)
{
    m_bRight = value;
    update();
}

void KTWorkSerialButton::setBSubmited(bool value)
{
    m_bSubmited = value;
    update();
}

void KTWorkSerialButton::setBSelected(bool value)
{
    m_bSelected = value;
    update();
}

void KTWorkSerialButton::setBChecked(bool value)
{
    m_bChecked = value;
    update();
}

KTWorkSerialButton::Look KTWorkSerialButton::look() const
{
    // The order of the cases matters: selection hides every answer state, an unsent question looks
    // idle, and only a question whose type equals kComprehensive waits for the teacher's check
    // instead of showing a right or wrong mark.
    if (m_bSelected)
        return {kSelected, kSelected, Qt::white, {}, false};
    if (!m_bSubmited)
        return {Qt::white, kIdleBorder, kNumber, {}, false};
    if (m_quesionModel->type() != kComprehensive) {
        if (m_bRight)
            return {kRightFill, kRightBorder, kNumber, QStringLiteral("Work_SerialRight"), false};
        return {kWrongFill, kWrongBorder, kNumber, QStringLiteral("Work_SerialWrong"), false};
    }
    if (m_bChecked)
        return {kRightFill, kRightBorder, kNumber, {}, true};
    return {kPendingFill, kPendingBorder, kNumber, {}, false};
}

QString KTWorkSerialButton::numberText() const
{
    // Pads to two digits: 7 gives "07", 12 stays "12", 123 stays "123".
    return QStringLiteral("%1").arg(m_serialNum, 2, 10, QLatin1Char('0'));
}

void KTWorkSerialButton::paintEvent(QPaintEvent *)
{
    const Look style = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting half a pixel puts the 1 px border on pixel centres, so it isn't cut at the
    // widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(frame, 4, 4);
    painter.fillPath(outline, style.fill);
    painter.setPen(QPen(style.border, 1));
    painter.drawPath(outline);

    const int w = width();
    const int h = height();
    painter.setFont(KTViewStyle::systemFont(14));
    painter.setPen(style.text);
    painter.drawText(QRect(10, 6, w, h), Qt::AlignLeft | Qt::AlignTop, numberText());

    if (!style.mark.isEmpty())
        KTImage::draw(&painter, QRect(90, 7, 16, 16), style.mark);
    if (style.checkedLabel) {
        const QString label = KTLocalizedString(QStringLiteral("CHECKED"));
        const QFont font = KTViewStyle::systemFont(12);
        const qreal labelWidth = QFontMetricsF(font).horizontalAdvance(label);
        painter.setFont(font);
        painter.setPen(kCheckedText);
        // Starting at w - labelWidth - 10 ends the label 10 px from the right edge.
        painter.drawText(QRectF(w - labelWidth - 10, 7, w, h), Qt::AlignLeft | Qt::AlignTop, label);
    }
}

void KTWorkSerialButton::mousePressEvent(QMouseEvent *event)
{
    // Other buttons are ignored so the press goes on to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    setBSelected(true);
    KTNotificationCenter::defaultCenter().post(kNotification_workserialselected, {},
                                               {{QStringLiteral("selected"), m_serialNum}});
    KTDispatch::async(this, [this] { emit actionTriggered(this); });
}

void KTWorkSerialButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The release is taken without the base handler, which never saw the press.
    event->accept();
}
