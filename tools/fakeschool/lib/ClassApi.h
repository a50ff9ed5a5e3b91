#pragma once

namespace fake {

class RestServer;

// The live class's REST endpoints: room state, room status and stage reset, the cup list,
// attendance, and quiz answers.
class ClassApi {
public:
    static void install(RestServer &server);
};

} // namespace fake
