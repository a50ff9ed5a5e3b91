#pragma once

#include <QLineEdit>

// The personal centre's nickname field; knows whether the pointer is inside it (`bInside`),
// from the enter and leave events Qt sends for its bounds.
class KTPerUserNameTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit KTPerUserNameTextField(QWidget *parent = nullptr);

    bool bInside() const { return m_bInside; }
    void setBInside(bool inside) { m_bInside = inside; }

    // Whether an edit runs (the field takes typing).
    bool isEditing() const { return !isReadOnly(); }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_bInside = false;
};
