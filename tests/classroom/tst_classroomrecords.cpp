/*
 * Reads JSON into the classroom records (answer events, room member entries and cup records) and
 * checks each field they expose against expected qint64 values. Each row is built from JSON text
 * by object() and passed to a reader: initWithDictionary for answers, both the template mapper and
 * the class-name lookup for members, and listFromJson for lists of cup records. Absent, misspelled
 * or unreadable fields are expected to read as 0 and not reject the record. Only a value that
 * isn't an object, or isn't a list, is refused as a whole.
 */
#include "HvTest.h"
#include "classroom/models/KTAnswerModel.h"
#include "classroom/models/KTCupRecordModel.h"
#include "classroom/models/KTUserListModel.h"

#include <QJsonDocument>

#include <limits>

namespace {

// Text that does not parse gives a null document, whose object() is empty, so a mistyped row turns
// into {} and can only match all-zero expectations.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// The records the class events and the room's lists are read into. The server sends ids and
// counts as numbers in some messages and as decimal text in others.
class TestClassroomRecords : public QObject {
    Q_OBJECT

private slots:
    void answerModel_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<qint64>("answertype");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("instruct");
        QTest::addColumn<qint64>("lessonid");
        QTest::addColumn<qint64>("questionid");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QList<qint64>>("optionids");
        // The paperid, roomid and correctanswer keys are not checked here, and the listed fields
        // must read the same with them present; answerModelOtherFields reads those three.
        QTest::newRow("numbers")
            << object(R"({"instruct":10001,"answertype":30002,"count":3,"optionids":[11,12,13],"lessonid":5,)"
                      R"("questionid":9,"time":30,"paperid":4,"roomid":801,"correctanswer":"A,C"})")
            << qint64(30002) << qint64(3) << qint64(10001) << qint64(5) << qint64(9) << qint64(30)
            << QList<qint64>{11, 12, 13};
        // Every value, each optionids element included, arrives as decimal text and must read as
        // the same integer as its number form; lessonid 8000000101 is above the 32-bit maximum of
        // 2147483647.
        QTest::newRow("decimal text")
            << object(R"({"instruct":"10001","answertype":"30001","count":"2","optionids":["21","22"],)"
                      R"("lessonid":"8000000101","questionid":"9000000007","time":"15"})")
            << qint64(30001) << qint64(2) << qint64(10001) << qint64(8000000101) << qint64(9000000007)
            << qint64(15) << QList<qint64>{21, 22};
        // questionid is text holding the qint64 maximum, so it must reach the field without
        // passing through a narrower or floating type; lessonid is a number above 32 bits.
        QTest::newRow("ids beyond 32 bits") << object(R"({"lessonid":8000000101,"questionid":"9223372036854775807"})")
                                            << qint64(0) << qint64(0) << qint64(0) << qint64(8000000101LL)
                                            << qint64(9223372036854775807LL) << qint64(0) << QList<qint64>{};
        // Keys that are absent leave their fields at 0 and optionids empty, while the keys present
        // still read.
        QTest::newRow("missing time and kind read as 0") << object(R"({"instruct":10002,"count":4})")
                                                          << qint64(0) << qint64(4) << qint64(10002) << qint64(0)
                                                          << qint64(0) << qint64(0) << QList<qint64>{};
        // Non-numeric text, null, an array and an object each read as 0, and the record is still
        // returned.
        QTest::newRow("unreadable values leave 0") << object(R"({"instruct":"open","count":null,"time":[30],"lessonid":{}})")
                                                    << qint64(0) << qint64(0) << qint64(0) << qint64(0) << qint64(0)
                                                    << qint64(0) << QList<qint64>{};
        // Key lookup is case-sensitive: answerType, Count and lessonId match none of answertype,
        // count and lessonid.
        QTest::newRow("keys are matched as spelled") << object(R"({"answerType":30001,"Count":2,"lessonId":5})")
                                                      << qint64(0) << qint64(0) << qint64(0) << qint64(0)
                                                      << qint64(0) << qint64(0) << QList<qint64>{};
    }
    void answerModel()
    {
        QFETCH(QJsonObject, data);
        const auto model = KTAnswerModel::initWithDictionary(data);
        // Checked before the accessors so a rejected row fails here instead of dereferencing an
        // empty result.
        QVERIFY(model);
        QTEST(model->answertype(), "answertype");
        QTEST(model->count(), "count");
        QTEST(model->instruct(), "instruct");
        QTEST(model->lessonid(), "lessonid");
        QTEST(model->questionid(), "questionid");
        QTEST(model->time(), "time");
        QTEST(model->optionids(), "optionids");
    }

