#pragma once

#include "HttpServer.h"

namespace fake {

// The update server: GET "/api/v2/appVersion/check?versionNum=…&appCode=…" answers
// {"code": 200, "result": {"versionName", "versionNum", "description", "macUpdateUrl",
// "isLatest", "isMandatory"}}. By default the running version is the latest; with an offer
// a newer version is offered whose "macUpdateUrl" is the package served here.
class UpdateServer : public HttpServer {
    Q_OBJECT
public:
    enum class Offer { None, Optional, Mandatory };

    explicit UpdateServer(QObject *parent = nullptr);

    void setOffer(Offer offer) { m_offer = offer; }
    Offer offer() const { return m_offer; }
    void setOfferedVersionName(const QString &name) { m_versionName = name; }
    void setDescription(const QString &text) { m_description = text; }
    // Checks naming another appCode are answered with a code other than 200.
    void setAppCode(const QString &appCode) { m_appCode = appCode; }
    QString appCode() const { return m_appCode; }

    // The package behind "macUpdateUrl", served at /packages/<fileName>.
    void setPackage(const QString &fileName, const QByteArray &bytes,
                    const QByteArray &contentType = "application/vnd.debian.binary-package");
    QUrl packageUrl() const;
    QByteArray packageBytes() const { return m_package; }

private:
    HttpResponse check(const HttpRequest &request) const;

    Offer m_offer = Offer::None;
    QString m_appCode = QStringLiteral("harborvale_app_mac");
    QString m_versionName = QStringLiteral("1.1.0");
    QString m_description;
    QString m_packageName;
    QByteArray m_package;
    QByteArray m_packageType;
};

} // namespace fake
