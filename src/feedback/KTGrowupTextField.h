#pragma once

#include "KTGrowupTextFieldDelegate.h"

#include <QTextEdit>

// The multi-line opinion field: plain text of at most kMaxLength UTF-16 units, whatever is
// typed or pasted; Return starts a new line. After each change it tells its delegate, which
// fits the field's height to the text.
class KTGrowupTextField : public QTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 1500;

    explicit KTGrowupTextField(QWidget *parent = nullptr);

    QString stringValue() const { return toPlainText(); }
    void setGrowDelegate(KTGrowupTextFieldDelegate *delegate) { m_growDelegate = delegate; }
    KTGrowupTextFieldDelegate *growDelegate() const { return m_growDelegate.get(); }

    // The height `text` needs at `width` in the field's font and margins; reads nothing else
    // of the field.
    qreal heightForTextFieldLayerWidth(qreal width, const QString &text) const;

    // The first `max` UTF-16 units of `text`, one fewer when the cut would split a character.
    static int cappedLength(const QString &text, int max = kMaxLength);

private:
    void textDidChange();

    KTWeakDelegate<KTGrowupTextFieldDelegate> m_growDelegate;
    bool m_capping = false;
};
