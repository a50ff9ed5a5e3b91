#include "HvTest.h"
#include "ManualSignalClock.h"
#include "SignalServer.h"
#include "classroom/KTSignalFraming.h"
#include "classroom/KTSocketHandler.h"
#include "platform/KTSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>

using fake::SignalMessage;
using fake::SignalServer;

namespace {

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

const QJsonObject kJoin = object(R"({"SignalInit":{"event":"INIT","req":{"playerid":"77@DESK","roomid":"801",)"
                                 R"("userid":"5001","username":"Mei Lin","usertype":0,"playerdevice":5}}})");
const QJsonObject kHandUp = object(R"({"SignalOpt":{"event":"HANDUP","req":{"roomid":"801","playerid":"77@DESK","instruct":10001}}})");
const QJsonObject kMute = object(R"({"SignalOpt":{"event":"MUTE","req":{"playerid":"77@DESK","roomid":"801","instruct":10001}}})");
const QJsonObject kFeedback = object(R"({"SignalOpt":{"event":"FEEDBACK","req":{"roomid":"801","playerid":"77@DESK","feedbacktype":40002}}})");
const QJsonObject kHeartbeat = object(R"({"Heartbeat":{"ping":"ping"}})");

// What one connection received, as JSON objects (an undecodable frame shows as {"invalid": payload}).
QList<QJsonObject> frames(const SignalServer &server, int connection)
{
    QList<QJsonObject> out;
    for (const SignalMessage &m : server.received(connection))
        out.append(m.valid ? m.json : QJsonObject{{"invalid", QString::fromUtf8(m.payload)}});
    return out;
}

struct RecordingDelegate : KTSocketHandlerDelegate {
    QList<QJsonObject> messages;
    int lost = 0;
    int reconnected = 0;
    bool offGuiThread = false;
    std::function<void(const QJsonObject &)> onMessage;

    void signalSocketRecivedData(const QJsonObject &message) override
    {
        offGuiThread = offGuiThread || QThread::currentThread() != qApp->thread();
        messages.append(message);
        if (onMessage)
            onMessage(message);
    }
    void signalSocketConnectionLost() override
    {
        offGuiThread = offGuiThread || QThread::currentThread() != qApp->thread();
        ++lost;
    }
    void signalSocketReconnected() override
    {
        offGuiThread = offGuiThread || QThread::currentThread() != qApp->thread();
        ++reconnected;
    }
};

} // namespace

// One client for the run, as in the program; each test is one visit against a fresh server.
class TestSocketHandler : public QObject {
    Q_OBJECT

    std::unique_ptr<SignalServer> server;
    std::shared_ptr<ManualSignalClock> clock;
    std::unique_ptr<RecordingDelegate> delegate;
    KTSocketHandler *handler = nullptr;

private slots:
    void init()
    {
        server = std::make_unique<SignalServer>();
        QVERIFY(server->listen());
        KTSettings::sharedInstance().signalHost = QStringLiteral("127.0.0.1");
        KTSettings::sharedInstance().signalPort = server->port();
        clock = std::make_shared<ManualSignalClock>();
        delegate = std::make_unique<RecordingDelegate>();
        handler = KTSocketHandler::shareInstance();
        handler->setTimerSource(clock);
        handler->setDelegate(delegate.get());
    }
    void cleanup()
    {
        handler->disconnectServer();
        QTRY_COMPARE(server->connectionCount(), 0);
        server.reset();
    }

    void oneClientForTheRun()
    {
        QCOMPARE(KTSocketHandler::shareInstance(), handler);
        QCOMPARE(KTSettings().signalPort, quint16(3569));
    }

