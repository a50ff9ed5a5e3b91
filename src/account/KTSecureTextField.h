#pragma once

#include "KTSecureTextFieldDelegate.h"
#include "shell/KTBaseView.h"

#include <QPointer>

class QLineEdit;

// A password field that shows its text as typed or hidden behind bullets, switching without
// losing the text: two line edits on top of each other, exactly one visible. Every edit,
// Return and Tab of the student is reported to the delegate; Return and Tab then take their
// ordinary course too (Tab moves the focus on).
//
// Make it with KTBaseView::create<KTSecureTextField>(); callers give it its size and place.
class KTSecureTextField : public KTBaseView {
    Q_OBJECT
public:
    explicit KTSecureTextField(QWidget *parent = nullptr);
    ~KTSecureTextField() override;

    QLineEdit *normalTextField();
    QLineEdit *secureTextField();

    bool secureTextEntry() const { return m_secureTextEntry; }
    void setSecureTextEntry(bool secure);

    // Read from the visible field; written to both.
    QString stringValue() const;
    void setStringValue(const QString &text);
    QString placeholderString() const { return m_placeholderString; }
    void setPlaceholderString(const QString &text);

    // Puts the caret into the visible field.
    void becomeFirst();

    // Held without ownership; a destroyed delegate is simply absent.
    KTSecureTextFieldDelegate *delegate() const;
    void setDelegate(KTSecureTextFieldDelegate *delegate);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void setupData() override;
    void layoutViews() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *makeField(bool secure);
    void textFieldDidChange();

    QPointer<QLineEdit> m_normalTextField;
    QPointer<QLineEdit> m_secureTextField;
    bool m_secureTextEntry = false;
    QString m_stringValue;
    QString m_placeholderString;
    KTWeakDelegate<KTSecureTextFieldDelegate> m_delegate;
};
