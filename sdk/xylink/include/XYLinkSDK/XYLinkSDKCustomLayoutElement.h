#pragma once

#include <QtGlobal>

// One participant whose video a custom layout asks for, at the given size.
struct XYLinkSDKCustomLayoutElement {
    qint64 participantId = 0;
    qint64 width = 0;
    qint64 height = 0;
    int priority = 0;
    int quality = 0;

    friend bool operator==(const XYLinkSDKCustomLayoutElement &,
                           const XYLinkSDKCustomLayoutElement &) = default;
};
