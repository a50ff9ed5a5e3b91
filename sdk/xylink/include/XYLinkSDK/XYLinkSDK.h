#pragma once

#include "XYLinkSDKCallInfo.h"
#include "XYLinkSDKConfMgmtInfo.h"
#include "XYLinkSDKCustomLayoutElement.h"
#include "XYLinkSDKCustomLayoutInfo.h"
#include "XYLinkSDKDelegate.h"
#include "XYLinkSDKLayoutInfo.h"
#include "XYLinkSDKLoginResult.h"
#include "XYLinkSDKRosterElement.h"
#include "XYLinkSDKRosterInfo.h"
#include "XYSettings.h"

#include <QString>
#include <functional>

// The video-meeting SDK: one shared object. Every operation is called on the GUI thread;
// every completion and delegate callback comes back later on the GUI thread, never from
// inside the call that caused it.
class XYLinkSDK {
public:
    static XYLinkSDK *sharedXYLinkSDK();

    // Starts the SDK; `block` runs once it has started.
    void initWithSettings(XYSettings *settings, std::function<void()> block);

    void setDelegate(XYLinkSDKDelegate *delegate);
    XYLinkSDKDelegate *delegate() const;

    // Logs in with an account of the application's own; the result carries the user's id in
    // the meeting service.
    void loginExternalAccount(const QString &extUserId, const QString &userName,
                              std::function<void(const XYLinkSDKLoginResult &)> result);
    // `block` hears whether the logout succeeded.
    void logout(std::function<void(bool)> block);

    void makeCall(const QString &number, int callMode);
    // `completion` (may be empty) runs once the call has ended.
    void hangup(std::function<void()> completion);

    bool micIsMuted() const;
    bool speakerIsMuted() const;
    bool videoIsMuted() const;

    // Switches the microphone over between muted and open, whatever the value passed.
    void changeMicState(int state);
    // The speaker switch: true mutes the speaker, false opens it (the opposite sense of
    // `enableVideo`).
    void enableSpeaker(bool flag);
    // True opens the camera, false closes it.
    void enableVideo(bool enable);

    // Asks for the videos of the listed participants; they arrive in the stream callback.
    // A forced request is sent even when it equals the previous one.
    void customLayout(const XYLinkSDKCustomLayoutInfo &layoutInfo, bool forceRequest);

private:
    XYLinkSDK() = default;
};
