#pragma once

#include "KTSecureTextFieldDelegate.h"
#include "shell/KTBaseViewController.h"

#include <QHash>
#include <QPointer>

class QLabel;
class QPushButton;
class KTRoundedButton;
class KTRoundedView;
class KTSecureTextField;
class KTTipLabel;

// The password change of the main window: old password, new password and the new password
// again, checked in a fixed order, sent to the REST service, and on success back to the
// entrance window so that the student signs in with the new password. Every complaint shows
// in one tip line under the submit button.
//
// One change at a time: submits are ignored while a request runs and after a change succeeded.
// A password longer than 20 characters is refused with a tip rather than cut short.
class KTUpdatePasswordsViewController : public KTBaseViewController, public KTSecureTextFieldDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxPasswordLength = 20;

    QPushButton *btnBack();
    QWidget *containerView();
    QLabel *txtTitile();
    QWidget *oldPasswordContainerView();
    QWidget *enterNewPasswordContainerView();
    QWidget *againPasswordContainerView();
    KTSecureTextField *txtOldPassword();
    KTSecureTextField *txtNewPassword();
    KTSecureTextField *txtAgainPassword();
    KTRoundedButton *btnSubmit();
    KTTipLabel *txtTip();

    void backToPreview();
    void oldPasswordSwitch(QPushButton *sender);
    void enterNewPasswordSwitch(QPushButton *sender);
    void againPasswordSwitch(QPushButton *sender);
    void submitPwds();

    // True when the input may be sent; otherwise the reason is in the tip line.
    bool validateInput();
    // At least 6 characters, among them a capital and a small letter (A to Z, a to z).
    static bool validatePwdLegal(const QString &text);

    // KTSecureTextFieldDelegate
    void textField(KTSecureTextField *textField, const QString &text) override;
    void editFinished() override;
    void tabTextField(KTSecureTextField *textField) override;

    bool isSubmitting() const { return m_submitting; }

protected:
    void layoutViews() override;
    void viewWillLayout() override;
    void viewDidAppear() override;

private:
    KTSecureTextField *makePasswordField(const QString &placeholderKey);
    void buildRow(QWidget *row, KTSecureTextField *field, void (KTUpdatePasswordsViewController::*action)(QPushButton *));
    QWidget *makeRow();
    void flip(KTSecureTextField *field, QPushButton *sender);
    void setTip(const QString &text);

    QPointer<KTRoundedButton> m_btnBack;
    QPointer<KTRoundedView> m_containerView;
    QPointer<QLabel> m_txtTitile;
    QPointer<KTRoundedView> m_oldPasswordContainerView;
    QPointer<KTRoundedView> m_enterNewPasswordContainerView;
    QPointer<KTRoundedView> m_againPasswordContainerView;
    QPointer<KTSecureTextField> m_txtOldPassword;
    QPointer<KTSecureTextField> m_txtNewPassword;
    QPointer<KTSecureTextField> m_txtAgainPassword;
    QPointer<KTRoundedButton> m_btnSubmit;
    QPointer<KTTipLabel> m_txtTip;
    // The last text of each field that kept to the length limit.
    QHash<KTSecureTextField *, QString> m_acceptedTexts;
    bool m_submitting = false;
    bool m_changed = false;
};
