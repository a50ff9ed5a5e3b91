/*
 * Keeps two frameless line edits in its content view, one plain and one password-echo, placed on
 * top of each other; only the one matching m_secureTextEntry is visible. setSecureTextEntry copies
 * the text and focus from one field to the other, so switching keeps what was typed. The student's
 * own typing, Return and Tab reach the delegate through textEdited, returnPressed and an event
 * filter on both fields. Text set in code goes to both fields without telling the delegate.
 */
#include "KTSecureTextField.h"

#include "platform/KTPlacement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

KTSecureTextField::KTSecureTextField(QWidget *parent)
    : KTBaseView(parent)
{
    // Only the student's own edits are reported: textEdited is not raised by setText.
    connect(normalTextField(), &QLineEdit::textEdited, this, [this] { textFieldDidChange(); });
    // Calling the getters here creates both fields in the constructor, so later code always finds
    // them already made.
    connect(secureTextField(), &QLineEdit::textEdited, this, [this] { textFieldDidChange(); });
    for (QLineEdit *field : {normalTextField(), secureTextField()}) {
        // Return reaches the delegate from whichever field is visible.
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (KTSecureTextFieldDelegate *d = delegate())
                d->editFinished();
        });
    }
}

KTSecureTextField::~KTSecureTextField() = default;

QLineEdit *KTSecureTextField::makeField(bool secure)
{
    // Transparent base and no frame let the row drawn behind the field show through. The event
    // filter lets Tab be offered to the delegate before the field acts on it.
    auto *field = new QLineEdit(contentView());
    field->setFrame(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(pal);
    field->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
    field->installEventFilter(this);
    // The secure field starts hidden, so right after creation only the plain field shows, which
    // matches m_secureTextEntry being false.
    field->setVisible(!secure);
    return field;
}

QLineEdit *KTSecureTextField::normalTextField()
{
    if (!m_normalTextField)
        m_normalTextField = makeField(false);
    return m_normalTextField;
}

QLineEdit *KTSecureTextField::secureTextField()
{
    if (!m_secureTextField)
        m_secureTextField = makeField(true);
    return m_secureTextField;
}

QSize KTSecureTextField::sizeHint() const
{
    // The hint comes from the plain field; both fields share one rect, so either would do. It is
    // an invalid size only if the plain field has been destroyed.
    return m_normalTextField ? m_normalTextField->sizeHint() : QSize();
}

QSize KTSecureTextField::minimumSizeHint() const
{
    return m_normalTextField ? m_normalTextField->minimumSizeHint() : QSize();
}

void KTSecureTextField::setupData()
{
    KTBaseView::setupData();
    // Puts the field in plain-text mode. If it is already plain, the early return in
    // setSecureTextEntry makes this do nothing.
    setSecureTextEntry(false);
}

void KTSecureTextField::layoutViews()
{
    KTBaseView::layoutViews();
    for (QLineEdit *field : {normalTextField(), secureTextField()}) {
        // A field moved elsewhere is pulled back, so both always share the content view and the
        // same fill placement.
        if (field->parentWidget() != contentView())
            field->setParent(contentView());
        KTPlacement::place(field, KTPlacement::fill());
    }
    // Visibility is set again after placement so that exactly one field shows after every layout
    // pass.
    normalTextField()->setVisible(!m_secureTextEntry);
    secureTextField()->setVisible(m_secureTextEntry);
}

void KTSecureTextField::setSecureTextEntry(bool secure)
{
    // An unchanged mode returns at once, so the text is never copied onto itself and focus does
    // not jump.
    if (secure == m_secureTextEntry)
        return;
    m_secureTextEntry = secure;
    QLineEdit *from = secure ? normalTextField() : secureTextField();
    QLineEdit *to = secure ? secureTextField() : normalTextField();
    const bool hadFocus = from->hasFocus();
    // setText raises no textEdited, so the copy is not reported to the delegate as an edit.
    to->setText(from->text());
    to->setVisible(true);
    from->setVisible(false);
    // The caret stays in the field when the student flips the visibility while typing.
    if (hadFocus)
        to->setFocus(Qt::OtherFocusReason);
}

QString KTSecureTextField::stringValue() const
{
    // Reads the QPointers directly, because this is const and cannot create a field. A destroyed
    // field reads as an empty string.
    const QPointer<QLineEdit> &visible = m_secureTextEntry ? m_secureTextField : m_normalTextField;
    return visible ? visible->text() : QString();
}

void KTSecureTextField::setStringValue(const QString &text)
{
    m_stringValue = text;
    // Writing both fields keeps them equal, so a later switch of mode shows the same text.
    normalTextField()->setText(text);
    secureTextField()->setText(text);
}

void KTSecureTextField::setPlaceholderString(const QString &text)
{
    m_placeholderString = text;
    normalTextField()->setPlaceholderText(text);
    secureTextField()->setPlaceholderText(text);
}

void KTSecureTextField::becomeFirst()
{
    QLineEdit *field = m_secureTextEntry ? secureTextField() : normalTextField();
    field->setFocus(Qt::OtherFocusReason);
}

KTSecureTextFieldDelegate *KTSecureTextField::delegate() const
{
    // Empty once the delegate has been destroyed, which is why every caller checks the pointer
    // before using it.
    return m_delegate.get();
}

void KTSecureTextField::setDelegate(KTSecureTextFieldDelegate *delegate)
{
    m_delegate = delegate;
}

void KTSecureTextField::textFieldDidChange()
{
    if (KTSecureTextFieldDelegate *d = delegate())
        d->textField(this, stringValue());
}

bool KTSecureTextField::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on this field's own two line edits are looked at; everything else goes
    // straight to the base filter.
    if (event->type() == QEvent::KeyPress && (watched == m_normalTextField || watched == m_secureTextField)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only a plain Tab counts; Shift+Tab and Ctrl+Tab keep their usual meaning.
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
            if (KTSecureTextFieldDelegate *d = delegate()) {
                // The focused widget is read before and after the delegate call to tell whether
                // the delegate moved the focus itself.
                QWidget *before = QApplication::focusWidget();
                d->tabTextField(this);
                // A delegate that moved the focus itself has done what Tab does; moving on
                // from there as well would skip a field.
                if (QApplication::focusWidget() != before)
                    return true;
            }
        }
    }
    // Otherwise never handled here: the field's own handling follows (Tab moves the focus on).
    return KTBaseView::eventFilter(watched, event);
}