    void answerModelOtherFields()
    {
        // paperid is text and must read as 4, roomid is a plain number, and correctanswer, a text
        // field, must turn the number 12.5 into "12.5".
        const auto model = KTAnswerModel::initWithDictionary(
            object(R"({"paperid":"4","roomid":801,"correctanswer":12.5})"));
        QVERIFY(model);
        QCOMPARE(model->paperid(), 4);
        QCOMPARE(model->roomid(), 801);
        QCOMPARE(model->correctanswer(), QStringLiteral("12.5"));
    }

    void answerModelNeedsAnObject_data()
    {
        // A QJsonValue column lets non-objects through; the missing row is what QJsonObject::value
        // gives for an absent key.
        QTest::addColumn<QJsonValue>("data");
        QTest::newRow("array") << QJsonValue(QJsonArray{1, 2});
        // Text holding JSON is not parsed into an object, so it is refused like any other
        // non-object.
        QTest::newRow("text") << QJsonValue(QStringLiteral("{\"instruct\":10001}"));
        QTest::newRow("number") << QJsonValue(10001);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined);
    }
    void answerModelNeedsAnObject()
    {
        QFETCH(QJsonValue, data);
        QString error;
        // Every row must give a false result and a non-empty error text through the optional error
        // pointer.
        QVERIFY(!KTAnswerModel::initWithDictionary(data, &error));
        QVERIFY(!error.isEmpty());
    }

    void userListModel_data()
    {
        QTest::addColumn<QJsonObject>("member");
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<qint64>("playId");
        // Member keys are PascalCase, UserId and PlayId, unlike the camelCase keys of cup records
        // below.
        QTest::newRow("numbers") << object(R"({"UserId":7,"PlayId":42})") << qint64(7) << qint64(42);
        // 5000000123 is above the 32-bit range, and " 42 " must have its spaces trimmed before it
        // is read.
        QTest::newRow("decimal text") << object(R"({"UserId":"5000000123","PlayId":" 42 "})") << qint64(5000000123)
                                      << qint64(42);
        QTest::newRow("lower-case keys are not read") << object(R"({"userId":7,"playId":42})") << qint64(0) << qint64(0);
        QTest::newRow("snake_case keys are not read") << object(R"({"user_id":7,"play_id":42})") << qint64(0) << qint64(0);
        // Each key is read on its own: the absent UserId stays 0 while "43" still reads as 43.
        QTest::newRow("one key missing") << object(R"({"PlayId":"43"})") << qint64(0) << qint64(43);
        QTest::newRow("not a number") << object(R"({"UserId":"seven","PlayId":[42]})") << qint64(0) << qint64(0);
    }
    void userListModel()
    {
        QFETCH(QJsonObject, member);
        QFETCH(qint64, userId);
        QFETCH(qint64, playId);
        // Read both ways the classroom reads members: by the mapper and by field names.
        const auto mapped = KTJsonModel::fromJson<KTUserListModel>(member);
        QCOMPARE(mapped.UserId(), userId);
        QCOMPARE(mapped.PlayId(), playId);
        // modelWithDict chooses the class by its name string and hands back the base type; the
        // dynamic_cast checks that the name produced a KTUserListModel before the same fields are
        // compared.
        const auto named = KTBaseModel::modelWithDict(member, QStringLiteral("KTUserListModel"));
        QVERIFY(named);
        const auto *byName = dynamic_cast<const KTUserListModel *>(named.get());
        QVERIFY(byName);
        QCOMPARE(byName->UserId(), userId);
        QCOMPARE(byName->PlayId(), playId);
    }

    void cupRecordModel_data()
    {
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<QList<qint64>>("userIds");
        QTest::addColumn<QList<qint64>>("cupCounts");
        QTest::newRow("numbers and text") << QJsonValue(QJsonArray{object(R"({"cupCount":3,"userId":5001})"),
                                                                   object(R"({"cupCount":"2","userId":"5002"})")})
                                          << QList<qint64>{5001, 5002} << QList<qint64>{3, 2};
        // "3.0", 2.0 and 5002.0 have a zero fraction and must read as whole numbers, and " 5001 "
        // is trimmed.
        QTest::newRow("texts with a zero fraction")
            << QJsonValue(QJsonArray{object(R"({"cupCount":"3.0","userId":" 5001 "})"),
                                     object(R"({"cupCount":2.0,"userId":5002.0})")})
            << QList<qint64>{5001, 5002} << QList<qint64>{3, 2};
        // Values outside qint64 clamp to its ends: 1e30 and the 20-digit text above
        // 9223372036854775807 give the maximum, and -1e30 as number or text gives the minimum.
        QTest::newRow("beyond the range")
            << QJsonValue(QJsonArray{object(R"({"cupCount":1e30,"userId":"99999999999999999999"})"),
                                     object(R"({"cupCount":"-1e30","userId":-1e30})")})
            << QList<qint64>{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}
            << QList<qint64>{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
        // Unreadable values leave their fields 0 but keep the records, so each list still has two
        // entries.
        QTest::newRow("wrong types stay 0")
            << QJsonValue(QJsonArray{object(R"({"cupCount":"three","userId":{"id":5001}})"),
                                     object(R"({"cupCount":[3],"userId":"abc"})")})
            << QList<qint64>{0, 0} << QList<qint64>{0, 0};
        // A record missing a key is kept with 0 there; even {} yields a record.
        QTest::newRow("missing keys stay 0") << QJsonValue(QJsonArray{object(R"({"userId":5003})"), object("{}")})
                                             << QList<qint64>{5003, 0} << QList<qint64>{0, 0};
        QTest::newRow("snake_case keys are not read")
            << QJsonValue(QJsonArray{object(R"({"cup_count":3,"user_id":5001})")}) << QList<qint64>{0}
            << QList<qint64>{0};
        // Elements that are not objects are dropped, not turned into zero records, so four
        // elements give one record.
        QTest::newRow("elements that are not objects are skipped")
            << QJsonValue(QJsonArray{1, "x", object(R"({"cupCount":1,"userId":9})"), QJsonValue::Null})
            << QList<qint64>{9} << QList<qint64>{1};
        // A lone object is not treated as a one-element list, even though it would read as a valid
        // record.
        QTest::newRow("not a list") << QJsonValue(object(R"({"cupCount":1,"userId":9})")) << QList<qint64>{}
                                    << QList<qint64>{};
    }
    void cupRecordModel()
    {
        QFETCH(QJsonValue, data);
        QFETCH(QList<qint64>, userIds);
        QFETCH(QList<qint64>, cupCounts);
        const QList<KTCupRecordModel> cups = KTJsonModel::listFromJson<KTCupRecordModel>(data);
        // Parallel lists make the comparison cover the number of records, their order and every
        // value at once.
        QList<qint64> users, counts;
        for (const KTCupRecordModel &c : cups) {
            users.append(c.userId());
            counts.append(c.cupCount());
        }
        QCOMPARE(users, userIds);
        QCOMPARE(counts, cupCounts);
    }
};

HV_TEST_MAIN(TestClassroomRecords)
#include "tst_classroomrecords.moc"