    void writeOrderOfOneVisit()
    {
        // The socket's thread is held while the visit begins, so the hand-up is surely asked
        // for before the connection opens: on a busy machine it could otherwise open first.
        QSemaphore begun, release;
        clock->setOnCreate([&] {
            begun.release();
            release.acquire();
        });
        handler->connectServerHost(kJoin);
        QVERIFY(begun.tryAcquire(1, 10000));
        clock->setOnCreate({});
        // Asked for before the connection opens: held, and written after the join.
        QVERIFY(handler->sendMsgToServer(kHandUp));
        release.release();
        QTRY_COMPARE(frames(*server, 1).size(), 3);
        QCOMPARE(frames(*server, 1), (QList<QJsonObject>{kJoin, kHandUp, kHeartbeat}));
        // A second connect during the visit changes nothing.
        handler->connectServerHost(kJoin);

        // The heartbeat: every 10 s on the clock, one per period.
        QCOMPARE(clock->dueIn(), QList<qint64>{10000});
        QCOMPARE(clock->advance(9999), 0);
        QCOMPARE(clock->advance(1), 1);
        QTRY_COMPARE(frames(*server, 1).size(), 4);
        QCOMPARE(frames(*server, 1).last(), kHeartbeat);

        handler->sendMsgToServer(kMute);
        handler->sendMsgToServer(kFeedback);
        QCOMPARE(clock->advance(10000), 1);
        handler->sendMsgToServer(kHandUp);
        QCOMPARE(clock->advance(20000), 2);
        QTRY_COMPARE(frames(*server, 1).size(), 10);
        QCOMPARE(frames(*server, 1).mid(4),
                 (QList<QJsonObject>{kMute, kFeedback, kHeartbeat, kHandUp, kHeartbeat, kHeartbeat}));
        // The student's name reaches the server as typed; the length counts its bytes.
        QCOMPARE(server->received(1).first().payload,
                 KTSignalFraming::compact(kJoin));
        QVERIFY(server->received(1).first().payload.contains("\"Mei Lin\""));

        // Nothing after the disconnect: the heartbeat stops and a message sent now is dropped,
        // not held for the next visit.
        handler->disconnectServer();
        handler->sendMsgToServer(kMute);
        QTRY_COMPARE(server->connectionCount(), 0);
        QVERIFY(clock->dueIn().isEmpty());
        QCOMPARE(clock->advance(60000), 0);
        QCOMPARE(frames(*server, 1).size(), 10);
        QCOMPARE(delegate->lost, 0);

        // The next visit: a new connection, the join first, a heartbeat at once, and not the
        // message dropped in between.
        handler->connectServerHost(kJoin);
        QTRY_COMPARE(frames(*server, 2).size(), 2);
        QCOMPARE(frames(*server, 2), (QList<QJsonObject>{kJoin, kHeartbeat}));
        QCOMPARE(clock->dueIn(), QList<qint64>{10000});
        QCOMPARE(frames(*server, 1).size(), 10);
    }

    void tooLongMessageIsNotSent()
    {
        handler->connectServerHost(kJoin);
        QTRY_COMPARE(frames(*server, 1).size(), 2);
        const QJsonObject huge{{"SignalOpt", QJsonObject{{"event", "FEEDBACK"}, {"req", QString(70000, 'x')}}}};
        QVERIFY(!handler->sendMsgToServer(huge));
        QVERIFY(handler->sendMsgToServer(kFeedback));
        QTRY_COMPARE(frames(*server, 1).size(), 3);
        QCOMPARE(frames(*server, 1).last(), kFeedback);
        QVERIFY(server->received(1).last().valid);
    }

