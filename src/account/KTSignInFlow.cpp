/*
 * Signs a student in with two requests to the sessions endpoint. First a POST with the typed
 * fields plus the organisation code and institution id from the settings; its reply is the user
 * record. Then a PUT with that user's id and the organisation and role from the settings.
 * m_signingIn is set before the POST and cleared on every way out after it, through fail() or the
 * PUT's success handler, so isSigningIn reports a sign-in that is still in progress.
 */
#include "KTSignInFlow.h"

#include "platform/KTCredentialStore.h"
#include "platform/KTPreferences.h"
#include "platform/KTSettings.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTUserModel.h"
#include "shell/XYLinkUtil.h"

#include <QJsonObject>

namespace {

const QString kSessionsPath = QStringLiteral("/account/api/v1/sessions");

KTNetAPIClient *restClient()
{
    return KTNetAPIClientManager::sharedInstance().defaultClient();
}

} // namespace

KTSignInFlow::KTSignInFlow(QObject *parent) : QObject(parent) {}

void KTSignInFlow::signIn(const QVariantMap &fields, const QString &account)
{
    // A second call during a running sign-in returns without a signal, so callers hear only the
    // first sign-in's outcome.
    if (m_signingIn)
        return;
    KTNetAPIClient *client = restClient();
    if (!client) {
        // Without a client nothing is sent and m_signingIn never becomes true. Failure is reported
        // with a null message.
        emit failed(QString());
        return;
    }
    const KTSettings &settings = KTSettings::sharedInstance();
    QVariantMap body = fields;
    // The settings values are added after the caller's fields, so they override any fields with
    // the same keys.
    body.insert(QStringLiteral("organization_code"), settings.organizationCode);
    body.insert(QStringLiteral("institution_id"), settings.institutionId);
    m_signingIn = true;
    client->POST(
        kSessionsPath, body, [this, account](const QJsonValue &data) { runSetUp(data.toObject(), account); },
        [this](int, const QString &message, const KTError &) { fail(message); }, {}, this);
}

void KTSignInFlow::runSetUp(const QJsonObject &userData, const QString &account)
{
    KTNetAPIClient *client = restClient();
    if (!client) {
        fail(QString());
        return;
    }
    // The user record is parsed here but stored only after the set-up request succeeds.
    const auto record = KTJsonModel::fromJson<KTUserModel>(userData);
    const KTSettings &settings = KTSettings::sharedInstance();
    // The id goes to the server as a decimal string. Below, the preferences store it as a number.
    const QVariantMap body{{QStringLiteral("user_id"), QString::number(record.id())},
                           {QStringLiteral("organization_id"), settings.organizationId},
                           {QStringLiteral("role_id"), settings.roleId}};
    client->PUT(
        kSessionsPath, body,
        [this, record, account](const QJsonValue &) {
            // Only a complete sign-in is remembered: a failed set-up leaves no user behind that
            // the next launch would restore half signed in.
            KTUserModel::sharedInstance().copyFromModel(&record);
            KTPreferences &prefs = KTPreferences::sharedInstance();
            // The preferences key "user_id" is the one the password-change screen reads back to
            // address its request.
            prefs.setValue(QStringLiteral("user_id"), record.id());
            prefs.setValue(QStringLiteral("account"), account);
            XYLinkUtil::sharedInstance().loginWithUserId(QString::number(record.id()), record.nickname());
            m_signingIn = false;
            emit signedIn();
        },
        [this](int, const QString &message, const KTError &) {
            // The token the sign-in handed out belongs to a sign-in that did not complete.
            KTCredentialStore::sharedInstance().removeToken();
            // Authorization is cleared on whichever client is current at failure time, not on the
            // one that sent the request.
            if (KTNetAPIClient *current = restClient())
                current->clearAuthorization();
            fail(message);
        },
        {}, this);
}

void KTSignInFlow::fail(const QString &message)
{
    // The flag is cleared before the signal, so a listener that calls signIn again from failed()
    // is not ignored.
    m_signingIn = false;
    emit failed(message);
}
