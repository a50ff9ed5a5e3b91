// Decoding and handing on 100,000 incoming signalling frames, against parsing the same
// payloads with QJsonDocument alone. Prints the median times and their ratio; never part of
// the tests.

#include "classroom/KTMeetingViewController.h"
#include "classroom/KTSignalFraming.h"
#include "classroom/KTSocketHandler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The events of a lesson in the proportions a class sends them: mostly heartbeats, hands,
// cups and members, now and then a quiz or a page.
QList<QByteArray> makePayloads(int count)
{
    // Frame i gets its event from i % 10: two in ten are heartbeats, and the player id cycles
    // through 40 values, 100000 to 100039.
    QList<QByteArray> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qint64 player = 100000 + i % 40;
        QJsonObject message;
        switch (i % 10) {
        case 0:
        case 1:
            message = {{"event", "HEARTBEAT"}, {"data", "pong"}};
            break;
        case 2:
            // This hand frame carries playerid as the text "-100", while the HANDUP frames made in
            // the default branch carry a real player id.
            message = {{"event", "HANDUP"}, {"data", QJsonObject{{"playerid", "-100"}, {"instruct", 10001}}}};
            break;
        case 3:
            message = {{"event", "CUP"},
                       {"data", QJsonObject{{"playerid", QString::number(player)}, {"count", 1}, {"username", "林小海"}}}};
            break;
        case 4:
            // Join pairs UserId 5000 + i % 40 with that player's PlayId, so the ids cycle in step
            // with the cup and leave frames.
            message = {{"event", "JOIN"}, {"data", QJsonObject{{"UserId", 5000 + i % 40}, {"PlayId", player}}}};
            break;
        case 5:
            // LEAVE carries the player id as a bare string instead of an object.
            message = {{"event", "LEAVE"}, {"data", QString::number(player)}};
            break;
        case 6:
            message = {{"event", "PLATFORM"}, {"data", QJsonObject{{"instruct", 10001}, {"playerid", player}}}};
            break;
        case 7:
            message = {{"event", "COUNTDOWN"}, {"data", QJsonObject{{"instruct", 10001}, {"time", 60}}}};
            break;
        case 8:
            // Only the quiz carries an array of option ids, alongside a mix of number and text
            // fields.
            message = {{"event", "QUESTION"},
                       {"data", QJsonObject{{"instruct", 10001}, {"answertype", 30002}, {"count", 4}, {"time", 30},
                                            {"lessonid", 801}, {"questionid", 9000 + i}, {"paperid", 77},
                                            {"roomid", 801}, {"optionids", QJsonArray{11, 12, 13, 14}},
                                            {"correctanswer", "A,C"}}}};
            break;
        default: {
            // The member list comes once, when the student enters; later changes come as
            // JOIN and LEAVE.
            if (i != 9) {
                // Every other frame with i % 10 == 9 becomes a second kind of HANDUP with instruct
                // 10002, so hand frames number 10,000 plus 9,999.
                message = {{"event", "HANDUP"}, {"data", QJsonObject{{"playerid", QString::number(player)}, {"instruct", 10002}}}};
                break;
            }
            // Only frame 9 sends the list: six members, UserId 5000 to 5005 paired with PlayId
            // 100000 to 100005.
            QJsonArray members;
            for (int m = 0; m < 6; ++m)
                members.append(QJsonObject{{"UserId", 5000 + m}, {"PlayId", 100000 + m}});
            message = {{"event", "PLAYS"}, {"data", members}};
            break;
        }
        }
        // Each payload is stored already passed through KTSignalFraming::compact, so the framing
        // loops and the plain-parse loops read the same bytes.
        out.append(KTSignalFraming::compact(message));
    }
    return out;
}

// Counts each message the handler passes on and sums the lengths of the event names, the same work
// the plain loop does for each message.
struct CountingDelegate : KTSocketHandlerDelegate {
    qsizetype events = 0;
    qsizetype nameLength = 0;
    void signalSocketRecivedData(const QJsonObject &message) override
    {
        ++events;
        nameLength += message.value(QLatin1String("event")).toString().size();
    }
};

