#pragma once

#include "shell/KTBaseViewController.h"

#include <QPointer>
#include <QString>
#include <QUrl>

class QLabel;
class QScrollArea;
class KTButton;
class KTRoundedView;

// The update offer's card, shared by the launch window's screen and the personal centre's
// sheet: the title "UPDATE", the version line and release notes in a scrolling area, the
// update button and either the skip button (optional updates) or a red close disc
// (mandatory updates, type 1). The card is 350 × 250; what the buttons do is the host's.
class KTUpdateInfoBaseViewController : public KTBaseViewController {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 350;
    static constexpr int kCardHeight = 250;

    QString version() const { return m_version; }
    QString des() const { return m_des; }
    int type() const { return m_type; }
    QUrl url() const { return m_url; }

    QWidget *containerView();
    QLabel *txtTitle();
    QLabel *txtDes();
    QScrollArea *notesScrollView();
    KTButton *btnUpdate();
    // Skip; made for every type but 1 only.
    KTButton *btnCancel();
    // The red disc with "×"; shown for type 1 only.
    QWidget *closeDisc();
    KTButton *closeButton();

    // Button actions.
    virtual void skipUpdateVersion() = 0;
    virtual void updateVersion() = 0;
    // Quits the client at once, in the window and in the sheet alike.
    void closeUpdateInfo();

    // "%@: %@\n%@" of "VERSION", the version and the notes; empty without notes.
    static QString notesText(const QString &version, const QString &des);

protected:
    KTUpdateInfoBaseViewController(const QString &version, const QString &des, int type, const QUrl &url);
    ~KTUpdateInfoBaseViewController() override;

    // The view the card goes into, and where in it: the content view itself (window) or a
    // centred card on a backdrop (sheet).
    virtual bool isSheet() const = 0;

    void layoutViews() override;
    void viewDidAppear() override;

private:
    QString m_version;
    QString m_des;
    int m_type = 2;
    QUrl m_url;

    QPointer<KTRoundedView> m_containerView;
    QPointer<QLabel> m_txtTitle;
    QPointer<QLabel> m_txtDes;
    QPointer<QScrollArea> m_scrollView;
    QPointer<KTButton> m_btnUpdate;
    QPointer<KTButton> m_btnCancel;
    QPointer<KTRoundedView> m_closeDisc;
    QPointer<KTButton> m_closeButton;
    QPointer<KTButton> m_clickCatcher;
};
