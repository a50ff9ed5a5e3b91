#pragma once

#include "platform/KTWeakDelegate.h"

#include <QJsonObject>

// Receiver of the signalling client's messages; every call arrives on the GUI thread.
class KTSocketHandlerDelegate : public KTDelegate {
public:
    // One incoming message, whole: an object with "event" and "data". The server's
    // "HEARTBEAT" never arrives here.
    virtual void signalSocketRecivedData(const QJsonObject &message) = 0;
    // The connection of this visit was lost, or its first attempt failed: sent once per loss.
    // The client keeps trying to reopen it until it is disconnected.
    virtual void signalSocketConnectionLost() {}
    // A connection was opened again after a loss; the join message went first on it. Whatever
    // the server sent in between is lost, so the class state is worth asking again.
    virtual void signalSocketReconnected() {}
};
