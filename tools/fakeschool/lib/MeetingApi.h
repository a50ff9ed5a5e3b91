#pragma once

#include <QString>

namespace fake {

class RestServer;

// The video-meeting stand-in's room service: who is in the call of a lesson, and how long the
// call goes on before the meeting service ends it as course over.
class MeetingApi {
public:
    void install(RestServer &server);

    // The path under the REST address that the stand-in is pointed at.
    static QString basePath() { return QStringLiteral("/meeting"); }

    // Seconds a call lasts from its start; 0 follows the lesson's end, never less than the
    // few minutes the scripted class needs.
    void setCallLength(int seconds) { m_callLength = seconds; }

private:
    int m_callLength = 0;
};

} // namespace fake
