#pragma once

#include <QtGlobal>

// What a login reports: the user's id in the meeting service; 0 when the login failed.
struct XYLinkSDKLoginResult {
    qint64 userId = 0;
};
