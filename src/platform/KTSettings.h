#pragma once

#include <QString>
#include <QUrl>

// Server addresses and the school's configuration, read once from an INI file:
// $HARBORVALE_SETTINGS, else $XDG_CONFIG_HOME/harborvale/settings.ini (~/.config by default).
class KTSettings {
public:
    static KTSettings &sharedInstance();

    // Reads the file. On failure returns false and fills `error` with a message for the user;
    // the values then keep their defaults.
    bool load(QString *error = nullptr);
    bool loadFrom(const QString &path, QString *error = nullptr);
    static QString defaultPath();
    static QString configDirectory(); // $XDG_CONFIG_HOME/harborvale
    QString path() const { return m_path; }
    bool isLoaded() const { return m_loaded; }

    // [servers]
    QUrl restBaseUrl;
    QUrl updateBaseUrl;
    QUrl uploadBaseUrl;
    QUrl hlsBaseUrl;
    QString signalHost;
    quint16 signalPort = 3569;
    // [tenant]
    QString organizationId;
    QString institutionId;
    QString roleId;
    QString organizationCode = QStringLiteral("MV42");
    QString captchaOrganization = QStringLiteral("MQR");
    // The school's display name, sent with every app feedback.
    QString schoolName = QStringLiteral("澄溪学堂");
    // [update]
    QString appCode = QStringLiteral("harborvale_app_mac");
    QString version = QStringLiteral(HARBORVALE_BUILD_NUMBER);
    QString debsigPoliciesDir = QStringLiteral("/etc/debsig/policies");
    QString debsigKeyringsDir = QStringLiteral("/usr/share/debsig/keyrings");
    // [sdk]
    QString xylinkExtId;
    QString zegoAppId;
    QString zegoAppSign;
    // The live-streaming SDK's room service (host:port) and the address a stream plays from,
    // "%1" standing for the stream id; handed to the SDK as its engine configuration.
    QString zegoRoomServer;
    QString zegoStreamUrl;
    // The video-meeting SDK's room service (an http address); empty leaves the SDK on its own.
    QString xylinkRoomServer;
    // [service]
    QString hotline;
    QString website;

    void resetToDefaults();

private:
    QString m_path;
    bool m_loaded = false;
};
