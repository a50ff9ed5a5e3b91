#pragma once

#include "FakeSchool.h"
#include "HvTest.h"
#include "platform/KTCredentialStore.h"
#include "platform/KTMemoryCredentialBackend.h"
#include "platform/KTPreferences.h"
#include "platform/KTReachability.h"
#include "platform/KTSettings.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/XYLinkUtil.h"

#include <XYLinkSDK/XYLinkSDKScript.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>

// What the account screens' tests share: the demo school in-process, settings pointing at it,
// the token in a memory credential store, a fresh REST client, the meeting service started,
// and a look at the toasts on screen.
namespace accounttest {

inline KTMemoryCredentialBackend *g_credentials = nullptr;

// The credential store in memory and the meeting service started; call from initTestCase.
inline bool initServices()
{
    // The school is on loopback: no false "offline" toasts from a probe still under way.
    KTReachability::sharedInstance().setOverride(true);
    auto backend = std::make_unique<KTMemoryCredentialBackend>();
    g_credentials = backend.get();
    KTCredentialStore::sharedInstance().setBackend(std::move(backend));
    bool started = false;
    XYLinkUtil::sharedInstance().initWithBlock([&started] { started = true; });
    return QTest::qWaitFor([&started] { return started; }, 5000);
}

// A demo school of its own for each test (so a test may override its replies), with the
// settings pointing at it.
inline bool startSchool(fake::FakeSchool &school)
{
    return school.start() && school.writeSettings(hvtest::settingsPath())
        && KTSettings::sharedInstance().loadFrom(hvtest::settingsPath());
}

// Signed out, with a REST client that carries no token; call from init.
inline void resetState(fake::FakeSchool &school)
{
    KTPreferences &prefs = KTPreferences::sharedInstance();
    prefs.remove(QStringLiteral("user_id"));
    prefs.remove(QStringLiteral("account"));
    KTCredentialStore::sharedInstance().removeToken();
    KTCredentialStore::sharedInstance().waitForPendingWrites();
    KTNetAPIClientManager::sharedInstance().setDefaultClientWithBaseURL(school.rest().baseUrl());
    school.rest().clearRequests();
    XYLinkSDKScript::flush();
    XYLinkSDKScript::setRecording(true);
    XYLinkSDKScript::clearRecords();
}

inline QString storedToken()
{
    KTCredentialStore::sharedInstance().waitForPendingWrites();
    return g_credentials ? g_credentials->values.value(KTCredentialStore::itemName) : QString();
}

inline QJsonObject bodyOf(const fake::HttpRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

inline QList<fake::HttpRequest> requests(fake::FakeSchool &school, const QByteArray &method, const QString &pathRegex)
{
    QList<fake::HttpRequest> found;
    for (const fake::HttpRequest &r : school.rest().requestsTo(pathRegex))
        if (r.method == method)
            found << r;
    return found;
}

// Texts of the toasts on screen, oldest first.
inline QStringList toasts()
{
    QStringList texts;
    for (QWidget *w : QApplication::allWidgets()) {
        if (w->objectName() == QLatin1String("KTToastLabel"))
            if (auto *label = qobject_cast<QLabel *>(w))
                texts << label->text();
    }
    return texts;
}

inline void clearToasts()
{
    QList<QPointer<QWidget>> boxes;
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("KTToast"))
            boxes << w;
    qDeleteAll(boxes);
}

inline QStringList meetingLogins()
{
    QStringList logins;
    for (const auto &call : XYLinkSDKScript::recordedCalls(QStringLiteral("loginExternalAccount")))
        logins << call.arguments.value(0).toString() + u'/' + call.arguments.value(1).toString();
    return logins;
}

} // namespace accounttest
