#pragma once

#include "HttpServer.h"

#include <QObject>
#include <QString>

namespace fake {

// The demo school: every server the client talks to, on loopback ports, with a small
// seeded school. Tests run it in-process and read what the client sent.
class FakeSchool : public QObject {
    Q_OBJECT
public:
    explicit FakeSchool(QObject *parent = nullptr);

    bool start();

    HttpServer &rest() { return m_rest; }
    HttpServer &upload() { return m_upload; }
    HttpServer &update() { return m_update; }
    HttpServer &hls() { return m_hls; }

    // Writes a settings.ini that points a client at these servers.
    bool writeSettings(const QString &path) const;

private:
    HttpServer m_rest;
    HttpServer m_upload;
    HttpServer m_update;
    HttpServer m_hls;
};

} // namespace fake
