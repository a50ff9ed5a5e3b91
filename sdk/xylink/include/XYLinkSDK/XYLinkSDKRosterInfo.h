#pragma once

#include "XYLinkSDKRosterElement.h"

#include <QList>

// The call's roster as a whole; sent again on every change.
struct XYLinkSDKRosterInfo {
    QList<XYLinkSDKRosterElement> elements;
    qint64 contentSenderPid = 0; // the participant sharing content; 0 when nobody does
};
