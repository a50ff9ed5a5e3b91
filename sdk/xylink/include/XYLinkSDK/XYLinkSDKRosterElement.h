#pragma once

#include <QString>
#include <QtGlobal>

// One participant of the call's roster.
struct XYLinkSDKRosterElement {
    qint64 pid = 0;      // participant id within the call
    QString deviceAlias; // the participant's call number
    QString deviceId;
};
