#pragma once

namespace fake {

class RestServer;

// The account family: restore, sign-in and its set-up, user lookup, captchas, user changes.
class AccountApi {
public:
    static void install(RestServer &server);
};

} // namespace fake
