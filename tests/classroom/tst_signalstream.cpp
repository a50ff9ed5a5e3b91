/*
 * Checks the framing of signalling messages in both directions. KTSignalFraming::encode turns a
 * JSON object into a two-byte big-endian length followed by compact UTF-8 JSON.
 * KTSignalFrameReader::feed accepts byte chunks of any size and returns the messages whose frames
 * are complete. Between feeds the reader keeps unfinished bytes, reported by pending(), and it
 * counts discarded frames in dropped(). The tables pair hand-built frames with expected results,
 * and they also cut valid streams at every byte and every piece size, so a message may appear only
 * once its whole frame has arrived.
 */
#include "HvTest.h"
#include "classroom/KTSignalFraming.h"

#include <QJsonArray>
#include <QJsonDocument>

using Messages = QList<QJsonObject>;

namespace {

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

QByteArray raw(const char *bytes, qsizetype size)
{
    // The explicit size is needed because the length prefixes contain zero bytes, which would end
    // a plain C-string constructor early.
    return QByteArray(bytes, size);
}

// Feeds `stream` cut into pieces of `piece` bytes; returns every message, in order.
Messages readInPieces(const QByteArray &stream, qsizetype piece, qsizetype *pending = nullptr)
{
    KTSignalFrameReader reader;
    Messages out;
    // The last piece may be shorter than `piece`, because mid() stops at the end of the stream.
    for (qsizetype pos = 0; pos < stream.size(); pos += piece)
        out += reader.feed(stream.mid(pos, piece));
    // The count of buffered bytes is taken after the last feed, so callers can check that nothing
    // is left over.
    if (pending)
        *pending = reader.pending();
    return out;
}

} // namespace

