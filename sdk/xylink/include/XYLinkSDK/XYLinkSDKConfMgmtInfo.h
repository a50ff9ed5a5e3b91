#pragma once

#include <QString>

// A conference-management action of the host.
struct XYLinkSDKConfMgmtInfo {
    QString operationStr;        // "mute" or "unmute" of the local microphone
    bool isChairmanMode = false;
    bool muteIsDisabled = false; // participants may not open their microphone themselves
};
