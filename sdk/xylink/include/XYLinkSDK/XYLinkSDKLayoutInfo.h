#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

// One video stream of the meeting. Shared by reference: a record may be handed to several
// video views, and a change made through one holder is seen by the others.
struct XYLinkSDKLayoutInfo {
    qint64 participantId = 0; // the stream's participant in the current call
    qint64 remoteID = 0;      // the participant's account id in the meeting service
    int remoteType = 0;
    QString remoteName;
    QString remoteUri;
    bool isContent = false;   // shared content (screen or document) rather than a camera
    QString streamID;         // "LocalPreviewID" is the preview of the local camera
    int layoutState = 0;      // 2 camera closed, 3 stream loading; other values show video
    bool isAudioMute = false;
};

using XYLinkSDKLayoutInfoPtr = std::shared_ptr<XYLinkSDKLayoutInfo>;
