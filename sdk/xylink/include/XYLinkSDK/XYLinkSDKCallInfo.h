#pragma once

#include <QString>

// The call a call-state report is about.
struct XYLinkSDKCallInfo {
    QString callNumber;
};
