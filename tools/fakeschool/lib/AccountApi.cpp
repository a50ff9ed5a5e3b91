#include "AccountApi.h"

#include "RestServer.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace fake {

namespace {

const QString kPasswordRule = QStringLiteral(R"(^(?=.*[A-Z])(?=.*[a-z])[\s\S]{6,}$)");

bool sameTenantId(const QJsonValue &value, qint64 expected)
{
    qint64 id = 0;
    return Envelope::readId(value, &id) && id == expected;
}

} // namespace

void AccountApi::install(RestServer &server)
{
    SchoolData &data = server.data();

    // Sign-in with account and password, or with a mobile number and a captcha. The token
    // travels in the "Authorization" reply header; "data" is the user record.
    server.routeWithBody("POST", QStringLiteral("/account/api/v1/sessions"),
                         [&server, &data](const HttpRequest &, const QJsonObject &body) {
        if (body.value(QStringLiteral("organization_code")).toString() != data.tenant.organizationCode
            || !sameTenantId(body.value(QStringLiteral("institution_id")), data.tenant.institutionId))
            return Envelope::fail(QStringLiteral("机构不存在"));
        const QString account = body.value(QStringLiteral("account")).toString();
        Student *student = nullptr;
        if (body.contains(QStringLiteral("captcha"))) {
            // Captchas go to mobiles, so only the mobile number signs in with one; each is good once.
            const QString captcha = body.value(QStringLiteral("captcha")).toString();
            for (Student &s : data.students)
                if (s.mobile == account)
                    student = &s;
            if (!student || captcha.isEmpty() || data.captchas.value(account) != captcha)
                return Envelope::fail(QStringLiteral("验证码错误"));
            data.captchas.remove(account);
        } else {
            student = data.studentByAccount(account);
            if (!student || student->password != body.value(QStringLiteral("password")).toString())
                return Envelope::fail(QStringLiteral("账号或密码错误"));
        }
        return Envelope::ok(student->toJson()).withHeader("Authorization", server.issueToken(student->id));
    });

    // The set-up after sign-in: every id as decimal text; "data" carries nothing the client reads.
    // It answers with a fresh token, which the client takes over like any reply's; the one
    // from the sign-in stays good too.
    server.routeSignedInWithBody("PUT", QStringLiteral("/account/api/v1/sessions"),
                                 [&server, &data](const HttpRequest &, Student &user, const QJsonObject &body) {
        if (!RestServer::isSelf(body.value(QStringLiteral("user_id")), user))
            return Envelope::unauthorized();
        if (!sameTenantId(body.value(QStringLiteral("organization_id")), data.tenant.organizationId)
            || !sameTenantId(body.value(QStringLiteral("role_id")), data.tenant.roleId))
            return Envelope::fail(QStringLiteral("机构或角色不存在"));
        return Envelope::ok().withHeader("Authorization", server.issueToken(user.id));
    });

    // Restore of the signed-in user at start-up.
    server.routeSignedIn("GET", QStringLiteral("/account/api/v1/organization/(-?\\d+)/user/(-?\\d+)"),
                         [&data](const HttpRequest &req, Student &user) {
        if (!RestServer::isSelf(req.match.captured(2), user))
            return Envelope::unauthorized();
        qint64 org = 0;
        if (!Envelope::readId(req.match.captured(1), &org) || org != data.tenant.organizationId)
            return Envelope::fail(QStringLiteral("机构不存在"));
        return Envelope::ok(user.toJson());
    });

    // User lookup before a captcha is sent; open to everybody, so it tells no more than the
    // login screen needs.
    server.route("GET", QStringLiteral("/account/api/v1/user"), [&data](const HttpRequest &req) {
        const Student *s = data.studentByAccount(req.queryValue(QStringLiteral("account")));
        if (!s)
            return Envelope::fail(QStringLiteral("用户不存在"));
        return Envelope::ok(QJsonObject{{QStringLiteral("id"), s->id},
                                        {QStringLiteral("username"), s->account},
                                        {QStringLiteral("nickname"), s->nickname},
                                        {QStringLiteral("mobile"), s->mobile}});
    });

    // Captcha request: {"language", "type": true, "value": mobile, "organization"}.
    server.routeWithBody("POST", QStringLiteral("/account/api/v1/captchas"),
                         [&server, &data](const HttpRequest &, const QJsonObject &body) {
        if (body.value(QStringLiteral("organization")).toString() != data.tenant.captchaOrganization)
            return Envelope::fail(QStringLiteral("机构不存在"));
        const QString mobile = body.value(QStringLiteral("value")).toString();
        bool known = false;
        for (const Student &s : data.students)
            known = known || (!mobile.isEmpty() && s.mobile == mobile);
        if (!known)
            return Envelope::fail(QStringLiteral("手机号未注册"));
        const QString captcha =
            QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
        data.captchas.insert(mobile, captcha);
        emit server.captchaSent(mobile, captcha);
        return Envelope::ok();
    });

    // Nickname change {"nickname"} or password change {"old_password", "new_password"}.
    // Tokens stay valid after a password change: the client keeps its token and user id.
    server.routeSignedInWithBody("PUT", QStringLiteral("/account/api/v1/user/(-?\\d+)"),
                                 [](const HttpRequest &req, Student &user, const QJsonObject &body) {
        if (!RestServer::isSelf(req.match.captured(1), user))
            return Envelope::unauthorized();
        const bool changesPassword =
            body.contains(QStringLiteral("old_password")) || body.contains(QStringLiteral("new_password"));
        const bool changesNickname = body.contains(QStringLiteral("nickname"));
        if (!changesPassword && !changesNickname)
            return Envelope::fail(QStringLiteral("请求参数错误"));
        // Everything is checked before anything changes.
        const QString nextPassword = body.value(QStringLiteral("new_password")).toString();
        if (changesPassword) {
            if (body.value(QStringLiteral("old_password")).toString() != user.password)
                return Envelope::fail(QStringLiteral("旧密码错误"));
            static const QRegularExpression rule(kPasswordRule);
            if (!rule.match(nextPassword).hasMatch())
                return Envelope::fail(QStringLiteral("新密码不符合规则"));
        }
        const QString nickname = body.value(QStringLiteral("nickname")).toString();
        if (changesNickname && nickname.trimmed().isEmpty())
            return Envelope::fail(QStringLiteral("昵称不能为空"));
        if (changesPassword)
            user.password = nextPassword;
        if (changesNickname)
            user.nickname = nickname;
        return Envelope::ok(user.toJson());
    });
}

} // namespace fake
