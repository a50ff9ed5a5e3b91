/*
 * Checks the length-prefixed JSON framing used on the signal connection, and the fake SignalServer
 * that speaks it. Each frame is two length bytes, high byte first, followed by that many bytes of
 * compact UTF-8 JSON. Framing::encode builds a frame from an object. A Framing instance's feed
 * cuts an incoming byte stream back into payloads and holds any incomplete tail. decode turns a
 * payload back into an object. The server test drives real loopback sockets through the same
 * Framing, to show what the server records per connection and what it sends.
 */
#include "Framing.h"
#include "HvTest.h"
#include "SignalServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>

using namespace fake;

using Chunks = QList<QByteArray>;

// Malformed text makes fromJson return a null document, whose object() is empty, so a typo in a
// row would be compared against {}.
static QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

class TestSignalFraming : public QObject {
    Q_OBJECT

private slots:
    void encode_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<QByteArray>("frame");
        // The length is the byte count of the compact text: {"Heartbeat":{"ping":"ping"}} is 29
        // bytes, so the prefix is 0x00 0x1d, and the literal's spaces are gone.
        QTest::newRow("heartbeat") << object(R"({"Heartbeat": {"ping": "ping"}})")
                                   << QByteArray("\x00\x1d", 2) + R"({"Heartbeat":{"ping":"ping"}})";
        QTest::newRow("spaces inside strings stay") << object(R"({"username": "Li Lei"})")
                                                    << QByteArray("\x00\x15", 2) + R"({"username":"Li Lei"})";
        // Each of the three name characters takes three bytes in UTF-8, so the payload is 24 bytes
        // (0x18), not the 18 a character count would give.
        QTest::newRow("length counts bytes, not characters")
            << object(R"({"username": "林小海"})") << QByteArray("\x00\x18", 2) + R"({"username":"林小海"})";
        // The raw literal holds a backslash and n, which JSON reads as a line feed; encoding
        // writes it back as the two-character escape, so the payload is 12 bytes.
        QTest::newRow("escaped line feed stays escaped") << object(R"({"a": "x\ny"})")
                                                         << QByteArray("\x00\x0c", 2) + R"({"a":"x\ny"})";
        // 292 characters plus the 8 bytes of {"k":""} make exactly 300 bytes, 0x012c, so the high
        // length byte is non-zero.
        const QByteArray long300 = QByteArray(300 - 8, 'k');
        QTest::newRow("high length byte") << QJsonObject{{"k", QString::fromLatin1(long300)}}
                                          << QByteArray("\x01\x2c", 2) + "{\"k\":\"" + long300 + "\"}";
        // 70000 bytes cannot be stated in two length bytes (at most 65535), and encode then
        // returns an empty array.
        QTest::newRow("too long for 16 bits") << QJsonObject{{"k", QString(70000, 'x')}} << QByteArray();
    }
    void encode()
    {
        QFETCH(QJsonObject, message);
        QFETCH(QByteArray, frame);
        QCOMPARE(Framing::encode(message), frame);
    }

    void split_data()
    {
        QTest::addColumn<Chunks>("chunks");        // bytes as the reads deliver them
        QTest::addColumn<QList<int>>("perRead");   // payloads completed by each read
        QTest::addColumn<Chunks>("payloads");      // every payload, in order
        QTest::addColumn<qsizetype>("pending");    // bytes left waiting at the end
        // frame only prefixes the given bytes with their length and does not parse them, so it can
        // also wrap bytes that are not JSON.
        const QByteArray a = Framing::frame(R"({"event":"A"})");
        const QByteArray b = Framing::frame(R"({"event":"B","data":[1,2]})");
        const Chunks ab{R"({"event":"A"})", R"({"event":"B","data":[1,2]})"};
        QTest::newRow("two frames in one read") << Chunks{a + b} << QList<int>{2} << ab << qsizetype(0);
        // The first chunk is the high length byte alone; no payload can come out until the second
        // length byte gives the size.
        QTest::newRow("split after the first length byte")
            << Chunks{a.left(1), a.mid(1)} << QList<int>{0, 1} << ab.mid(0, 1) << qsizetype(0);
        // Five bytes cover the prefix and three payload bytes; the second read finishes a and
        // brings b's two length bytes and one payload byte.
        QTest::newRow("split inside the payload, next frame glued on")
            << Chunks{a.left(5), a.mid(5) + b.left(3), b.mid(3)} << QList<int>{0, 1, 1} << ab << qsizetype(0);
        Chunks bytes;
        QList<int> counts;
        // One read per byte of a: only the read of its last byte completes a payload.
        for (int i = 0; i < a.size(); ++i) {
            bytes.append(a.mid(i, 1));
            counts.append(i == a.size() - 1 ? 1 : 0);
        }
        QTest::newRow("one byte at a time") << bytes << counts << ab.mid(0, 1) << qsizetype(0);
        // A zero length prefix yields an empty payload at once, and the frame after it is still
        // found in the same read.
        QTest::newRow("empty frame is a payload of its own")
            << Chunks{QByteArray(2, '\0') + a} << QList<int>{2} << Chunks{"", ab[0]} << qsizetype(0);
        // b's two length bytes and first two payload bytes stay buffered, so pending reports 4.
        QTest::newRow("incomplete frame waits") << Chunks{a + b.left(4)} << QList<int>{1} << ab.mid(0, 1)
                                                << qsizetype(4);
        QTest::newRow("lone length byte waits") << Chunks{QByteArray(1, '\x01')} << QList<int>{0} << Chunks{}
                                                << qsizetype(1);
    }
    void split()
    {
        QFETCH(Chunks, chunks);
        QFETCH(QList<int>, perRead);
        QFETCH(Chunks, payloads);
        QFETCH(qsizetype, pending);
        Framing framing;
        QList<int> counts;
        Chunks got;
        // One Framing serves every chunk, so bytes left over from one feed join the next.
        for (const QByteArray &c : chunks) {
            const QList<QByteArray> out = framing.feed(c);
            counts.append(int(out.size()));
            got += out;
        }
        QCOMPARE(counts, perRead);
        QCOMPARE(got, payloads);
        QCOMPARE(framing.pending(), pending);
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("valid");
        // decode yields a value only for a JSON object; an empty payload, an array, text that does
        // not parse and bytes that are not valid UTF-8 all give an empty optional.
        QTest::newRow("object") << QByteArray(R"({"event":"CUP","data":{"count":1}})") << true;
        QTest::newRow("server heartbeat") << QByteArray(R"({"event":"HEARTBEAT"})") << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("array") << QByteArray("[1,2]") << false;
        QTest::newRow("not JSON") << QByteArray("hello") << false;
        QTest::newRow("not UTF-8") << QByteArray("{\"a\":\"\xff\xfe\"}") << false;
    }
    void decode()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, valid);
        QCOMPARE(Framing::decode(payload).has_value(), valid);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::newRow("join") << object(R"({"SignalInit":{"event":"INIT","req":{"playerid":"77@DESK",)"
                                        R"("roomid":"8000000101","userid":"5000000123","username":"林小海",)"
                                        R"("usertype":0,"playerdevice":5}}})");
        QTest::newRow("quiz") << object(R"({"event":"QUESTION","data":{"instruct":10001,"answertype":30002,)"
                                        R"("count":4,"time":30,"optionids":[1,2,3,4],"correctanswer":"A,C"}})");
        QTest::newRow("leave") << object(R"({"event":"LEAVE","data":12345})");
    }
    void roundTrip()
    {
        QFETCH(QJsonObject, message);
        Framing framing;
        // Feeding the frame one byte at a time puts a split at every point, yet exactly one
        // payload must come out.
        const QByteArray frame = Framing::encode(message);
        QList<QByteArray> payloads;
        for (char c : frame)
            payloads += framing.feed(QByteArray(1, c));
        QCOMPARE(payloads.size(), 1);
        // No ": " in the payload shows that encode writes compact JSON, as the length rows assume.
        QVERIFY(!payloads.first().contains(": "));
        QCOMPARE(Framing::decode(payloads.first()).value_or(QJsonObject{}), message);
    }

    void serverRecordsAndSends()
    {
        SignalServer server;
        QVERIFY(server.listen());
        QTcpSocket first;
        first.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(first.waitForConnected(3000));
        // Connection ids count from 1 in order of connection; the second socket below gets 2.
        QTRY_COMPARE(server.connections(), QList<int>{1});

        const QByteArray join = Framing::encode(object(R"({"SignalInit":{"event":"INIT","req":{"roomid":"1"}}})"));
        first.write(join.left(1));
        first.flush();
        // The server has the first byte alone before the rest comes.
        QTRY_COMPARE(server.bytesRead(), qint64(1));
        QVERIFY(server.received().isEmpty());
        // The rest of the join frame, a frame whose payload is not JSON, and a heartbeat all
        // arrive in one write; the server keeps all three, marks the undecodable one invalid and
        // still stores its raw bytes.
        first.write(join.mid(1) + Framing::frame("garbage") + Framing::encode(object(R"({"Heartbeat":{"ping":"ping"}})")));
        QTRY_COMPARE(server.received().size(), 3);
        QVERIFY(server.received(1)[0].valid);
        QVERIFY(!server.received(1)[1].valid);
        QCOMPARE(server.received(1)[1].payload, QByteArray("garbage"));
        // messagesOfKind groups messages by their top-level key; the invalid payload counts under
        // neither kind.
        QCOMPARE(server.messagesOfKind("SignalInit").size(), 1);
        QCOMPARE(server.messagesOfKind("Heartbeat").size(), 1);

        QTcpSocket second;
        second.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(second.waitForConnected(3000));
        QTRY_COMPARE(server.connections(), (QList<int>{1, 2}));

        const QJsonObject cup = object(R"({"event":"CUP","data":{"playerid":"7","count":1,"username":"Li Lei"}})");
        // send addresses connection 2 alone; broadcast returns how many connections got the
        // message, here both.
        QVERIFY(server.send(2, cup));
        QCOMPARE(server.broadcast(object(R"({"event":"HEARTBEAT"})")), 2);
        Framing atSecond;
        QList<QByteArray> got;
        // QTRY_VERIFY evaluates its expression again at each poll, so each round feeds whatever
        // bytes have arrived, and got grows until both frames are complete.
        QTRY_VERIFY((got += atSecond.feed(second.readAll())).size() == 2);
        // The keys come out sorted, data before event, and so do the keys of the nested object,
        // whatever order the literal gave.
        QCOMPARE(got[0], QByteArray(R"({"data":{"count":1,"playerid":"7","username":"Li Lei"},"event":"CUP"})"));
        QCOMPARE(Framing::decode(got[1])->value("event").toString(), QStringLiteral("HEARTBEAT"));

        // Records outlive the connection; a closed connection takes no more messages.
        first.disconnectFromHost();
        QTRY_COMPARE(server.connections(), QList<int>{2});
        QCOMPARE(server.received(1).size(), 3);
        // Connection 1's records stay after it closes, but send to it now returns false.
        QVERIFY(!server.send(1, cup));
        // A single zero byte is half a length prefix, sent without framing; then the server closes
        // the connection itself and the client must see it go.
        QVERIFY(server.sendRaw(2, QByteArray(1, '\0')));
        server.disconnectClient(2);
        QTRY_COMPARE(second.state(), QAbstractSocket::UnconnectedState);
    }
};

HV_TEST_MAIN(TestSignalFraming)
#include "tst_signalframing.moc"
