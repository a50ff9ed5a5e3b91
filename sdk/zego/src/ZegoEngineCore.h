#pragma once

#include <ZegoExpressEngine/ZegoExpressEngine.h>

#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <atomic>
#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcZegoExpress)

class ZegoRoomSession;
class ZegoStreamPlayer;

struct ZegoRecordedCall {
    QString operation;
    QVariantList arguments;
};

// The state behind the shared engine and the script. Lives on the GUI thread; every report
// goes through its queue, so it arrives later, in order, and not at all once the engine it
// belongs to has been destroyed.
class ZegoEngineCore : public QObject {
    Q_OBJECT
public:
    static ZegoEngineCore &instance();

    // Runs `fn` on a later turn of the GUI thread's event loop unless the engine is destroyed
    // (or the script resets) first.
    void post(std::function<void()> fn);
    // Hands a report to whichever handler is set when it is delivered.
    void deliver(std::function<void(ZegoEventHandler &)> fn);
    void record(const QString &operation, const QVariantList &arguments = {});

    void create(unsigned int appID, const QString &appSign, bool isTestEnv, ZegoScenario scenario,
                ZegoEventHandler *handler);
    void destroy(ZegoDestroyCompletionCallback callback);
    void login(const QString &roomID, const ZegoUser &user, const ZegoRoomConfig &config);
    void logout(const QString &roomID);
    void startPlaying(const QString &streamID, const ZegoCanvas &canvas);
    void stopPlaying(const QString &streamID);
    void send(const QString &message, const QString &roomID,
              ZegoIMSendBroadcastMessageCallback callback);

    // The address a stream plays from, empty when no template is configured.
    QString streamUrl(const QString &streamID) const;
    // Drops every pending report, stream and room and forgets the engine; the script's reset.
    void reset();

    int pending() const { return m_pending.load(); }

    ZegoEngineConfig config;
    bool created = false;
    unsigned int appID = 0;
    bool isTestEnv = false;
    ZegoScenario scenario = ZegoScenarioGeneral;
    ZegoEventHandler *handler = nullptr;
    QString roomServer;
    QString streamUrlTemplate;
    QPointer<ZegoRoomSession> room;
    QHash<QString, ZegoStreamPlayer *> players;

    // Tuned by the script: how long a picture may stall before a break is reported, and how
    // long to wait before connecting or playing again after a failure.
    int breakTimeoutMs = 2000;
    int retryDelayMs = 1000;

    bool recording = false;
    QList<ZegoRecordedCall> calls;

private:
    ZegoEngineCore();
    void connectPlayer(ZegoStreamPlayer *player);
    void closeRoom();
    void stopAllPlayers();

    QString m_appSign; // never logged
    QHash<quint64, ZegoIMSendBroadcastMessageCallback> m_sendCallbacks;
    quint64 m_nextSeq = 0;
    std::atomic<int> m_pending{0};
    std::atomic<quint64> m_generation{0};
};
