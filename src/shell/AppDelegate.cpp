#include "AppDelegate.h"

#include "KTBaseWindow.h"
#include "KTBaseWindowController.h"
#include "KTBundle.h"
#include "KTCurrentWindow.h"
#include "KTEntranceWindowController.h"
#include "KTMainWindowController.h"
#include "KTNetAPIClientManager.h"
#include "KTStudentQuit.h"
#include "KTToast.h"
#include "KTUserModel.h"
#include "XYLinkUtil.h"
#include "platform/KTCredentialStore.h"
#include "platform/KTNotificationCenter.h"
#include "platform/KTPreferences.h"
#include "platform/KTReachability.h"
#include "platform/KTSettings.h"
#include "update/KTUpdateCheck.h"

#include <QCoreApplication>
#include <QPointer>
#include <utility>

namespace {

QPointer<AppDelegate> &shared()
{
    static QPointer<AppDelegate> delegate;
    return delegate;
}

// A replaced window controller may be the sender of the call that replaces it (a button of
// its own window): it goes once that call has returned.
void releaseLater(KTBaseWindowController *controller)
{
    if (controller)
        controller->deleteLater();
}

const QString kUserIdKey = QStringLiteral("user_id");

int &restClientTimeoutForTesting()
{
    static int ms = 0;
    return ms;
}

AppDelegate::UpdateInfoWindowFactory &updateInfoWindowFactory()
{
    static AppDelegate::UpdateInfoWindowFactory factory;
    return factory;
}

AppDelegate::UpdateWindowFactory &updateWindowFactory()
{
    static AppDelegate::UpdateWindowFactory factory;
    return factory;
}

} // namespace

AppDelegate *AppDelegate::sharedInstance()
{
    return shared().data();
}

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent), m_currentWindowController(nullptr, releaseLater)
{
    shared() = this;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    KTNotificationCenter::defaultCenter().addObserver(this, kNotification_credentialStoreUnavailable,
                                                      [this](const KTNotification &) { credentialStoreUnavailable(); });
}

AppDelegate::~AppDelegate()
{
    KTBaseWindowController *controller = m_currentWindowController.release();
    if (controller && KTCurrentWindow::currentWindowController() == controller)
        KTCurrentWindow::setCurrentWindowController(nullptr);
    delete controller;
}

void AppDelegate::setUpdateWindowFactories(UpdateInfoWindowFactory offer, UpdateWindowFactory download)
{
    updateInfoWindowFactory() = std::move(offer);
    updateWindowFactory() = std::move(download);
}

void AppDelegate::setRestClientTimeoutForTesting(int ms)
{
    restClientTimeoutForTesting() = ms;
}

KTBaseWindowController *AppDelegate::currentWindowController() const
{
    return m_currentWindowController.get();
}

void AppDelegate::applicationDidFinishLaunching()
{
    // The keyring may be slow to answer: its read runs alongside the update check.
    KTCredentialStore::sharedInstance().loadToken();
    KTUpdateCheck::send(
        this, [this](const KTUpdateCheckResult &result) { handleUpdateAnswer(result); },
        [this] { runNoUpdateFlow(); });
    KTNotificationCenter::defaultCenter().addObserver(this, HttpUnauthorizedNotification,
                                                      [this](const KTNotification &) { unauthorized(); });
}

void AppDelegate::handleUpdateAnswer(const KTUpdateCheckResult &result)
{
    if (!result.answered) {
        runNoUpdateFlow();
        return;
    }
    version = result.versionName;
    des = result.description;
    url = result.launchUrl();
    if (result.isLatest) {
        runNoUpdateFlow();
        return;
    }
    type = result.type();
    fadeToUpdateInfo();
}

void AppDelegate::runNoUpdateFlow()
{
    // Skip and Cancel of the update windows stay active while the start-up runs: it must
    // not run twice.
    if (m_noUpdateFlowStarted)
        return;
    m_noUpdateFlowStarted = true;
    QPointer<AppDelegate> self(this);
    XYLinkUtil::sharedInstance().initWithBlock([self] {
        if (!self)
            return;
        KTNetAPIClientManager &manager = KTNetAPIClientManager::sharedInstance();
        manager.setDefaultClientWithBaseURL(KTSettings::sharedInstance().restBaseUrl);
        if (restClientTimeoutForTesting() > 0)
            manager.defaultClient()->setTimeoutForTesting(restClientTimeoutForTesting());
        self->restoreUser();
    });
}

