#pragma once

#include "ZegoExpressDefines.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// Receives the engine's reports. The engine holds its handler without owning it and calls it
// on the GUI thread, from the event loop, never from inside the call that caused the report.
// Every callback does nothing unless overridden.
class ZegoEventHandler {
public:
    virtual ~ZegoEventHandler() = default;

    // Room connection: Connecting (1) after a login and while reconnecting, Connected (2) once
    // in, Disconnected (0) after a logout, a refusal or a kick-out; `errorCode` says why.
    virtual void onRoomStateUpdate(ZegoRoomState state, int errorCode,
                                   const QVariantMap &extendedData, const QString &roomID)
    {
        Q_UNUSED(state) Q_UNUSED(errorCode) Q_UNUSED(extendedData) Q_UNUSED(roomID)
    }
    // Other users entering (Add) or leaving (Delete); never the local user. Sent only when the
    // room was joined with user-status notifications. Right after joining, an Add lists the
    // users already there.
    virtual void onRoomUserUpdate(ZegoUpdateType updateType, const QList<ZegoUser> &userList,
                                  const QString &roomID)
    {
        Q_UNUSED(updateType) Q_UNUSED(userList) Q_UNUSED(roomID)
    }
    virtual void onRoomOnlineUserCountUpdate(int count, const QString &roomID)
    {
        Q_UNUSED(count) Q_UNUSED(roomID)
    }
    virtual void onRoomStreamUpdate(ZegoUpdateType updateType, const QList<ZegoStream> &streamList,
                                    const QVariantMap &extendedData, const QString &roomID)
    {
        Q_UNUSED(updateType) Q_UNUSED(streamList) Q_UNUSED(extendedData) Q_UNUSED(roomID)
    }

    virtual void onPlayerStateUpdate(ZegoPlayerState state, int errorCode,
                                     const QVariantMap &extendedData, const QString &streamID)
    {
        Q_UNUSED(state) Q_UNUSED(errorCode) Q_UNUSED(extendedData) Q_UNUSED(streamID)
    }
    // The first picture of a stream after startPlayingStream.
    virtual void onPlayerRecvVideoFirstFrame(const QString &streamID) { Q_UNUSED(streamID) }
    virtual void onPlayerMediaEvent(ZegoPlayerMediaEvent event, const QString &streamID)
    {
        Q_UNUSED(event) Q_UNUSED(streamID)
    }

    // Broadcast messages of other users of the room; never the local user's own.
    virtual void onIMRecvBroadcastMessage(const QList<ZegoBroadcastMessageInfo> &messageList,
                                          const QString &roomID)
    {
        Q_UNUSED(messageList) Q_UNUSED(roomID)
    }
};
