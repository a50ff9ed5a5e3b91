/*
 * Draws a rounded box around the answer field, with colours chosen from the question's state at
 * construction. A submitted type-3 answer shows read-only in green or red by rightness, and
 * another submitted answer gets the plain border. An unsubmitted or edited one stays editable
 * without a border until an answer-respond notification gives it the plain border. The field is
 * re-centred on each resize or height change.
 */
#include "KTQAnswerContainerView.h"

#include "homework/KTWorkSerialButton.h"
#include "platform/KTNotificationCenter.h"
#include "question/KTQAnswerTextFileld.h"
#include "question/KTQuestionNotifications.h"
#include "shell/views/KTViewStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
const QColor kPlain(248, 249, 253);
const QColor kPlainBorder(228, 230, 238);
const QColor kText(118, 126, 145);
} // namespace

KTQAnswerContainerView::KTQAnswerContainerView(KTWorkSerialButton *btnSelected, QWidget *parent)
    : QWidget(parent), m_btnSelected(btnSelected)
{
    m_txtAnswer = new KTQAnswerTextFileld(btnSelected, this);
    m_background = kPlain;
    // A saved comprehensive answer being edited shows the edit, as an answer not saved yet.
    const bool editing = btnSelected->bEdit() && btnSelected->quesionModel()->type() != 3;
    if (btnSelected->bSubmited() && !editing) {
        m_borderWidth = 1;
        const auto answer = btnSelected->userAnswerModel();
        if (btnSelected->quesionModel()->type() == 3) {
            m_txtAnswer->setStringValue(answer ? answer->optionText() : QString());
            const bool right = btnSelected->bRight();
            m_background = right ? QColor(243, 255, 249) : QColor(255, 245, 245);
            m_border = right ? QColor(163, 235, 198) : QColor(255, 164, 164);
            KTViewStyle::setTextColor(m_txtAnswer, right ? QColor(0, 193, 93) : QColor(255, 90, 90));
        } else {
            m_border = kPlainBorder;
            if (answer)
                m_txtAnswer->setStringValue(answer->content());
        }
    } else {
        m_txtAnswer->setEditable(true);
        // The box shows what the student has typed so far for this question.
        m_txtAnswer->setStringValue(btnSelected->opitionText());
    }
    // The handler ignores which field posted, so every observing container takes the one-pixel
    // plain border.
    KTNotificationCenter::defaultCenter().addObserver(this, knotification_answerrespond, [this](const KTNotification &) {
        m_borderWidth = 1;
        m_border = kPlainBorder;
        update();
    });
    placeField();
}

void KTQAnswerContainerView::setFieldHeight(double height)
{
    m_fieldHeight = height;
    placeField();
}

void KTQAnswerContainerView::placeField()
{
    // A negative height means the layout has set none, so the font's line height plus one is used;
    // a set 20.2 rounds up to 21.
    const int fieldHeight = m_fieldHeight >= 0 ? int(std::ceil(m_fieldHeight)) : m_txtAnswer->fontMetrics().height() + 1;
    // Inset 12 px on each side and centred vertically; the width never goes below zero.
    m_txtAnswer->setGeometry(12, (height() - fieldHeight) / 2, qMax(0, width() - 24), fieldHeight);
}

void KTQAnswerContainerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset by half a pixel so a one-pixel antialiased border falls on whole pixels.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.fillPath(path, m_background);
    if (m_borderWidth > 0) {
        painter.setPen(QPen(m_border, m_borderWidth));
        painter.drawPath(path);
    }
}

void KTQAnswerContainerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeField();
}
