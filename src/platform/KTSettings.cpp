/*
 * Reads the client's settings from one INI file into the shared KTSettings. The path comes from an
 * environment variable or the config directory, each load starts again from the defaults, each key
 * overrides its field only when it has a non-blank value, and the load fails when no REST address
 * results.
 */
#include "KTSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

KTSettings &KTSettings::sharedInstance()
{
    static KTSettings settings;
    return settings;
}

QString KTSettings::configDirectory()
{
    // An unset or empty XDG_CONFIG_HOME falls back to ~/.config, as the XDG base directory spec
    // says.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/harborvale");
}

QString KTSettings::defaultPath()
{
    // The environment variable read here, when non-empty, names the file directly.
    const QString env = qEnvironmentVariable("HARBORVALE_SETTINGS");
    if (!env.isEmpty())
        return env;
    return configDirectory() + QStringLiteral("/settings.ini");
}

bool KTSettings::load(QString *error)
{
    return loadFrom(defaultPath(), error);
}

void KTSettings::resetToDefaults()
{
    *this = KTSettings();
}

bool KTSettings::loadFrom(const QString &path, QString *error)
{
    // Each load starts from the defaults, so keys of a file read earlier do not linger. m_path is
    // kept even when the load fails.
    resetToDefaults();
    m_path = path;
    QFileInfo info(path);
    if (!info.exists()) {
        if (error)
            *error = QStringLiteral("The settings file %1 does not exist. It names the school's servers; "
                                    "see README.md for its keys.").arg(path);
        return false;
    }
    if (!info.isReadable()) {
        if (error)
            *error = QStringLiteral("The settings file %1 cannot be read.").arg(path);
        return false;
    }
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("The settings file %1 is not a valid INI file.").arg(path);
        return false;
    }
    // Values are trimmed; a missing or blank key yields the fallback, so the field keeps the
    // default set by the reset.
    auto text = [&](const char *key, const QString &fallback) {
        const QString v = ini.value(QLatin1String(key)).toString().trimmed();
        return v.isEmpty() ? fallback : v;
    };
    // The server addresses have no default: a missing key leaves them empty.
    restBaseUrl = QUrl(text("servers/rest_base_url", {}));
    updateBaseUrl = QUrl(text("servers/update_base_url", {}));
    uploadBaseUrl = QUrl(text("servers/upload_base_url", {}));
    hlsBaseUrl = QUrl(text("servers/hls_base_url", {}));
    signalHost = text("servers/signal_host", {});
    bool ok = false;
    const uint port = ini.value(QStringLiteral("servers/signal_port")).toUInt(&ok);
    // A port that does not parse or lies outside 1 to 65535 keeps the default.
    if (ok && port > 0 && port < 65536)
        signalPort = quint16(port);
    organizationId = text("tenant/organization_id", organizationId);
    institutionId = text("tenant/institution_id", institutionId);
    roleId = text("tenant/role_id", roleId);
    organizationCode = text("tenant/organization_code", organizationCode);
    captchaOrganization = text("tenant/captcha_organization", captchaOrganization);
    schoolName = text("tenant/school_name", schoolName);
    appCode = text("update/app_code", appCode);
    version = text("update/version", version);
    debsigPoliciesDir = text("update/debsig_policies_dir", debsigPoliciesDir);
    debsigKeyringsDir = text("update/debsig_keyrings_dir", debsigKeyringsDir);
    xylinkExtId = text("sdk/xylink_ext_id", xylinkExtId);
    zegoAppId = text("sdk/zego_app_id", zegoAppId);
    zegoAppSign = text("sdk/zego_app_sign", zegoAppSign);
    zegoRoomServer = text("sdk/zego_room_server", zegoRoomServer);
    zegoStreamUrl = text("sdk/zego_stream_url", zegoStreamUrl);
    xylinkRoomServer = text("sdk/xylink_room_server", xylinkRoomServer);
    hotline = text("service/hotline", hotline);
    website = text("service/website", website);
    // A missing, blank or unparsable REST address fails the load even though the file itself was
    // read.
    if (!restBaseUrl.isValid() || restBaseUrl.isEmpty()) {
        if (error)
            *error = QStringLiteral("The settings file %1 names no REST service ([servers] rest_base_url).").arg(path);
        return false;
    }
    // isLoaded() turns true only here, after every check has passed.
    m_loaded = true;
    return true;
}
