#pragma once

#include "XYLinkSDKCallInfo.h"
#include "XYLinkSDKConfMgmtInfo.h"
#include "XYLinkSDKLayoutInfo.h"
#include "XYLinkSDKRosterInfo.h"

#include <QList>
#include <QString>

// Receives the SDK's reports. The SDK holds its delegate without owning it and delivers every
// callback on the GUI thread, from the event loop, in the order the reports arose.
class XYLinkSDKDelegate {
public:
    virtual ~XYLinkSDKDelegate() = default;

    // The network check the SDK runs on its own has finished; `level` rates the network.
    virtual void xyLinkSDKOnNetworkDetectionFinished(int level) = 0;
    // The state of the current call changed; state 1 means the call has ended.
    virtual void xyLinkSDKOnCallStateChangeWithInfo(const XYLinkSDKCallInfo &info, int state,
                                                    const QString &reason) = 0;
    virtual void xyLinkSDKOnRosterChanged(const XYLinkSDKRosterInfo &roster) = 0;
    // The complete set of video streams the SDK now delivers.
    virtual void xyLinkSDKOnVideoStreamChanged(const QList<XYLinkSDKLayoutInfoPtr> &videos) = 0;
    virtual void xyLinkSDKOnConfMgmtStateChanged(const XYLinkSDKConfMgmtInfo &info) = 0;
    // The connection to the meeting service changed (1 connected, 0 disconnected).
    virtual void xyLinkSDKOnConnectStateChanged(int state) = 0;
    // The account was logged in elsewhere and this login has ended.
    virtual void xyLinkSDKOnAccountKickedOut() = 0;
    virtual void xyLinkSDKOnCallFailed(int code, const QString &reason) = 0;
    virtual void xyLinkSDKOnNetworkIndicatorLevelChanged(int level) = 0;
    // The list of audio or video devices changed; `deviceType` says which kind.
    virtual void xyLinkSDKOnDeviceListChange(int deviceType) = 0;
};
