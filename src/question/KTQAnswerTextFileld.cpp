/*
 * Provides a transparent answer editor that keeps text within a per-kind limit and mirrors it into
 * the number button. setStringValue and the trimming in textDidChange raise m_settingText, so
 * their own setPlainText calls are not taken as typing. m_lastText lets only real changes reach
 * the button and the change notification. When the field takes focus before submission, it posts
 * the answer-respond notification.
 */
#include "KTQAnswerTextFileld.h"

#include "homework/KTWorkSerialButton.h"
#include "platform/KTNotificationCenter.h"
#include "question/KTQuestionNotifications.h"
#include "shell/KTBundle.h"
#include "shell/views/KTViewStyle.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

KTQAnswerTextFileld::KTQAnswerTextFileld(KTWorkSerialButton *btnSelected, QWidget *parent)
    : QPlainTextEdit(parent), m_btnSelected(btnSelected)
{
    setFrameShape(QFrame::NoFrame);
    setFont(KTViewStyle::systemFont(12));
    document()->setDocumentMargin(0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // The box behind draws the background; a style sheet here would hide the text colour.
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    KTViewStyle::setTextColor(this, QColor(118, 126, 145));
    // Without a button the comprehensive placeholder applies, as does the 1000 limit in limit().
    const bool fillIn = m_btnSelected && m_btnSelected->quesionModel()->type() == 3;
    setPlaceholderText(KTLocalizedString(fillIn ? QStringLiteral("ENTER_ANSWER") : QStringLiteral("ENTER_ANSWER_COMPREHENSIVE")));
    setEditable(false);
    connect(this, &QPlainTextEdit::textChanged, this, &KTQAnswerTextFileld::textDidChange);
}

void KTQAnswerTextFileld::setEditable(bool editable)
{
    setReadOnly(!editable);
    setTextInteractionFlags(editable ? Qt::TextEditorInteraction : Qt::TextSelectableByMouse);
}

int KTQAnswerTextFileld::limit() const
{
    return m_btnSelected && m_btnSelected->quesionModel()->type() == 3 ? 500 : 1000;
}

QString KTQAnswerTextFileld::cutToLimit(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    int end = limit;
    // Steps back one when the cut would split a pair: with limit 3 and a pair at positions 2 and
    // 3, only 2 units are kept.
    if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        --end;
    return text.left(end);
}

void KTQAnswerTextFileld::setStringValue(const QString &text)
{
    m_settingText = true;
    setPlainText(text);
    m_lastText = text;
    m_settingText = false;
}

void KTQAnswerTextFileld::textDidChange()
{
    if (m_settingText)
        return;
    QString text = toPlainText();
    const QString cut = cutToLimit(text, limit());
    if (cut.size() != text.size()) {
        m_settingText = true;
        setPlainText(cut);
        // Moved to the end so typing goes on after the kept text.
        moveCursor(QTextCursor::End);
        m_settingText = false;
        text = cut;
    }
    // Only a real change of the text is announced; the page lays itself out on each.
    if (text == m_lastText)
        return;
    m_lastText = text;
    if (m_btnSelected)
        m_btnSelected->setOpitionText(text);
    postNoti();
}

void KTQAnswerTextFileld::postNoti()
{
    KTNotificationCenter::defaultCenter().post(knotification_answertxtchanged);
}

void KTQAnswerTextFileld::focusInEvent(QFocusEvent *event)
{
    // Only before submission; the container views answer by taking their plain border.
    if (m_btnSelected && !m_btnSelected->bSubmited())
        KTNotificationCenter::defaultCenter().post(knotification_answerrespond);
    QPlainTextEdit::focusInEvent(event);
}
