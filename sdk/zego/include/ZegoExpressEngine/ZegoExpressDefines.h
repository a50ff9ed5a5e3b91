#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// Values and records of the live-streaming SDK.

enum ZegoScenario {
    ZegoScenarioGeneral = 0,
    ZegoScenarioCommunication = 1,
    ZegoScenarioLive = 2,
};

enum ZegoRoomState {
    ZegoRoomStateDisconnected = 0,
    ZegoRoomStateConnecting = 1,
    ZegoRoomStateConnected = 2,
};

enum ZegoUpdateType {
    ZegoUpdateTypeAdd = 0,
    ZegoUpdateTypeDelete = 1,
};

enum ZegoPlayerState {
    ZegoPlayerStateNoPlay = 0,
    ZegoPlayerStatePlayRequesting = 1,
    ZegoPlayerStatePlaying = 2,
};

// A break is a stall of the picture or the sound; a resume the first frame after it. An engine
// newer than this header may report kinds it does not name, hence the fixed type.
enum ZegoPlayerMediaEvent : int {
    ZegoPlayerMediaEventAudioBreakOccur = 0,
    ZegoPlayerMediaEventAudioBreakResume = 1,
    ZegoPlayerMediaEventVideoBreakOccur = 2,
    ZegoPlayerMediaEventVideoBreakResume = 3,
};

enum ZegoViewMode {
    ZegoViewModeAspectFit = 0,  // whole picture, bars where the shapes differ
    ZegoViewModeAspectFill = 1, // fills the view, cut to its shape
    ZegoViewModeScaleToFill = 2, // fills the view, stretched to its shape
};

// Error codes the SDK reports; 0 is success.
namespace ZegoErrorCode {
inline constexpr int Success = 0;
// The engine has not been created or was destroyed.
inline constexpr int EngineNotCreated = 1000001;
// Room id or user id empty or too long.
inline constexpr int RoomInvalidParameter = 1002001;
// The room service refused the application id or signature.
inline constexpr int RoomAuthenticationFailed = 1002033;
// The same user logged into the room elsewhere; this login has ended.
inline constexpr int RoomKickedOut = 1002050;
// The connection to the room service broke or cannot be made; the SDK keeps retrying.
inline constexpr int RoomNetworkInterrupted = 1002051;
// The message is empty, longer than 1024 bytes, or sent outside a connected room.
inline constexpr int MessageInvalid = 1008001;
inline constexpr int MessageNotInRoom = 1008002;
// Playing a stream: no address is configured for it, or the stream cannot be played.
inline constexpr int PlayerNoStreamAddress = 1004001;
inline constexpr int PlayerStreamFailed = 1004020;
} // namespace ZegoErrorCode

struct ZegoUser {
    QString userID;
    QString userName;

    static ZegoUser userWithUserID(const QString &userID) { return ZegoUser{userID, QString()}; }
    static ZegoUser userWithUserID(const QString &userID, const QString &userName)
    {
        return ZegoUser{userID, userName};
    }
    friend bool operator==(const ZegoUser &, const ZegoUser &) = default;
};

class ZegoRoomConfig {
public:
    static ZegoRoomConfig defaultConfig() { return ZegoRoomConfig(); }

    // Whether the room reports other users entering and leaving; off by default.
    bool isUserStatusNotify() const { return m_isUserStatusNotify; }
    void setIsUserStatusNotify(bool notify) { m_isUserStatusNotify = notify; }

private:
    bool m_isUserStatusNotify = false;
};

// Where a stream is drawn: the view (not owned; a view that goes away simply ends the
// drawing), how the picture fits it, and the colour (0xRRGGBB) around the picture.
struct ZegoCanvas {
    QPointer<QWidget> view;
    ZegoViewMode viewMode = ZegoViewModeAspectFit;
    int backgroundColor = 0x000000;

    static ZegoCanvas canvasWithView(QWidget *view)
    {
        ZegoCanvas canvas;
        canvas.view = view;
        return canvas;
    }
};

struct ZegoStream {
    ZegoUser user;
    QString streamID;
    QString extraInfo;
};

struct ZegoBroadcastMessageInfo {
    QString message;
    unsigned long long messageID = 0;
    unsigned long long sendTime = 0; // ms since the epoch, by the room service's clock
    ZegoUser fromUser;
};

using ZegoIMSendBroadcastMessageCallback =
    std::function<void(int errorCode, unsigned long long messageID)>;
using ZegoDestroyCompletionCallback = std::function<void()>;

// Settings read by the next engine creation (see setEngineConfig). Known keys of
// `advancedConfig`:
//   "room_server"          host:port of the room service; without it each room holds only the
//                          local user and messages go nowhere
//   "stream_url_template"  the address a stream plays from, "%1" standing for the stream id
//                          (percent-encoded); without it no stream can be played
struct ZegoEngineConfig {
    QMap<QString, QString> advancedConfig;
};
