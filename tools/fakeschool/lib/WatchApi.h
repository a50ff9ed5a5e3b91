#pragma once

namespace fake {

class RestServer;

// What the watching screens report under "/learn/api/v1/back/": that a student watches a
// lesson's stream.
class WatchApi {
public:
    static void install(RestServer &server);
};

} // namespace fake
