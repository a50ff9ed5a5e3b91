#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class KTAlertViewController;
class QWidget;
class KTBaseWindowController;
struct KTUpdateCheckResult;

// The application's delegate: starts the client, restores the signed-in user and decides
// which single window is current. Every switch of window goes through the fade operations.
//
// Launch: the update check first (a newer version opens the offer window), else
// runNoUpdateFlow: the video-meeting SDK starts, the REST client is made and the stored user
// is restored, ending in the main window (restored) or the entrance window (nobody stored,
// no token the keyring would hand over, 401, offline, host unknown, or any other failure,
// which also toasts the reason).
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // The update windows belong to the update subsystem, which registers how they are made
    // before the first window is: the offer (version, notes, type, package address) and the
    // download (package address, type). Without them an offer is passed over.
    using UpdateInfoWindowFactory =
        std::function<KTBaseWindowController *(const QString &version, const QString &des, int type, const QUrl &url)>;
    using UpdateWindowFactory = std::function<KTBaseWindowController *(const QUrl &url, int type)>;
    static void setUpdateWindowFactories(UpdateInfoWindowFactory offer, UpdateWindowFactory download);

    // The one delegate of the running application (made by main before the event loop runs).
    static AppDelegate *sharedInstance();

    // The newest delegate made becomes the shared one until it is destroyed.
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void runNoUpdateFlow();
    void fadeToMain();
    void fadeToEntrance();
    void fadeToUpdateInfo();
    void fadeToUpdate();
    void unauthorized();
    // Shows the current window again when none is visible (a second start of the client).
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Closing the last window does not quit the client.
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    // Who asked the client to quit.
    enum class QuitAsker {
        Student, // Quit in the application menu, Ctrl+Q, an update handed over
        System,  // the desktop session or the system, by a signal
    };
    // The client is asked to quit. True when it may end now. With answers of the signed-in
    // student on their way, a quit the student asked for first asks, naming them, and watches
    // them from then on (KTStudentQuit): it belongs to the window it was asked from and ends with
    // it, keeping the client. Otherwise every screen of the current window ends what it started
    // and, while that or any answers still have to reach their servers, the window goes at once
    // and the client quits by itself once they have, or once each has had its bound. Answers
    // still not saved then are noted for the next sign-in of the student who gave them, unless
    // that student chose to leave them.
    bool applicationShouldTerminate(QuitAsker by = QuitAsker::Student);
    // The question asked before a quit that would leave answers behind, while it shows.
    KTAlertViewController *quitQuestion() const;
    // The sign shown while a quit waits for answers with the window up; null otherwise.
    QWidget *quitWaitSign() const;
    // The event loop is ending: whatever a screen still holds ends now.
    void applicationWillTerminate();

    // The student began to sign in on the entrance (edited the form, switched its tab, or asked
    // for a sign-in or a captcha): a token the keyring hands over late no longer restores the
    // stored user now, but waits in the keyring for the next start.
    void signInBegun();

    // A second start of the client asked this one to show itself: reopens the current window
    // when none is visible, and brings a visible one to the front. Not while a quit waits with
    // the window gone: its screens have been torn down.
    void handleReopenRequest();

    KTBaseWindowController *currentWindowController() const;

    // Whether runNoUpdateFlow has begun (it runs once per launch).
    bool hasStartedNoUpdateFlow() const { return m_noUpdateFlowStarted; }

    // Tests shorten the time-out of the REST client the start-up makes; 0 keeps its own.
    static void setRestClientTimeoutForTesting(int ms);

    // The last update offer.
    QString version;
    QString des;
    int type = 0;
    QUrl url;
    bool bMainWindow = false;

protected:
    // Every quit of the application passes applicationShouldTerminate() first.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handleUpdateAnswer(const KTUpdateCheckResult &result);
    void restoreUser();
    // `late`: with a token the keyring handed over after the entrance had opened.
    void sendRestore(qint64 userId, bool late = false);
    void restoreFailed(int status, const QString &message, int errorCode);
    void restoreWithLateToken();
    // Whether the entrance the start-up opened for want of the token still shows as it opened.
    bool lateRestoreStillWanted() const;
    // Hides the current window, makes `controller` current and shows it.
    void switchTo(KTBaseWindowController *controller, bool leaveFullScreen);
    // fadeToEntrance; true when it toasted "NETWORK_ABNORMAL".
    bool fadeToEntranceReportingToast();
    void credentialStoreUnavailable();
    void showPendingCredentialToast();

    std::unique_ptr<KTBaseWindowController, void (*)(KTBaseWindowController *)> m_currentWindowController;
    bool m_noUpdateFlowStarted = false;
    bool m_credentialToastPending = false;
    bool m_credentialToastShown = false;
    // The user the start-up could not restore because the keyring did not hand the token over,
    // and the entrance it opened instead; 0 once a late token has been used or is not wanted.
    qint64 m_lateRestoreUserId = 0;
    QPointer<KTBaseWindowController> m_lateRestoreEntrance;
    bool m_signInBegun = false;
    // Quitting (AppDelegateQuit.cpp).
    // Asks the student about their answers on their way, from the current window; false when
    // there are none to ask about.
    bool askAboutAnswers();
    // The student's quit goes on: `answersLeft` when they chose to leave the answers named.
    void quitAfterAnswers(bool answersLeft);
    // The client ends now; true when nothing holds it.
    bool endClient(bool answersTold);

    // A quit waits for the screens' work to get out with the window gone; then the next quit
    // goes through.
    bool m_terminateWaiting = false;
    bool m_terminateApproved = false;
};
