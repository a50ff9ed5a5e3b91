#pragma once

#include "KTPersonalContainerViewDelegate.h"
#include "shell/KTAlertViewControllerDelegate.h"
#include "shell/KTBaseViewController.h"
#include "update/KTPresentUpdateInfoViewControllerDelegate.h"

#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;
class KTNicknameFlow;
class KTPerUserNameTextField;
class KTPersonalContainerView;
class KTRoundedButton;
class KTRoundedView;
struct KTUpdateCheckResult;

// The personal centre of the main window: the signed-in student's avatar and nickname on a
// card (the nickname edited in place), the password change, log-out after a confirmation, the
// client's version with an update check each time the screen comes into view, and the service
// hotline and the school website.
//
// The timetable pushes it:
//     navigationController()->pushViewController(KTBaseViewController::create<KTPersonalViewController>());
//
// A nickname request outlives the screen: its reply still updates the shared user and the
// video-meeting login after the screen was popped. The update check's reply is dropped with
// the screen.
class KTPersonalViewController : public KTBaseViewController, public KTAlertViewControllerDelegate,
                                 public KTPersonalContainerViewDelegate,
                                 public KTPresentUpdateInfoViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxNicknameLength = 12;
    static constexpr int kEditingNameWidth = 250;

    KTPersonalContainerView *personalContainerView();
    QPushButton *backButton();
    KTRoundedView *containerView();
    KTRoundedView *subContainerView();
    QLabel *headImageView();
    QLabel *myInformationTextField();
    KTPerUserNameTextField *userNameTextField();
    KTRoundedButton *modifyNameButton();
    KTRoundedButton *modifyPasswordButton();
    KTRoundedButton *logoutButton();
    QLabel *versionTextField();
    KTRoundedButton *checkVersionButton();
    QLabel *versionTipTextField();
    QLabel *serviceHotlineTextField();
    QLabel *websiteTextField();
    QWidget *ribbonView() const { return m_ribbonView; }
    QWidget *versionPanel() const { return m_versionPanel; }

    // The last update-check answer with "code" 200.
    QString version() const { return m_version; }
    QString des() const { return m_des; }
    QString updateUrl() const { return m_updateUrl; }
    // 1 mandatory, 2 optional; 0 until an answer was taken.
    long type() const { return m_type; }

    void e__back();
    void modifyName();
    void modifyPasswords();
    void e__logout();
    void e__update();

    // KTAlertViewControllerDelegate (the log-out confirmation)
    void didConfirm() override;
    void didCancel() override;
    // KTPersonalContainerViewDelegate
    bool obtainTextFieldBeInside() override;
    void submitUserName() override;
    // KTPresentUpdateInfoViewControllerDelegate
    void presentUpdateView() override;

    // A nickname edit of the student: cut to 12 UTF-16 code units, never inside a character.
    void controlTextDidChange();
    bool isSavingNickname() const;
    KTNicknameFlow *nicknameFlow() const { return m_nicknameFlow; }

    // The website line: the label in brown, a full-width colon, the address as a blue link.
    static QString websiteHtml(const QString &label, const QString &address);

protected:
    void setupData() override;
    void layoutViews() override;
    void viewWillLayout() override;
    void viewDidAppear() override;

private:
    void buildInnerCard(QWidget *inner);
    void buildVersionPanel(QWidget *card);
    void placeUserNameTextField(bool editing);
    void endNicknameEdit();
    void nicknameSaveFinished(bool saved);
    void takeUpdateAnswer(const KTUpdateCheckResult &result);
    void setButtonTitle(KTRoundedButton *button, const char *key, double pixels, const QColor &color, bool bold);

    QPointer<KTPersonalContainerView> m_personalContainerView;
    QPointer<KTRoundedButton> m_backButton;
    QPointer<KTRoundedView> m_containerView;
    QPointer<KTRoundedView> m_subContainerView;
    QPointer<QLabel> m_headImageView;
    QPointer<QLabel> m_myInformationTextField;
    QPointer<KTPerUserNameTextField> m_userNameTextField;
    QPointer<KTRoundedButton> m_modifyNameButton;
    QPointer<KTRoundedButton> m_modifyPasswordButton;
    QPointer<KTRoundedButton> m_logoutButton;
    QPointer<QLabel> m_versionTextField;
    QPointer<KTRoundedButton> m_checkVersionButton;
    QPointer<QLabel> m_versionTipTextField;
    QPointer<QLabel> m_serviceHotlineTextField;
    QPointer<QLabel> m_websiteTextField;
    QPointer<QWidget> m_ribbonView;
    QPointer<QWidget> m_versionPanel;

    QString m_version;
    QString m_des;
    QString m_updateUrl;
    long m_type = 0;
    KTNicknameFlow *m_nicknameFlow = nullptr;
};