// The wire format of the signalling connection, both ways, as round trips over byte streams.
class TestSignalStream : public QObject {
    Q_OBJECT

private slots:
    void encode_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<QByteArray>("frame");
        // The prefix is the payload length, high byte first: the 29 bytes of the compact heartbeat
        // give 0x00 0x1d.
        QTest::newRow("heartbeat") << object(R"({"Heartbeat": {"ping": "ping"}})")
                                   << raw("\x00\x1d", 2) + R"({"Heartbeat":{"ping":"ping"}})";
        QTest::newRow("spaces inside strings are kept")
            << object(R"({"username": "Mei Lin"})") << raw("\x00\x16", 2) + R"({"username":"Mei Lin"})";
        // Each of the three characters is three bytes in UTF-8, so the payload is 15 + 9 = 24
        // bytes, which is 0x18.
        QTest::newRow("length counts bytes, not characters")
            << object(R"({"username": "林小海"})") << raw("\x00\x18", 2) + R"({"username":"林小海"})";
        QTest::newRow("line feed stays escaped") << object(R"({"a": "x\ny"})")
                                                 << raw("\x00\x0c", 2) + R"({"a":"x\ny"})";
        const QByteArray k292(292, 'k');
        // The payload is 6 + 292 + 2 = 300 bytes, which is 0x012c, so the high length byte is
        // 0x01.
        QTest::newRow("high length byte") << QJsonObject{{"k", QString::fromLatin1(k292)}}
                                          << raw("\x01\x2c", 2) + "{\"k\":\"" + k292 + "\"}";
        // The wrapper around the value is 8 bytes, so 0xFFFF - 8 characters give exactly 0xFFFF
        // bytes, the largest length two bytes can hold.
        const QByteArray largest(0xFFFF - 8, 'x');
        QTest::newRow("65,535 bytes fit") << QJsonObject{{"k", QString::fromLatin1(largest)}}
                                          << raw("\xff\xff", 2) + "{\"k\":\"" + largest + "\"}";
        // One more byte cannot be expressed in the prefix, and encode is expected to return an
        // empty array.
        QTest::newRow("65,536 bytes do not") << QJsonObject{{"k", QString(0xFFFF - 7, 'x')}} << QByteArray();
        // 21,845 three-byte characters are 65,535 bytes of text in 21,845 characters.
        QTest::newRow("too long in bytes, short in characters")
            << QJsonObject{{"k", QString(21845, QChar(0x6797))}} << QByteArray();
    }
    void encode()
    {
        QFETCH(QJsonObject, message);
        QFETCH(QByteArray, frame);
        QCOMPARE(KTSignalFraming::encode(message), frame);
    }

    // Every message of the table survives being cut at every byte.
    void splitEverywhere_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::newRow("join with a two-word name")
            << object(R"({"SignalInit":{"event":"INIT","req":{"playerid":"77@DESK","roomid":"801","userid":"5001",)"
                      R"("username":"Mei Lin","usertype":0,"playerdevice":5}}})");
        QTest::newRow("multi-byte name") << object(R"({"event":"CUP","data":{"playerid":"42","count":"2","username":"林小海 ✓ 😀"}})");
        QTest::newRow("quiz") << object(R"({"event":"QUESTION","data":{"instruct":10001,"answertype":30002,)"
                                        R"("count":4,"time":30,"optionids":[1,2,"3",4],"correctanswer":"A,C"}})");
        QTest::newRow("member list") << object(R"({"event":"PLAYS","data":[{"UserId":7,"PlayId":"42"},{"UserId":"8","PlayId":43}]})");
        // The 400 two-byte characters make the payload over 800 bytes, so the frame's high length
        // byte is non-zero.
        QJsonObject big{{"event", "HTML"}, {"data", QJsonObject{{"key", QString(400, QChar(0x00e9))}}}};
        QTest::newRow("length above 255") << big;
    }
    void splitEverywhere()
    {
        QFETCH(QJsonObject, message);
        const QByteArray frame = KTSignalFraming::encode(message);
        QVERIFY(!frame.isEmpty());
        // The cut runs from 0 to the full size inclusive, so both an empty first feed and an empty
        // second feed are tried.
        for (qsizetype cut = 0; cut <= frame.size(); ++cut) {
            KTSignalFrameReader reader;
            Messages got = reader.feed(frame.left(cut));
            // A message must not come out before the whole frame has arrived; the cut position
            // labels any failure.
            QVERIFY2(got.isEmpty() || cut == frame.size(), qPrintable(QString::number(cut)));
            got += reader.feed(frame.mid(cut));
            QCOMPARE(got, Messages{message});
            QCOMPARE(reader.pending(), qsizetype(0));
        }
    }

    // Streams of several frames, read in pieces of every size from one byte to all at once.
    void streams_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<Messages>("messages");
        QTest::addColumn<qsizetype>("dropped");
        const QJsonObject cup = object(R"({"event":"CUP","data":{"playerid":"42","count":1,"username":"Mei Lin"}})");
        const QJsonObject leave = object(R"({"event":"LEAVE","data":"42"})");
        const QJsonObject name = object(R"({"event":"JOIN","data":{"UserId":7,"PlayId":42,"name":"林小海"}})");
        const QByteArray eCup = KTSignalFraming::encode(cup);
        const QByteArray eLeave = KTSignalFraming::encode(leave);
        const QByteArray eName = KTSignalFraming::encode(name);
        // frame() adds only the length prefix to raw bytes, which lets the rows build payloads
        // that encode would never produce.
        auto frame = [](const QByteArray &payload) { return KTSignalFraming::frame(payload); };

        QTest::newRow("coalesced") << eCup + eLeave + eName << Messages{cup, leave, name} << qsizetype(0);
        // An empty payload gives the prefix 0x00 0x00; it yields no message but is counted in
        // dropped.
        QTest::newRow("zero-length frame") << eCup + frame({}) + eLeave << Messages{cup, leave} << qsizetype(1);
        QTest::newRow("stream of zero-length frames") << frame({}) + frame({}) + frame({}) << Messages{} << qsizetype(3);
        // Each bad frame is skipped whole by its length, so the frame after it is still read and
        // only the bad one is counted as dropped.
        QTest::newRow("invalid UTF-8 byte") << frame("{\"event\":\"CUP\",\"data\":\"\xff\"}") + eLeave
                                            << Messages{leave} << qsizetype(1);
        QTest::newRow("overlong UTF-8") << frame("{\"event\":\"\xc0\xaf\"}") + eLeave << Messages{leave} << qsizetype(1);
        QTest::newRow("UTF-16 surrogate in UTF-8") << frame("{\"event\":\"\xed\xa0\x80\"}") + eLeave
                                                   << Messages{leave} << qsizetype(1);
        QTest::newRow("lone continuation byte") << frame("{\"event\":\"\x80\"}") + eLeave << Messages{leave}
                                                << qsizetype(1);
        QTest::newRow("beyond U+10FFFF") << frame("{\"event\":\"\xf4\x90\x80\x80\"}") + eLeave << Messages{leave}
                                         << qsizetype(1);
        const QJsonObject wide = object(R"({"event":"CUP","data":{"username":"😀 é ß 林"}})");
        QTest::newRow("characters of two, three and four bytes")
            << KTSignalFraming::encode(wide) + eLeave << Messages{wide, leave} << qsizetype(0);
        QTest::newRow("character cut short") << frame("{\"event\":\"\xe6\x9e\"}") + eName << Messages{name}
                                             << qsizetype(1);
        // The payload must be a JSON object; a valid array, string or null is dropped as well.
        QTest::newRow("array") << frame("[1,2]") + eCup << Messages{cup} << qsizetype(1);
        QTest::newRow("bare string") << frame("\"CUP\"") + eCup << Messages{cup} << qsizetype(1);
        QTest::newRow("null") << frame("null") + eCup << Messages{cup} << qsizetype(1);
        QTest::newRow("not JSON") << frame("hello") + eCup << Messages{cup} << qsizetype(1);
        QTest::newRow("object cut short") << frame("{\"event\":\"CUP\"") + eCup << Messages{cup} << qsizetype(1);
        // A complete object followed by extra bytes inside the same frame is rejected rather than
        // returned.
        QTest::newRow("trailing garbage") << frame("{\"event\":\"CUP\"}x") + eCup << Messages{cup} << qsizetype(1);
    }
    void streams()
    {
        QFETCH(QByteArray, stream);
        QFETCH(Messages, messages);
        QFETCH(qsizetype, dropped);
        // Piece sizes from one byte up to the whole stream; every size must give the same messages
        // and leave nothing pending.
        for (qsizetype piece = 1; piece <= stream.size(); ++piece) {
            qsizetype pending = -1;
            QCOMPARE(readInPieces(stream, piece, &pending), messages);
            QCOMPARE(pending, qsizetype(0));
        }
        // Dropped frames are counted on a single feed of the whole stream.
        KTSignalFrameReader reader;
        reader.feed(stream);
        QCOMPARE(reader.dropped(), dropped);
    }

    void incompleteFrameWaits_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("pending");
        // The payload of this frame is longer than three bytes, so every row below ends with an
        // unfinished frame.
        const QByteArray e = KTSignalFraming::encode(object(R"({"event":"CUP"})"));
        // The pending count includes the length prefix: one byte of it gives 1, and both bytes
        // give 2.
        QTest::newRow("lone length byte") << e.left(1) << qsizetype(1);
        QTest::newRow("length only") << e.left(2) << qsizetype(2);
        QTest::newRow("all but the last byte") << e.chopped(1) << e.size() - 1;
        QTest::newRow("a whole frame and a part") << e + e.left(3) << qsizetype(3);
    }
    void incompleteFrameWaits()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, pending);
        KTSignalFrameReader reader;
        const Messages got = reader.feed(bytes);
        // Only the row holding a whole frame plus part of another is longer than one frame, and it
        // must yield exactly one message.
        QCOMPARE(got.size(), bytes.size() > KTSignalFraming::encode(object(R"({"event":"CUP"})")).size() ? 1 : 0);
        QCOMPARE(reader.pending(), pending);
        // Clearing (on disconnect) forgets the part: the next frame reads cleanly.
        reader.clear();
        QCOMPARE(reader.feed(KTSignalFraming::encode(object(R"({"event":"LEAVE"})"))).size(), 1);
    }
};

HV_TEST_MAIN(TestSignalStream)
#include "tst_signalstream.moc"