// Takes the samples by value and sorts the copy; with 15 rounds it returns index 7, the eighth
// smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    // The classroom is a screen: it needs a GUI application, not a window system.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int kFrames = 100000;
    constexpr int kRounds = 15;
    // The reads of a busy connection: one TCP segment at a time, frames cut wherever.
    constexpr qsizetype kRead = 1460;

    const QList<QByteArray> payloads = makePayloads(kFrames);
    QByteArray stream;
    for (const QByteArray &p : payloads)
        stream += KTSignalFraming::frame(p);
    QList<QByteArray> reads;
    // Cuts the stream into 1460-byte reads, and the last read holds whatever remains and may be
    // shorter; a frame split across two reads has to be joined by the reader.
    for (qsizetype pos = 0; pos < stream.size(); pos += kRead)
        reads.append(stream.mid(pos, kRead));

    QList<QByteArray> classPayloads;
    static const QStringList kStateEvents = {QStringLiteral("HEARTBEAT"), QStringLiteral("HANDUP"),
                                             QStringLiteral("JOIN"), QStringLiteral("LEAVE"),
                                             QStringLiteral("PLAYS")};
    // Keeps the heartbeat, hand, join, leave and member-list payloads: 20,000 + 19,999 + 10,000 +
    // 10,000 + 1 = 60,000 of the 100,000.
    for (const QByteArray &p : payloads) {
        if (kStateEvents.contains(QJsonDocument::fromJson(p).object().value(QLatin1String("event")).toString()))
            classPayloads.append(p);
    }
    QByteArray classStream;
    for (const QByteArray &p : classPayloads)
        classStream += KTSignalFraming::frame(p);
    QList<QByteArray> classReads;
    for (qsizetype pos = 0; pos < classStream.size(); pos += kRead)
        classReads.append(classStream.mid(pos, kRead));

    // One shared handler serves every round; only its delegate changes, from the counter to each
    // classroom and back again.
    KTSocketHandler *handler = KTSocketHandler::shareInstance();
    CountingDelegate delegate;
    handler->setDelegate(&delegate);

    std::vector<double> plainMs, clientMs, classroomMs, classPlainMs;
    qsizetype checksum = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        qsizetype plainNames = 0;
        // Baseline: parse every payload and read its event name, with no framing and no dispatch.
        for (const QByteArray &p : payloads) {
            const QJsonObject message = QJsonDocument::fromJson(p).object();
            plainNames += message.value(QLatin1String("event")).toString().size();
        }
        plainMs.push_back(timer.nsecsElapsed() / 1e6);

        // The counters restart each round because the check below compares them with the count
        // expected for one round.
        delegate.events = 0;
        delegate.nameLength = 0;
        timer.restart();
        // A new reader each round starts with no partial frame left over from the round before.
        KTSignalFrameReader reader;
        for (const QByteArray &read : reads) {
            for (const QJsonObject &message : reader.feed(read))
                handler->handleSignal(message);
        }
        clientMs.push_back(timer.nsecsElapsed() / 1e6);
        // Expects 80,000 events, which equals the number of frames that are not heartbeats, and
        // wants reader.pending() and reader.dropped() both at zero once every read has been fed.
        if (delegate.events != kFrames - kFrames / 5 || reader.pending() != 0 || reader.dropped() != 0) {
            std::fprintf(stderr, "decoding went wrong: %lld events\n", static_cast<long long>(delegate.events));
            return 1;
        }
        checksum += plainNames + delegate.nameLength;

        // A new classroom screen each round, as every visit makes one. Quizzes, clocks, cups
        // and the stage build views and animations of their own, so the screen gets the frames
        // it keeps state from: members, hands and heartbeats.
        auto *classroom = static_cast<KTMeetingViewController *>(KTMeetingViewController::makeScreen(nullptr, nullptr));
        handler->setDelegate(classroom);
        timer.restart();
        KTSignalFrameReader classReader;
        for (const QByteArray &read : classReads) {
            for (const QJsonObject &message : classReader.feed(read))
                handler->handleSignal(message);
        }
        classroomMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        // Plain parse of only the classroom's payloads: the baseline for the classroom ratio.
        for (const QByteArray &p : classPayloads)
            plainNames += QJsonDocument::fromJson(p).object().value(QLatin1String("event")).toString().size();
        classPlainMs.push_back(timer.nsecsElapsed() / 1e6);
        checksum += plainNames;
        // Reading the classroom's member list ties its state into the checksum before the screen
        // is deleted.
        checksum += classroom->userListArray().size();
        // The counting delegate is put back before the classroom is deleted, so the shared handler
        // never points at the deleted screen.
        handler->setDelegate(&delegate);
        delete classroom;
    }

    const double plain = median(plainMs);
    const double client = median(clientMs);
    std::printf("signalling frames: %d (%lld bytes in reads of %lld)\n", kFrames,
                static_cast<long long>(stream.size()), static_cast<long long>(kRead));
    std::printf("QJsonDocument alone:        %8.2f ms\n", plain);
    std::printf("frame, decode and hand on:  %8.2f ms\n", client);
    std::printf("ratio: %.3f (goal: at most 1.2)\n", client / plain);
    const double dispatched = median(classroomMs);
    const double classPlain = median(classPlainMs);
    std::printf("member, hand and heartbeat frames: %lld; QJsonDocument alone %8.2f ms, dispatched by the "
                "classroom %8.2f ms, ratio %.3f\n",
                static_cast<long long>(classPayloads.size()), classPlain, dispatched, dispatched / classPlain);
    std::printf("(checksum %lld)\n", static_cast<long long>(checksum));
    return 0;
}
