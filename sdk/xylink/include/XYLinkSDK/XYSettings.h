#pragma once

#include <QString>

// The SDK's start-up settings; one shared object, filled before `initWithSettings`.
class XYSettings {
public:
    static XYSettings *sharedXYSettings();

    // The extension identifier the meeting service issued to this application.
    const QString &extId() const { return m_extId; }
    void setExtId(const QString &extId) { m_extId = extId; }

    // Verbosity of the SDK's own log; higher is more detailed.
    int level() const { return m_level; }
    void setLevel(int level) { m_level = level; }

    // Whether the SDK writes its own log at all.
    bool enableLog() const { return m_enableLog; }
    void setEnableLog(bool enableLog) { m_enableLog = enableLog; }

    // The meeting service's room address (an http URL) that tells who is in a call and when
    // it ends; empty keeps calls to the local stand-in behaviour.
    const QString &roomServer() const { return m_roomServer; }
    void setRoomServer(const QString &roomServer) { m_roomServer = roomServer; }

private:
    XYSettings() = default;

    QString m_extId;
    int m_level = 0;
    bool m_enableLog = false;
    QString m_roomServer;
};
