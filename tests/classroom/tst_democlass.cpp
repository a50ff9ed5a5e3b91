/*
 * Tests the demo school's scripted class as the client's KTSocketHandler receives it. Every test
 * starts a fake::FakeSchool, points the KTSettings singleton at its signalling port and gives the
 * shared handler a CollectingDelegate that stores each message it is handed. A test sends a join
 * built by joinFor and then polls (QTRY) the delegate or the fake server. cleanup disconnects and
 * waits until the server sees no connection before the school is destroyed, so no connection
 * carries over into the next test. The tests cover the full eight-message script for the running
 * interactive lesson, silence for every other lesson, and the script stopping when the connection
 * closes.
 */
#include "FakeSchool.h"
#include "HvTest.h"
#include "classroom/KTSignalValue.h"
#include "classroom/KTSocketHandler.h"
#include "classroom/models/KTAnswerModel.h"
#include "classroom/models/KTUserListModel.h"
#include "platform/KTNetworkGateway.h"
#include "platform/KTSettings.h"

#include <QJsonArray>
#include <QNetworkReply>

namespace {

// Keeps every message in arrival order; events() reads each one's "event" text and gives an empty
// string where a message has none.
struct CollectingDelegate : KTSocketHandlerDelegate {
    QList<QJsonObject> messages;
    void signalSocketRecivedData(const QJsonObject &message) override { messages.append(message); }

    QStringList events() const
    {
        QStringList out;
        for (const QJsonObject &m : messages)
            out.append(m.value("event").toString());
        return out;
    }
};

// Builds the "SignalInit" join: the player id goes out as text with an "@DESK" suffix, while room
// and user ids go out as plain number text.
QJsonObject joinFor(qint64 lessonId, qint64 userId, qint64 playerId, const QString &name)
{
    return QJsonObject{{"SignalInit", QJsonObject{{"event", "INIT"},
                                                  {"req", QJsonObject{{"playerid", QStringLiteral("%1@DESK").arg(playerId)},
                                                                      {"roomid", QString::number(lessonId)},
                                                                      {"userid", QString::number(userId)},
                                                                      {"username", name},
                                                                      {"usertype", 0},
                                                                      {"playerdevice", 5}}}}}};
}

} // namespace

// The demo school's class, as the client's signalling connection receives it.
class TestDemoClass : public QObject {
    Q_OBJECT

    std::unique_ptr<fake::FakeSchool> school;
    // The handler keeps a pointer to this member, and it is cleared in init because the same
    // delegate serves every test.
    CollectingDelegate delegate;
    // Not owned: it is the handler's shared instance, fetched again in each init.
    KTSocketHandler *handler = nullptr;
    // The student's player id in every join; the member list and the cup are checked against it.
    static constexpr qint64 kPlayerId = 9100077;

private slots:
    void init()
    {
        // The school is started before its port is read and written to the settings, which the
        // handler uses when it connects.
        school = std::make_unique<fake::FakeSchool>();
        QVERIFY(school->start());
        // Pace 0 lets the script run without a wait between steps, unlike the pace 10 used to hold
        // it back.
        school->demoClass().setPace(0);
        KTSettings::sharedInstance().signalHost = QStringLiteral("127.0.0.1");
        KTSettings::sharedInstance().signalPort = school->signalling().port();
        // Messages left over from an earlier test would spoil the counts and event lists.
        delegate.messages.clear();
        handler = KTSocketHandler::shareInstance();
        handler->setDelegate(&delegate);
    }
    void cleanup()
    {
        // The handler is shared, so it must be disconnected before the next test connects it
        // again.
        handler->disconnectServer();
        // The school is only destroyed once its server has dropped the connection.
        QTRY_COMPARE(school->signalling().connectionCount(), 0);
        school.reset();
    }

