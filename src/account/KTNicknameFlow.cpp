#include "KTNicknameFlow.h"

#include "platform/KTPreferences.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTUserModel.h"
#include "shell/XYLinkUtil.h"

#include <QPointer>

KTNicknameFlow::KTNicknameFlow(QObject *parent) : QObject(parent) {}

bool KTNicknameFlow::save(const QString &nickname)
{
    KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient();
    if (!client || m_saving)
        return false;
    const qint64 userId = KTPreferences::sharedInstance().value(QStringLiteral("user_id")).toLongLong();
    m_saving = true;
    QPointer<KTNicknameFlow> self(this);
    auto finish = [self](bool saved) {
        if (!self)
            return;
        self->m_saving = false;
        emit self->finished(saved);
    };
    // No context object: the reply counts even once the flow is gone.
    client->PUT(
        QStringLiteral("/account/api/v1/user/%1").arg(userId), QVariantMap{{QStringLiteral("nickname"), nickname}},
        [nickname, finish](const QJsonValue &) {
            KTUserModel::sharedInstance().setNickname(nickname);
            // Logs out and, once the meeting service confirms, in again with the new nickname.
            XYLinkUtil::sharedInstance().logout();
            finish(true);
        },
        [finish](int, const QString &, const KTError &) { finish(false); }, {});
    return true;
}
