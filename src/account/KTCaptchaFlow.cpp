/*
 * Sends a captcha in two chained REST calls. The first is a GET of the user by account. The second
 * is a POST to the captcha endpoint with that user's mobile number. m_sending is true from the
 * first request until sent, noMobile or failed. Both requests pass the flow as their last
 * argument.
 */
#include "KTCaptchaFlow.h"

#include "platform/KTSettings.h"
#include "shell/KTLanguageManager.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTUserModel.h"

#include <QJsonObject>

namespace {

const QString kUserPath = QStringLiteral("/account/api/v1/user");
const QString kCaptchasPath = QStringLiteral("/account/api/v1/captchas");

KTNetAPIClient *restClient()
{
    return KTNetAPIClientManager::sharedInstance().defaultClient();
}

} // namespace

KTCaptchaFlow::KTCaptchaFlow(QObject *parent) : QObject(parent) {}

void KTCaptchaFlow::send(const QString &account)
{
    KTNetAPIClient *client = restClient();
    // Without a client, failed is emitted with a null message and m_sending is never set.
    if (!client) {
        emit failed(QString());
        return;
    }
    m_sending = true;
    auto failWith = [this](int, const QString &message, const KTError &) { fail(message); };
    client->GET(
        kUserPath, QVariantMap{{QStringLiteral("account"), account}},
        [this, failWith](const QJsonValue &data) {
            // Only the number on the account is needed; the record is not kept.
            const QJsonObject object = data.toObject();
            const QJsonValue mobileValue = object.value(QStringLiteral("mobile"));
            // A missing or null mobile number leads to noMobile rather than to a failure.
            if (mobileValue.isUndefined() || mobileValue.isNull()) {
                m_sending = false;
                emit noMobile();
                return;
            }
            const QString mobile = KTJsonModel::fromJson<KTUserModel>(object).mobile();
            // The default client is looked up again rather than reused. If there is none, the flow
            // fails with a null message.
            KTNetAPIClient *current = restClient();
            if (!current) {
                fail(QString());
                return;
            }
            // The language is "ZH" only for Simplified Chinese and "EN" for every other language.
            const QVariantMap body{
                {QStringLiteral("language"),
                 KTLanguageManager::sharedInstance().currentLanguage() == KTLanguageManager::SimplifiedChinese
                     ? QStringLiteral("ZH")
                     : QStringLiteral("EN")},
                {QStringLiteral("type"), true},
                {QStringLiteral("value"), mobile},
                {QStringLiteral("organization"), KTSettings::sharedInstance().captchaOrganization}};
            current->POST(
                kCaptchasPath, body,
                [this](const QJsonValue &) {
                    m_sending = false;
                    emit sent();
                },
                failWith, {}, this);
        },
        failWith, {}, this);
}

void KTCaptchaFlow::fail(const QString &message)
{
    m_sending = false;
    emit failed(message);
}