void AppDelegate::restoreUser()
{
    const qint64 userId = KTPreferences::sharedInstance().value(kUserIdKey).toLongLong();
    if (userId == 0) {
        fadeToEntrance();
        return;
    }
    // The restore is the stored token's: it waits for the keyring's answer.
    KTCredentialStore::sharedInstance().whenTokenLoaded(this, [this, userId] { sendRestore(userId); });
}

void AppDelegate::sendRestore(qint64 userId, bool late)
{
    KTCredentialStore &store = KTCredentialStore::sharedInstance();
    if (store.token().isEmpty()) {
        // Without the token the service can only refuse the restore, and that refusal would
        // sign out a student whose keyring merely did not hand the token over (locked, slow,
        // its unlock declined). The entrance opens with the account filled in; "user_id" and
        // what the keyring holds stay for the next start, or for the keyring's late answer.
        fadeToEntrance();
        if (store.isTokenUnreadable()) {
            m_lateRestoreUserId = userId;
            m_lateRestoreEntrance = m_currentWindowController.get();
            m_signInBegun = false;
            connect(&store, &KTCredentialStore::tokenReadLate, this, &AppDelegate::restoreWithLateToken,
                    Qt::UniqueConnection);
            KTToast::show(KTLocalizedString(QStringLiteral("CREDENTIAL_STORE_LOCKED")));
        }
        return;
    }
    QString path = QStringLiteral("/account/api/v1/organization/{organization_id}/user/{user_id}");
    path.replace(QStringLiteral("{user_id}"), QString::number(userId));
    path.replace(QStringLiteral("{organization_id}"), KTSettings::sharedInstance().organizationId);

    KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient();
    client->GET(
        path, {},
        [this, late](const QJsonValue &data) {
            if (late && !lateRestoreStillWanted())
                return; // the student began to sign in meanwhile
            std::unique_ptr<KTBaseModel> model;
            if (data.isObject())
                model = KTBaseModel::modelWithDict(data.toObject(), QStringLiteral("KTUserModel"));
            const auto *user = dynamic_cast<const KTUserModel *>(model.get());
            if (!user || user->id() <= 0) {
                // A reply that holds no user record restores nobody.
                if (late)
                    KTToast::show(KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")));
                else
                    restoreFailed(200, QString(), 0);
                return;
            }
            KTUserModel::sharedInstance().copyFromModel(user);
            XYLinkUtil::sharedInstance().loginWithUserId(QString::number(user->id()), user->nickname());
            fadeToMain();
        },
        [this, late](int status, const QString &message, const KTError &error) {
            if (!late) {
                restoreFailed(status, message, error.code);
                return;
            }
            // The entrance already shows: a refused token has signed out by itself, and what
            // else went wrong is said over it.
            if (!lateRestoreStillWanted() || status == 401 || error.code == KTError::NotConnectedToInternet
                || error.code == KTError::CannotFindHost)
                return;
            const QString networkText = KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL"));
            KTToast::show(message.trimmed().isEmpty() ? networkText : message);
        },
        [] {}, this);
}

void AppDelegate::signInBegun()
{
    m_signInBegun = true;
    m_lateRestoreUserId = 0;
}

bool AppDelegate::lateRestoreStillWanted() const
{
    return !m_signInBegun && m_lateRestoreEntrance && m_lateRestoreEntrance == m_currentWindowController.get();
}

void AppDelegate::restoreWithLateToken()
{
    const qint64 userId = std::exchange(m_lateRestoreUserId, 0);
    if (userId == 0 || !lateRestoreStillWanted()
        || KTPreferences::sharedInstance().value(kUserIdKey).toLongLong() != userId)
        return;
    KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient();
    const QString token = KTCredentialStore::sharedInstance().token();
    if (!client || token.isEmpty())
        return;
    client->takeLateStoredToken();
    if (client->authorization() != token.toUtf8())
        return; // the client has a session of its own since
    sendRestore(userId, true);
}

void AppDelegate::restoreFailed(int status, const QString &message, int errorCode)
{
    if (status == 401 || errorCode == KTError::NotConnectedToInternet || errorCode == KTError::CannotFindHost) {
        fadeToEntrance();
        return;
    }
    // Any other failure still leaves the student a window, and says why.
    const QString networkText = KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL"));
    const bool toasted = fadeToEntranceReportingToast();
    const QString text = message.trimmed().isEmpty() ? networkText : message;
    if (!(toasted && text == networkText))
        KTToast::show(text);
}

void AppDelegate::switchTo(KTBaseWindowController *controller, bool leaveFullScreen)
{
    // The client is ending with its window gone (its screens torn down): no window comes back
    // for the moment left, to go again under whoever it shows. A sign-in or sign-out that
    // brought it holds for the next start.
    if (m_terminateWaiting) {
        delete controller;
        return;
    }
    KTBaseWindowController *replaced = m_currentWindowController.get();
    if (KTBaseWindowController *current = replaced) {
        KTBaseWindow *window = current->window();
        if (leaveFullScreen && window && window->isFullScreen())
            window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
        // The replaced window's screens end what they started (a class's call, a stream) now,
        // not when the window is deleted.
        current->tearDownScreens();
        current->hideWindow();
    }
    m_currentWindowController.reset(controller);
    KTCurrentWindow::setCurrentWindowController(controller);
    controller->showWindow();
    // A quit asked from the replaced window was its student's: it ends with the window, and the
    // client stays. Ended now that this window is current, so that what it kept to tell is told
    // to that student alone.
    delete KTStudentQuit::of(replaced);
}

void AppDelegate::fadeToMain()
{
    bMainWindow = true;
    switchTo(new KTMainWindowController, false);
    showPendingCredentialToast();
}

void AppDelegate::fadeToEntrance()
{
    fadeToEntranceReportingToast();
}

bool AppDelegate::fadeToEntranceReportingToast()
{
    bMainWindow = false;
    switchTo(new KTEntranceWindowController, true);
    bool toasted = false;
    if (!KTReachability::sharedInstance().isReachable()) {
        KTToast::show(KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")));
        toasted = true;
    }
    showPendingCredentialToast();
    return toasted;
}

void AppDelegate::fadeToUpdateInfo()
{
    const UpdateInfoWindowFactory &make = updateInfoWindowFactory();
    KTBaseWindowController *offer = make ? make(version, des, type, url) : nullptr;
    if (!offer) {
        runNoUpdateFlow();
        return;
    }
    bMainWindow = false;
    switchTo(offer, false);
}

void AppDelegate::fadeToUpdate()
{
    // Once the start-up runs (the offer was skipped), it is the one to replace the offer.
    if (m_noUpdateFlowStarted)
        return;
    const UpdateWindowFactory &make = updateWindowFactory();
    if (KTBaseWindowController *download = make ? make(url, type) : nullptr)
        switchTo(download, false);
}

void AppDelegate::unauthorized()
{
    KTPreferences::sharedInstance().remove(kUserIdKey);
    KTCredentialStore::sharedInstance().removeToken();
    fadeToEntrance();
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (hasVisibleWindows)
        return true;
    KTBaseWindowController *controller = m_currentWindowController.get();
    if (!controller)
        return true;
    if (KTBaseWindow *window = controller->window())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    controller->showWindow();
    return true;
}

void AppDelegate::handleReopenRequest()
{
    if (m_terminateWaiting)
        return;
    KTBaseWindowController *controller = m_currentWindowController.get();
    KTBaseWindow *window = controller ? controller->window() : nullptr;
    const bool visible = window && window->isVisible() && !window->isMinimized();
    applicationShouldHandleReopen(visible);
    // Bringing a visible window forward is the desktop's part of reopening.
    if (visible) {
        window->raise();
        window->activateWindow();
    }
}

void AppDelegate::credentialStoreUnavailable()
{
    if (m_credentialToastShown)
        return;
    m_credentialToastPending = true;
    // Over the entrance or main window only: an update window is about to be replaced.
    KTBaseWindowController *c = m_currentWindowController.get();
    if (qobject_cast<KTMainWindowController *>(c) || qobject_cast<KTEntranceWindowController *>(c))
        showPendingCredentialToast();
}

void AppDelegate::showPendingCredentialToast()
{
    if (!m_credentialToastPending || m_credentialToastShown)
        return;
    m_credentialToastPending = false;
    m_credentialToastShown = true;
    KTToast::show(KTLocalizedString(QStringLiteral("CREDENTIAL_STORE_UNAVAILABLE")));
}
