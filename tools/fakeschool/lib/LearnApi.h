#pragma once

namespace fake {

class RestServer;

// The learning family under "/learn/api/v1/back/": course previews and homework.
class LearnApi {
public:
    static void install(RestServer &server);
};

} // namespace fake
