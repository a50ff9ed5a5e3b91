#pragma once

#include "KTAlertViewControllerDelegate.h"
#include "KTBaseViewController.h"
#include "KTPresentationAnimator.h"

#include <QPointer>
#include <memory>

class QLabel;
class QWidget;
class KTButton;

// A dimmed sheet with a card over the current window's root screen: a title, a message and
// OK (any style but 1) or Cancel and OK (style 1). Every size and font is a fraction of the
// sheet's size, recomputed on each layout pass. The alert keeps its delegate alive (it holds
// a shared pointer to it) and tells it as soon as a button asks for the dismissal; the sheet
// then fades out over 0.4 s and the alert deletes itself.
//
//     auto *alert = KTBaseViewController::create<KTAlertViewController>(title, message, 1);
//     alert->setDelegate(std::make_shared<MyDelegate>(...));
//     alert->show();
class KTAlertViewController : public KTBaseViewController, public KTPresentationAnimator {
    Q_OBJECT
public:
    KTAlertViewController(const QString &title, const QString &subTitle, unsigned type);
    ~KTAlertViewController() override;

    unsigned type() const { return m_type; }
    void setType(unsigned type) { m_type = type; }
    std::shared_ptr<KTAlertViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<KTAlertViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The keys of the buttons' texts, "OK" and "CANCEL" unless set before show().
    void setButtonTitleKeys(const QString &confirmKey, const QString &cancelKey);
    // Return presses OK: the button takes the keyboard focus when the alert is shown.
    void setConfirmsOnReturn(bool confirms) { m_confirmsOnReturn = confirms; }

    // Presents the alert over the current window; without one the alert deletes itself.
    void show();
    // New texts while it shows, the message set smaller when it needs to fit.
    void setTexts(const QString &title, const QString &subTitle);

    QWidget *containerView();
    QLabel *titleTextField();
    QLabel *subTitleTextField();
    KTButton *confirmButton();
    KTButton *cancelButton();
    QWidget *clickShield() const { return m_shield; }

    void e__confirm();
    void e__cancel();

    void animatePresentationOfViewController(KTBaseViewController *presented,
                                             KTBaseViewController *presenter) override;
    void animateDismissalOfViewController(KTBaseViewController *presented, KTBaseViewController *presenter,
                                          std::function<void()> done) override;

protected:
    void layoutViews() override;
    void viewWillLayout() override;

private:
    bool requestDismissal();

    unsigned m_type = 0;
    QString m_confirmKey = QStringLiteral("OK");
    QString m_cancelKey = QStringLiteral("CANCEL");
    bool m_confirmsOnReturn = false;
    std::shared_ptr<KTAlertViewControllerDelegate> m_delegate;
    QPointer<QWidget> m_containerView;
    QPointer<QLabel> m_titleTextField;
    QPointer<QLabel> m_subTitleTextField;
    QPointer<KTButton> m_confirmButton;
    QPointer<KTButton> m_cancelButton;
    QPointer<QWidget> m_shield;
    bool m_dismissing = false;
};
