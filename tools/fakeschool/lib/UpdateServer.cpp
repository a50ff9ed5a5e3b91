/*
 * Serves update checks and the package they point to. The constructor registers two routes: the
 * version check, answered by check(), and a package route that returns the bytes set by
 * setPackage(). check() builds its download address from packageUrl(), so the advertised address
 * always names the current package.
 */
#include "UpdateServer.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace fake {

UpdateServer::UpdateServer(QObject *parent) : HttpServer(parent)
{
    m_description = QStringLiteral("1. 课堂更流畅\n2. 修复了已知问题");
    // A stand-in until a real package is set; it is not an installable package.
    setPackage(QStringLiteral("harborvale_1.1.0_amd64.deb"), "Harborvale demo update package\n");
    route("GET", QStringLiteral("/api/v2/appVersion/check"), [this](const HttpRequest &req) { return check(req); });
    route("GET", QStringLiteral("/packages/([^/]+)"), [this](const HttpRequest &req) {
        // Only the current package name is served; any other name gets 404. The capture cannot
        // hold '/'.
        if (req.match.captured(1) != m_packageName)
            return HttpResponse::bytes("not found\n", "text/plain", 404);
        return HttpResponse::bytes(m_package, m_packageType)
            .withHeader("Content-Disposition", "attachment; filename=\"" + m_packageName.toUtf8() + '"');
    });
}

void UpdateServer::setPackage(const QString &fileName, const QByteArray &bytes, const QByteArray &contentType)
{
    // Replaces the previous package entirely, so the old file name then answers 404.
    m_packageName = fileName;
    m_package = bytes;
    m_packageType = contentType;
}

QUrl UpdateServer::packageUrl() const
{
    // Percent-encodes the file name so characters such as spaces stay inside one path segment.
    return QUrl(baseUrl().toString() + QStringLiteral("/packages/")
                + QString::fromLatin1(QUrl::toPercentEncoding(m_packageName)));
}

HttpResponse UpdateServer::check(const HttpRequest &req) const
{
    auto answer = [](const QJsonObject &o) {
        return HttpResponse::json(QJsonDocument(o).toJson(QJsonDocument::Compact));
    };
    const QString versionNum = req.queryValue(QStringLiteral("versionNum"));
    bool numeric = false;
    const qlonglong running = versionNum.toLongLong(&numeric);
    // A missing versionNum or a foreign appCode gets "code" 400 inside a JSON body, not as the
    // HTTP status.
    if (versionNum.isEmpty() || req.queryValue(QStringLiteral("appCode")) != m_appCode)
        return answer({{QStringLiteral("code"), 400}, {QStringLiteral("msg"), QStringLiteral("unknown application")}});

    QJsonObject result;
    // With no offer, the asker's own versionNum is echoed back and marked as latest.
    if (m_offer == Offer::None) {
        result = {{QStringLiteral("versionName"), QString()},
                  {QStringLiteral("versionNum"), versionNum},
                  {QStringLiteral("description"), QString()},
                  {QStringLiteral("macUpdateUrl"), QString()},
                  {QStringLiteral("isLatest"), true},
                  {QStringLiteral("isMandatory"), false}};
    } else {
        // Always one build newer than the one asking.
        const QString offered = numeric ? QString::number(running + 1) : versionNum + QStringLiteral(".1");
        result = {{QStringLiteral("versionName"), m_versionName},
                  {QStringLiteral("versionNum"), offered},
                  {QStringLiteral("description"), m_description},
                  {QStringLiteral("macUpdateUrl"), packageUrl().toString()},
                  {QStringLiteral("isLatest"), false},
                  {QStringLiteral("isMandatory"), m_offer == Offer::Mandatory}};
    }
    return answer({{QStringLiteral("code"), 200}, {QStringLiteral("msg"), QStringLiteral("success")},
                   {QStringLiteral("result"), result}});
}

} // namespace fake
