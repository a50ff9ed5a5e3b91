#pragma once

#include "platform/KTWeakDelegate.h"
#include "shell/KTVideoModel.h"

#include <QList>
#include <QtGlobal>

// What XYLinkUtil tells the live classroom. XYLinkUtil holds its delegate without owning it:
// the reference lapses by itself when the delegate is destroyed (see XYLinkUtil::delegate()),
// so the classroom need not clear it on the way out.
//
// A set delegate always takes the required operations; "taking the roster" therefore means
// that a delegate was set (and still alive) when the roster arrived. Only then does XYLinkUtil
// split the roster into teacher and others.
class XYLinkUtilDelegate : public KTDelegate {
public:
    // The SDK's network detection has finished.
    virtual void detectionFinished() = 0;
    // A new roster. Before returning, mark the teacher's record(s) with isSpeaker and set width
    // and height of every record: XYLinkUtil then splits the list and requests the videos at
    // those sizes.
    virtual void rosterChanged(const QList<KTVideoModelPtr> &videoModels) = 0;
    // The current set of video streams, one stream record each.
    virtual void videoStreamChanged(const QList<KTVideoModelPtr> &videoModels) = 0;
    // The host muted (true) or released (false) the microphone.
    virtual void microphoneMuted(bool muted) = 0;
    // As microphoneMuted, in chairman mode with muting locked. Optional: sent only when
    // respondsToMicrophoneDisabled() answers true.
    virtual void microphoneDisabled(bool disabled);
    virtual bool respondsToMicrophoneDisabled() const;
    // The call ended because the course is over.
    virtual void courseOver() = 0;
    // The player id of the student now on stage.
    virtual qint64 obtainUpPlatformPlayerId() = 0;
};
