#pragma once

namespace fake {

class RestServer;

// The lesson family: the student's lessons in a time window.
class LessonApi {
public:
    static void install(RestServer &server);
};

} // namespace fake
