#include "FakeSchool.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace fake {

FakeSchool::FakeSchool(QObject *parent) : QObject(parent) {}

bool FakeSchool::start()
{
    return m_rest.listen() && m_upload.listen() && m_update.listen() && m_hls.listen();
}

bool FakeSchool::writeSettings(const QString &path) const
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings ini(path, QSettings::IniFormat);
    ini.clear();
    ini.setValue(QStringLiteral("servers/rest_base_url"), m_rest.baseUrl().toString());
    ini.setValue(QStringLiteral("servers/update_base_url"), m_update.baseUrl().toString());
    ini.setValue(QStringLiteral("servers/upload_base_url"), m_upload.baseUrl().toString());
    ini.setValue(QStringLiteral("servers/hls_base_url"), m_hls.baseUrl().toString());
    ini.setValue(QStringLiteral("servers/signal_host"), QStringLiteral("127.0.0.1"));
    ini.sync();
    return ini.status() == QSettings::NoError;
}

} // namespace fake
