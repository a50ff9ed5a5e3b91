/*
 * Plain-text editor that holds the opinion to a length limit. Each textChanged cuts the document
 * back to the capped length, then asks the delegate to refit the height. The height is measured on
 * a separate document, so the field's own layout stays untouched.
 */
#include "KTGrowupTextField.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>

KTGrowupTextField::KTGrowupTextField(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    connect(this, &QTextEdit::textChanged, this, &KTGrowupTextField::textDidChange);
}

int KTGrowupTextField::cappedLength(const QString &text, int max)
{
    if (text.size() <= max)
        return int(text.size());
    // With max 1500, if unit 1499 is a high surrogate, its low half at 1500 would be cut, so 1499
    // units are kept.
    return text.at(max - 1).isHighSurrogate() ? max - 1 : max;
}

void KTGrowupTextField::textDidChange()
{
    // Removing text fires textChanged again. This flag skips that nested call, so the delegate
    // hears of the change only once.
    if (m_capping)
        return;
    const QString text = toPlainText();
    const int keep = cappedLength(text);
    if (keep < text.size()) {
        m_capping = true;
        // Cut the document itself, so the caret and the undo history stay where they were.
        QTextCursor cursor(document());
        cursor.setPosition(keep);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        m_capping = false;
    }
    if (KTGrowupTextFieldDelegate *delegate = growDelegate())
        delegate->reHeight();
}

qreal KTGrowupTextField::heightForTextFieldLayerWidth(qreal width, const QString &text) const
{
    QTextDocument scratch;
    scratch.setDefaultFont(font());
    scratch.setDocumentMargin(document()->documentMargin());
    scratch.setPlainText(text);
    scratch.setTextWidth(width);
    return scratch.size().height();
}
