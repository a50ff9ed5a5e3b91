#pragma once

#include "XYLinkSDKCustomLayoutElement.h"

#include <QList>

// The set of remote videos the application wants delivered, in order.
struct XYLinkSDKCustomLayoutInfo {
    int layoutMode = 0;
    QList<XYLinkSDKCustomLayoutElement> elements;

    friend bool operator==(const XYLinkSDKCustomLayoutInfo &,
                           const XYLinkSDKCustomLayoutInfo &) = default;
};