    void incomingMessages_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("events");
        const QByteArray cup = KTSignalFraming::encode(object(R"({"event":"CUP","data":{"playerid":"42","count":1,"username":"Mei Lin"}})"));
        const QByteArray beat = KTSignalFraming::encode(object(R"({"event":"HEARTBEAT","data":null})"));
        const QByteArray join = KTSignalFraming::encode(object(R"({"event":"JOIN","data":{"UserId":"7","PlayId":42}})"));
        const QByteArray other = KTSignalFraming::encode(object(R"({"event":"SOMETHING_NEW","data":{}})"));
        const QByteArray empty = KTSignalFraming::frame({});
        const QByteArray broken = KTSignalFraming::frame("{\"event\":\"CUP\",\"data\":\"\xff\"}");
        const QByteArray array = KTSignalFraming::frame("[1,2]");
        QTest::newRow("coalesced, heartbeat dropped")
            << QList<QByteArray>{cup + beat + join} << QStringList{"CUP", "JOIN"};
        QTest::newRow("split between the length bytes")
            << QList<QByteArray>{join.left(1), join.mid(1, 5), join.mid(6) + cup.left(1), cup.mid(1)}
            << QStringList{"JOIN", "CUP"};
        QTest::newRow("bad frames dropped, the rest read")
            << QList<QByteArray>{empty + broken + cup, array + other} << QStringList{"CUP", "SOMETHING_NEW"};
    }
    void incomingMessages()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, events);
        handler->connectServerHost(kJoin);
        QTRY_COMPARE(frames(*server, 1).size(), 2);
        // Each chunk leaves on a turn of its own; how TCP cuts them up on the way is its
        // business (the reader's table covers every cut).
        for (const QByteArray &chunk : chunks) {
            QVERIFY(server->sendRaw(1, chunk));
            QCoreApplication::processEvents();
        }
        // A marker after everything shows that all of it has been read.
        server->send(1, object(R"({"event":"MARKER"})"));
        QTRY_VERIFY(!delegate->messages.isEmpty()
                    && delegate->messages.last().value("event").toString() == QLatin1String("MARKER"));
        QStringList got;
        for (const QJsonObject &m : std::as_const(delegate->messages))
            got.append(m.value("event").toString());
        QCOMPARE(got, events + QStringList{"MARKER"});
    }

    void disconnectWhileHandingOn()
    {
        // The screen leaves on one event; what followed it in the same read is not handed on.
        delegate->onMessage = [this](const QJsonObject &m) {
            if (m.value("event").toString() == QLatin1String("LEAVE_NOW"))
                handler->disconnectServer();
        };
        handler->connectServerHost(kJoin);
        QTRY_COMPARE(frames(*server, 1).size(), 2);
        server->sendRaw(1, KTSignalFraming::encode(object(R"({"event":"LEAVE_NOW"})"))
                               + KTSignalFraming::encode(object(R"({"event":"CUP","data":{}})")));
        QTRY_COMPARE(server->connectionCount(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(delegate->messages.size(), 1);
        QCOMPARE(delegate->lost, 0);
    }

    void reconnectAfterServerClose()
    {
        handler->connectServerHost(kJoin);
        QTRY_COMPARE(frames(*server, 1).size(), 2);
        QTRY_VERIFY(handler->isConnected());

        server->disconnectClient(1);
        QTRY_COMPARE(delegate->lost, 1);
        QVERIFY(!handler->isConnected());
        // The old heartbeat has stopped; only the pause before reopening runs.
        QCOMPARE(clock->dueIn(), QList<qint64>{1000});
        // An operation during the loss is held and follows the join on the new connection.
        handler->sendMsgToServer(kHandUp);
        QCOMPARE(clock->advance(999), 0);
        QCOMPARE(clock->advance(1), 1);
        QTRY_COMPARE(frames(*server, 2).size(), 3);
        QCOMPARE(frames(*server, 2), (QList<QJsonObject>{kJoin, kHandUp, kHeartbeat}));
        QTRY_COMPARE(delegate->reconnected, 1);
        QCOMPARE(delegate->lost, 1);
        QCOMPARE(clock->dueIn(), QList<qint64>{10000});
        QCOMPARE(frames(*server, 1).size(), 2);

        // Events on the new connection reach the screen.
        server->send(2, object(R"({"event":"PLAYS","data":[]})"));
        QTRY_COMPARE(delegate->messages.size(), 1);

        // The socket's timers live on the socket's own thread; the screen hears everything on
        // the GUI thread.
        const QList<QThread *> threads = clock->timerThreads();
        QVERIFY(!threads.isEmpty());
        for (QThread *t : threads) {
            QVERIFY(t != qApp->thread());
            QCOMPARE(t, threads.first());
        }
        QVERIFY(!delegate->offGuiThread);
    }

    void reconnectPauseGrows()
    {
        const quint16 port = server->port();
        handler->connectServerHost(kJoin);
        QTRY_COMPARE(frames(*server, 1).size(), 2);

        server->stopListening();
        server->disconnectClient(1);
        QTRY_COMPARE(delegate->lost, 1);
        // Each refused attempt doubles the pause, up to 30 s; the student hears of the loss once.
        for (qint64 pause : {1000, 2000, 4000, 8000, 16000, 30000, 30000}) {
            QTRY_COMPARE(clock->dueIn(), QList<qint64>{pause});
            QCOMPARE(clock->advance(pause), 1);
            // The attempt has been refused once the next pause runs.
        }
        QTRY_COMPARE(clock->dueIn(), QList<qint64>{30000});
        QCOMPARE(delegate->lost, 1);
        QCOMPARE(delegate->reconnected, 0);

        QVERIFY(server->listen(port));
        QCOMPARE(clock->advance(30000), 1);
        QTRY_COMPARE(frames(*server, 2).size(), 2);
        QCOMPARE(frames(*server, 2).first(), kJoin);
        QTRY_COMPARE(delegate->reconnected, 1);

        // A server that closes at once does not bring the pause down again…
        server->disconnectClient(2);
        QTRY_COMPARE(delegate->lost, 2);
        QTRY_COMPARE(clock->dueIn(), QList<qint64>{30000});
        QCOMPARE(clock->advance(30000), 1);
        QTRY_COMPARE(frames(*server, 3).size(), 2);
        QTRY_COMPARE(delegate->reconnected, 2);
        // …one that lasted a heartbeat period does: the next loss starts again at 1 s.
        QCOMPARE(clock->advance(10000), 1);
        QTRY_COMPARE(frames(*server, 3).size(), 3);
        server->disconnectClient(3);
        QTRY_COMPARE(delegate->lost, 3);
        QTRY_COMPARE(clock->dueIn(), QList<qint64>{1000});
    }

    void leavingStopsReconnecting()
    {
        handler->connectServerHost(kJoin);
        QTRY_COMPARE(frames(*server, 1).size(), 2);
        server->disconnectClient(1);
        QTRY_COMPARE(delegate->lost, 1);
        handler->disconnectServer();
        QTRY_VERIFY(clock->dueIn().isEmpty());
        QCOMPARE(clock->advance(120000), 0);
        QCOMPARE(server->connections(), QList<int>{});
        QCOMPARE(delegate->reconnected, 0);
    }

    void firstAttemptRefused()
    {
        // The server is down when the class opens: one loss, then the join once it is up.
        const quint16 port = server->port();
        server->stopListening();
        handler->connectServerHost(kJoin);
        handler->sendMsgToServer(kMute);
        QTRY_COMPARE(delegate->lost, 1);
        QTRY_COMPARE(clock->dueIn(), QList<qint64>{1000});
        QVERIFY(server->listen(port));
        QCOMPARE(clock->advance(1000), 1);
        QTRY_COMPARE(frames(*server, 1).size(), 3);
        QCOMPARE(frames(*server, 1), (QList<QJsonObject>{kJoin, kMute, kHeartbeat}));
        QTRY_COMPARE(delegate->reconnected, 1);
    }

    void delegateGoneFirst()
    {
        handler->connectServerHost(kJoin);
        QTRY_COMPARE(frames(*server, 1).size(), 2);
        delegate.reset();
        server->send(1, object(R"({"event":"CUP","data":{}})"));
        server->disconnectClient(1);
        QTRY_COMPARE(clock->dueIn(), QList<qint64>{1000});
        QVERIFY(!handler->delegate());
    }
};

HV_TEST_MAIN(TestSocketHandler)
#include "tst_sockethandler.moc"
