#pragma once

#include "KTPersonalContainerViewDelegate.h"

#include <QPointer>
#include <QWidget>

class KTPerUserNameTextField;

// The view that fills the personal centre. A mouse press on it (or on a part of it that does
// not take presses itself) outside the nickname field ends a running nickname edit. The press
// is not passed on.
class KTPersonalContainerView : public QWidget {
    Q_OBJECT
public:
    explicit KTPersonalContainerView(QWidget *parent = nullptr);

    // Held without ownership; a destroyed delegate is simply absent.
    KTPersonalContainerViewDelegate *delegate() const;
    void setDelegate(KTPersonalContainerViewDelegate *delegate);

    // The field whose edit a press outside ends.
    void setUserNameTextField(KTPerUserNameTextField *field) { m_userNameTextField = field; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    KTWeakDelegate<KTPersonalContainerViewDelegate> m_delegate;
    QPointer<KTPerUserNameTextField> m_userNameTextField;
};