    void runningLessonPlaysTheScript()
    {
        using namespace fake::democlass;
        const qint64 lesson = fake::seed::kLessonRunningInteractive;
        const qint64 student = fake::seed::kStudentId;
        handler->connectServerHost(joinFor(lesson, student, kPlayerId, QStringLiteral("Mei Lin")));
        // Waits for exactly eight messages; the event list below fixes their order.
        QTRY_COMPARE(delegate.messages.size(), 8);
        QCOMPARE(delegate.events(), (QStringList{"PLAYS", "HANDUP", "CUP", "COUNTDOWN", "QUESTION", "PLATFORM",
                                                 "PLATFORM", "HTML"}));
        QCOMPARE(school->demoClass().joined(), QList<int>{1});
        // The "data" part of the i-th message received.
        const auto data = [this](int i) { return delegate.messages.at(i).value("data"); };

        // The member list: the teacher, two classmates and the student, each player id once.
        const QList<KTUserListModel> members = KTJsonModel::listFromJson<KTUserListModel>(data(0));
        // The teacher, two classmates and the student.
        QCOMPARE(members.size(), 4);
        QList<qint64> players;
        bool selfListed = false;
        // Player ids must all differ, account ids must be positive, and one entry must pair the
        // student's account with kPlayerId.
        for (const KTUserListModel &m : members) {
            QVERIFY(m.UserId() > 0);
            QVERIFY(!players.contains(m.PlayId()));
            players.append(m.PlayId());
            selfListed = selfListed || (m.UserId() == student && m.PlayId() == kPlayerId);
        }
        QVERIFY(selfListed);
        QVERIFY(players.contains(kTeacherPlayerId));

        // Hand raising opened for the whole class: "playerid" is the text "-100".
        QCOMPARE(data(1).toObject().value("playerid"), QJsonValue("-100"));
        // KTSignalValue::toInt64 reads the value whether it is sent as a number or as text.
        QCOMPARE(KTSignalValue::toInt64(data(1).toObject().value("instruct")), 10001);

        // A cup for the student, by his player id, with his name as typed.
        const QJsonObject cup = data(2).toObject();
        QCOMPARE(KTSignalValue::toInt64(cup.value("playerid")), kPlayerId);
        // Only a positive count is required, not a fixed number.
        QVERIFY(KTSignalValue::toInt64(cup.value("count")) > 0);
        QCOMPARE(cup.value("username").toString(), QStringLiteral("Mei Lin"));

        const QJsonObject countdown = data(3).toObject();
        QCOMPARE(KTSignalValue::toInt64(countdown.value("instruct")), 10001);
        QVERIFY(KTSignalValue::toInt64(countdown.value("time")) > 0);

        // The quiz reads into a record the quiz view can build its keys from.
        const auto quiz = KTAnswerModel::initWithDictionary(data(4));
        QVERIFY(quiz);
        QCOMPARE(quiz->instruct(), KTAnswerModel::kOpen);
        QVERIFY(quiz->answertype() >= KTAnswerModel::kSingleChoice && quiz->answertype() <= KTAnswerModel::kFillIn);
        // Between one and six choices, with an option id for each of them.
        QVERIFY(quiz->count() >= 1 && quiz->count() <= 6);
        QVERIFY(quiz->optionids().size() >= quiz->count());
        QCOMPARE(quiz->lessonid(), lesson);
        QVERIFY(quiz->questionid() > 0);
        QVERIFY(quiz->time() > 0);

        // A classmate goes on stage and comes back.
        const QJsonObject up = data(5).toObject();
        const QJsonObject down = data(6).toObject();
        QCOMPARE(KTSignalValue::toInt64(up.value("instruct")), 10001);
        QCOMPARE(KTSignalValue::toInt64(down.value("instruct")), 10002);
        // The player staged by "up" must be taken down again by "down", and must be a listed
        // classmate, neither the student nor the teacher.
        const qint64 staged = KTSignalValue::toInt64(up.value("playerid"));
        QCOMPARE(KTSignalValue::toInt64(down.value("playerid")), staged);
        QVERIFY(players.contains(staged));
        QVERIFY(staged != kPlayerId && staged != kTeacherPlayerId);

        // A web page that the demo school serves itself.
        const QJsonObject html = data(7).toObject();
        QCOMPARE(KTSignalValue::toInt64(html.value("instruct")), 10001);
        const QUrl page(html.value("key").toString());
        // The page's port is the upload server's, so the fake school itself serves it.
        QCOMPARE(page.port(), school->upload().baseUrl().port());
        QNetworkReply *reply = KTNetworkGateway::sharedInstance().get(QNetworkRequest(page));
        // The reply is polled until finished, so its status and body can be read.
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(reply->readAll().contains("<html"));
        // The reply belongs to the caller and is released once read.
        reply->deleteLater();
    }

    void otherLessonsGetNoClass_data()
    {
        QTest::addColumn<qint64>("lesson");
        QTest::newRow("finished") << fake::seed::kLessonFinished;
        QTest::newRow("running, not interactive") << fake::seed::kLessonRunningStream;
        QTest::newRow("interactive, not begun") << fake::seed::kLessonStartingSoon;
        // A lesson id the demo school does not know.
        QTest::newRow("unknown") << qint64(1);
    }
    void otherLessonsGetNoClass()
    {
        QFETCH(qint64, lesson);
        handler->connectServerHost(joinFor(lesson, fake::seed::kStudentId, kPlayerId, QStringLiteral("Mei Lin")));
        // Waits until the server has received the join, so the marker below goes out after it.
        QTRY_COMPARE(school->signalling().messagesOfKind("SignalInit").size(), 1);
        // The join has been handled; a marker sent now arrives after anything it caused.
        QVERIFY(school->signalling().send(1, QJsonObject{{"event", "MARKER"}}));
        QTRY_COMPARE(delegate.events(), QStringList{"MARKER"});
        // No lesson in this table may start a class.
        QVERIFY(school->demoClass().joined().isEmpty());
    }

    void closedConnectionCancelsTheRest()
    {
        // Slow enough that the connection closes long before the second step.
        school->demoClass().setPace(10);
        handler->connectServerHost(joinFor(fake::seed::kLessonRunningInteractive, fake::seed::kStudentId, kPlayerId,
                                           QStringLiteral("Mei Lin")));
        // Only the member list has arrived when the test disconnects.
        QTRY_COMPARE(delegate.events(), QStringList{"PLAYS"});
        // One script is running while the connection is open.
        QCOMPARE(school->demoClass().running(), QList<int>{1});
        handler->disconnectServer();
        QTRY_COMPARE(school->signalling().connectionCount(), 0);
        // Nothing is left to go to a connection that is gone.
        QVERIFY(school->demoClass().running().isEmpty());
    }
};

HV_TEST_MAIN(TestDemoClass)
#include "tst_democlass.moc"
