/*
 * Tests the mapping from JSON objects onto Q_GADGET records registered by class name.
 * KTJsonModel::fromJson reads each property from a key derived from its name, which is snake_case
 * for the KTBaseModel records here, the name as spelled for the KTJsonModel records, a KTJsonKey
 * class-info override when one is given, and no key at all when that override is empty; values of
 * the wrong JSON type are coerced to the property type or leave the field as it was.
 * KTBaseModel::modelWithDict is a second path: it creates a registered KTBaseModel by class name
 * and fills only the properties the class itself declares, from keys as spelled. Table rows pin
 * down key naming and scalar coercion, and the other cases cover nested records, lists, the helper
 * functions and a sweep of every property against every JSON shape.
 */
#include "HvTest.h"
#include "shell/KTBaseModel.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMetaProperty>

#include <limits>

// Small records shaped like the client's: a lesson with recordings (snake_case keys), and
// homework records that take their keys as spelled.

class TstPlayBack : public KTBaseModel {
    // A KTBaseModel, so videoUrl is read from "video_url"; TstLesson holds it by value, in plain
    // lists and behind shared_ptr.
    Q_GADGET
    KT_MODEL(TstPlayBack)
    Q_PROPERTY(QString videoUrl MEMBER videoUrl)
    Q_PROPERTY(qint64 duration MEMBER duration)
public:
    QString videoUrl;
    qint64 duration = 0;
};
KT_REGISTER_MODEL(TstPlayBack)

class TstOption : public KTJsonModel {
    // Keys are read as spelled, except that the class info sends qDescription to "description";
    // recordsWithKeysAsSpelled fills options through a list of shared_ptr.
    Q_GADGET
    KT_MODEL(TstOption)
    Q_CLASSINFO("KTJsonKey:qDescription", "description")
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString qDescription MEMBER qDescription)
public:
    qint64 id = 0;
    QString qDescription;
};
KT_REGISTER_MODEL(TstOption)

class TstQuestion : public KTJsonModel {
    // Carries the same override as TstOption, so a question that gives only "qDescription" keeps a
    // null description.
    Q_GADGET
    KT_MODEL(TstQuestion)
    Q_CLASSINFO("KTJsonKey:qDescription", "description")
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString qDescription MEMBER qDescription)
    Q_PROPERTY(QList<std::shared_ptr<TstOption>> optionList MEMBER optionList)
public:
    qint64 id = 0;
    QString qDescription;
    QList<std::shared_ptr<TstOption>> optionList;
};
KT_REGISTER_MODEL(TstQuestion)

class TstUserWork : public KTJsonModel {
    // Declares no override, so its workId is read from "workId", while TstHomework's property of
    // the same name is remapped; the keys test checks that an override stays with the class that
    // declares it.
    Q_GADGET
    KT_MODEL(TstUserWork)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(qint64 workId MEMBER workId)
public:
    qint64 id = 0;
    qint64 workId = 0;
};
KT_REGISTER_MODEL(TstUserWork)

class TstHomework : public KTJsonModel {
    // workId is read from "id", so "id": 42 fills it and a sibling "workId" key is not read.
    Q_GADGET
    KT_MODEL(TstHomework)
    Q_CLASSINFO("KTJsonKey:workId", "id")
    Q_PROPERTY(qint64 workId MEMBER workId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(std::shared_ptr<TstUserWork> userWork MEMBER userWork)
    Q_PROPERTY(QList<TstQuestion> qmsQuestionList MEMBER qmsQuestionList)
public:
    qint64 workId = 0;
    QString title;
    std::shared_ptr<TstUserWork> userWork;
    QList<TstQuestion> qmsQuestionList;
};
KT_REGISTER_MODEL(TstHomework)

class TstLesson : public KTBaseModel {
    // Holds one property of each kind the scalar and nested tests feed; the empty KTJsonKey keeps
    // homeworkModel out of JSON, so neither "homework_model" nor "homeworkModel" fills it.
    Q_GADGET
    KT_MODEL(TstLesson)
    Q_CLASSINFO("KTJsonKey:homeworkModel", "")
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QDateTime beginTime MEMBER beginTime)
    Q_PROPERTY(bool isInteractive MEMBER isInteractive)
    Q_PROPERTY(double score MEMBER score)
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(uint rank MEMBER rank)
    Q_PROPERTY(QList<TstPlayBack> videoList MEMBER videoList)
    Q_PROPERTY(QList<std::shared_ptr<TstPlayBack>> sharedVideos MEMBER sharedVideos)
    Q_PROPERTY(TstPlayBack lastVideo MEMBER lastVideo)
    Q_PROPERTY(std::shared_ptr<TstPlayBack> firstVideo MEMBER firstVideo)
    Q_PROPERTY(QList<qint64> spectator_student_id_list MEMBER spectator_student_id_list)
    Q_PROPERTY(QStringList tags MEMBER tags)
    Q_PROPERTY(QJsonArray rawList MEMBER rawList)
    Q_PROPERTY(QVariantList anyList MEMBER anyList)
    Q_PROPERTY(std::shared_ptr<TstHomework> homeworkModel MEMBER homeworkModel)
public:
    qint64 id = 0;
    QString name;
    QDateTime beginTime;
    bool isInteractive = false;
    double score = 0;
    int count = 0;
    uint rank = 0;
    QList<TstPlayBack> videoList;
    QList<std::shared_ptr<TstPlayBack>> sharedVideos;
    TstPlayBack lastVideo;
    std::shared_ptr<TstPlayBack> firstVideo;
    QList<qint64> spectator_student_id_list;
    QStringList tags;
    QJsonArray rawList;
    QVariantList anyList;
    std::shared_ptr<TstHomework> homeworkModel;
};
KT_REGISTER_MODEL(TstLesson)

// Filled by name: field names that contain other property names.
class TstCup : public KTBaseModel {
    // Only modelWithDict fills this record, and it reads "cupCount" and "userId" as spelled, so
    // "cup_count" leaves cupCount at 0 and "user_id" is ignored.
    Q_GADGET
    KT_MODEL(TstCup)
    Q_PROPERTY(qint64 cupCount MEMBER cupCount)
    Q_PROPERTY(qint64 userId MEMBER userId)
public:
    qint64 cupCount = 0;
    qint64 userId = 0;
};
KT_REGISTER_MODEL(TstCup)

class TstOverlap : public KTBaseModel {
    // nameText starts with the property name name, qDescription ends in the word description, and
    // PlayId starts with a capital; the containment rows use these to check which key feeds which
    // field, and the keys test shows the leading capital turning into "_play_id" for fromJson.
    Q_GADGET
    KT_MODEL(TstOverlap)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString nameText MEMBER nameText)
    Q_PROPERTY(QString qDescription MEMBER qDescription)
    Q_PROPERTY(qint64 PlayId MEMBER PlayId)
public:
    QString name;
    QString nameText;
    QString qDescription;
    qint64 PlayId = 0;
};
KT_REGISTER_MODEL(TstOverlap)

class TstDerivedCup : public TstCup {
    // modelWithDict fills only note here; the inherited cupCount and userId stay 0 even when their
    // keys are present.
    Q_GADGET
    KT_MODEL(TstDerivedCup)
    Q_PROPERTY(QString note MEMBER note)
public:
    QString note;
};
KT_REGISTER_MODEL(TstDerivedCup)

// JSON written with single quotes, for readability.
static QJsonObject parse(const QString &json)
{
    // Every single quote is swapped for a double quote, so the JSON text itself cannot contain an
    // apostrophe; text that does not parse to an object gives an empty object.
    return QJsonDocument::fromJson(QString(json).replace(QLatin1Char('\''), QLatin1Char('"')).toUtf8()).object();
}

class TestBaseModel : public QObject {
    Q_OBJECT
private slots:
    // Rows show each capital turning into an underscore plus its lower case ("beginTime" to
    // "begin_time", "PlayId" to "_play_id"), lower-case names kept, an empty override giving ""
    // for a property that is not read, and a class-info override applying only to its own class.
    void keys_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("key");
        QTest::newRow("capitals become _lower") << "TstLesson" << "beginTime" << "begin_time";
        QTest::newRow("two capitals") << "TstLesson" << "isInteractive" << "is_interactive";
        QTest::newRow("no capitals") << "TstLesson" << "spectator_student_id_list" << "spectator_student_id_list";
        QTest::newRow("kept out of JSON") << "TstLesson" << "homeworkModel" << "";
        QTest::newRow("leading capital") << "TstOverlap" << "PlayId" << "_play_id";
        QTest::newRow("as spelled") << "TstHomework" << "qmsQuestionList" << "qmsQuestionList";
        QTest::newRow("override id") << "TstHomework" << "workId" << "id";
        QTest::newRow("no override elsewhere") << "TstUserWork" << "workId" << "workId";
        QTest::newRow("description") << "TstQuestion" << "qDescription" << "description";
    }
    void keys()
    {
        QFETCH(QString, className);
        QFETCH(QString, property);
        QFETCH(QString, key);
        const QMetaObject *mo = KTJsonModel::metaObjectForClassName(className);
        // Fails the row on an unregistered class name before jsonKey is called with a null meta
        // object.
        QVERIFY(mo);
        QCOMPARE(KTJsonModel::jsonKey(mo, property.toLatin1().constData()), key);
    }

    // One field at a time: the value under the field's key and what the field then holds
    // (an invalid expectation means the field keeps its empty value).
    void scalars_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");

        // Reading into qint64: text is trimmed, fractions are truncated (12.9 and "12.9" both give
        // 12), true gives 1, unreadable text, null, arrays and objects leave 0, and 1e30 clamps to
        // the largest qint64.
        QTest::newRow("id number") << "id" << QJsonValue(123) << "id" << QVariant(qint64(123));
        QTest::newRow("id text") << "id" << QJsonValue("123") << "id" << QVariant(qint64(123));
        QTest::newRow("id text padded") << "id" << QJsonValue(" 42 ") << "id" << QVariant(qint64(42));
        // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the exact expected value
        // shows the text is read as an integer rather than going through a double.
        QTest::newRow("id text beyond double precision")
            << "id" << QJsonValue("9007199254740993") << "id" << QVariant(qint64(9007199254740993LL));
        QTest::newRow("id fraction") << "id" << QJsonValue(12.9) << "id" << QVariant(qint64(12));
        QTest::newRow("id text fraction") << "id" << QJsonValue("12.9") << "id" << QVariant(qint64(12));
        QTest::newRow("id bool") << "id" << QJsonValue(true) << "id" << QVariant(qint64(1));
        QTest::newRow("id letters") << "id" << QJsonValue("abc") << "id" << QVariant(qint64(0));
        QTest::newRow("id empty text") << "id" << QJsonValue("") << "id" << QVariant(qint64(0));
        QTest::newRow("id null") << "id" << QJsonValue() << "id" << QVariant(qint64(0));
        QTest::newRow("id array") << "id" << QJsonValue(QJsonArray{1}) << "id" << QVariant(qint64(0));
        QTest::newRow("id object") << "id" << QJsonValue(QJsonObject{{"a", 1}}) << "id" << QVariant(qint64(0));
        QTest::newRow("id huge") << "id" << QJsonValue(1e30) << "id"
                                 << QVariant(std::numeric_limits<qint64>::max());

        // 3000000000 exceeds the int maximum of 2147483647 and clamps to it, text with a zero
        // fraction is accepted, and a negative value for the uint field leaves 0.
        QTest::newRow("int out of range") << "count" << QJsonValue(3000000000.0) << "count"
                                          << QVariant(std::numeric_limits<int>::max());
        QTest::newRow("int text with a zero fraction")
            << "count" << QJsonValue("10001.0") << "count" << QVariant(10001);
        QTest::newRow("int text") << "count" << QJsonValue("-7") << "count" << QVariant(-7);
        QTest::newRow("uint negative") << "rank" << QJsonValue(-1) << "rank" << QVariant(0u);
        QTest::newRow("uint") << "rank" << QJsonValue(5) << "rank" << QVariant(5u);

        // Text fields take numbers in their shortest form (123, the exact big integer, 1.5), true
        // becomes "true", and an array leaves a null string.
        QTest::newRow("text") << "name" << QJsonValue("Maths") << "name" << QVariant(QStringLiteral("Maths"));
        QTest::newRow("text from integer") << "name" << QJsonValue(123) << "name" << QVariant(QStringLiteral("123"));
        QTest::newRow("text from big integer")
            << "name" << QJsonValue(qint64(9007199254740993LL)) << "name" << QVariant(QStringLiteral("9007199254740993"));
        QTest::newRow("text from fraction") << "name" << QJsonValue(1.5) << "name" << QVariant(QStringLiteral("1.5"));
        QTest::newRow("text from bool") << "name" << QJsonValue(true) << "name" << QVariant(QStringLiteral("true"));
        QTest::newRow("text from array") << "name" << QJsonValue(QJsonArray{"a"}) << "name" << QVariant(QString());

        // The bool field reads true, 1, "TRUE" and "1" as true and other text as false; only the
        // snake_case key is read, so "isInteractive" leaves the default.
        QTest::newRow("bool") << "is_interactive" << QJsonValue(true) << "isInteractive" << QVariant(true);
        QTest::newRow("bool from 1") << "is_interactive" << QJsonValue(1) << "isInteractive" << QVariant(true);
        QTest::newRow("bool from 0") << "is_interactive" << QJsonValue(0) << "isInteractive" << QVariant(false);
        QTest::newRow("bool from text") << "is_interactive" << QJsonValue("TRUE") << "isInteractive" << QVariant(true);
        QTest::newRow("bool from text 1") << "is_interactive" << QJsonValue("1") << "isInteractive" << QVariant(true);
        QTest::newRow("bool from other text") << "is_interactive" << QJsonValue("maybe") << "isInteractive" << QVariant(false);
        QTest::newRow("camel key not read") << "isInteractive" << QJsonValue(true) << "isInteractive" << QVariant(false);

        QTest::newRow("double") << "score" << QJsonValue(4.5) << "score" << QVariant(4.5);
        QTest::newRow("double from text") << "score" << QJsonValue("2.25") << "score" << QVariant(2.25);

        // The same instant is given with a +0800 offset, a +08:00 offset (20:30 local is 12:30
        // UTC), a Z suffix with milliseconds, whole epoch seconds and epoch milliseconds;
        // unparseable text gives an invalid date.
        const QDateTime instant = QDateTime(QDate(2021, 6, 1), QTime(12, 30), Qt::UTC);
        QTest::newRow("date with +0800") << "begin_time" << QJsonValue("2021-06-01T20:30:00+0800") << "beginTime" << QVariant(instant);
        QTest::newRow("date with +08:00") << "begin_time" << QJsonValue("2021-06-01T20:30:00+08:00") << "beginTime" << QVariant(instant);
        QTest::newRow("date with Z and ms") << "begin_time" << QJsonValue("2021-06-01T12:30:00.000Z") << "beginTime" << QVariant(instant);
        QTest::newRow("date from seconds") << "begin_time" << QJsonValue(1622550600) << "beginTime" << QVariant(instant);
        QTest::newRow("date from milliseconds") << "begin_time" << QJsonValue(1622550600000.0) << "beginTime" << QVariant(instant);
        QTest::newRow("date garbage") << "begin_time" << QJsonValue("tomorrow") << "beginTime" << QVariant(QDateTime());

        // Numbers and numeric text are kept, 3.0 becomes 3, and "x" and null are dropped, leaving
        // {7, 12, 3}.
        QTest::newRow("ids as numbers and texts")
            << "spectator_student_id_list" << QJsonValue(QJsonArray{7, "12", "x", QJsonValue(), 3.0})
            << "spectator_student_id_list" << QVariant::fromValue(QList<qint64>{7, 12, 3});
        // Found by fuzzing (tests/fuzz/corpus/records/finding_no_id_reads.json): an array of
        // which nothing reads gave an empty list whose writing was undefined behaviour.
        QTest::newRow("ids none of which reads")
            << "spectator_student_id_list" << QJsonValue(QJsonArray{"\x11" "2", "x", QJsonValue()})
            << "spectator_student_id_list" << QVariant::fromValue(QList<qint64>{});
        // Lists whose entries all fail to read end up empty rather than failing.
        QTest::newRow("texts none of which reads") << "tags" << QJsonValue(QJsonArray{QJsonObject{}, QJsonArray{}})
                                                   << "tags" << QVariant(QStringList{});
        // A single text is not split on commas, so the list stays empty.
        QTest::newRow("ids as one text")
            << "spectator_student_id_list" << QJsonValue("7,12")
            << "spectator_student_id_list" << QVariant::fromValue(QList<qint64>{});
        // The number 1 becomes "1" and the object is dropped; a raw array is kept as given, an
        // object in its place gives an empty array, and QVariantList holds JSON numbers as double,
        // hence 1.0.
        QTest::newRow("texts from mixed") << "tags" << QJsonValue(QJsonArray{1, "a", QJsonObject{}})
                                          << "tags" << QVariant(QStringList{"1", "a"});
        QTest::newRow("raw array") << "raw_list" << QJsonValue(QJsonArray{1, "b"})
                                   << "rawList" << QVariant::fromValue(QJsonArray{1, "b"});
        QTest::newRow("raw array from object") << "raw_list" << QJsonValue(QJsonObject{{"a", 1}})
                                               << "rawList" << QVariant::fromValue(QJsonArray{});
        QTest::newRow("variant list") << "any_list" << QJsonValue(QJsonArray{1, "b"})
                                      << "anyList" << QVariant(QVariantList{1.0, QStringLiteral("b")});
    }
    void scalars()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        // A one-key object is read and then the named property is fetched back through the
        // meta-object.
        const auto lesson = KTJsonModel::fromJson<TstLesson>(QJsonObject{{key, value}});
        const QMetaProperty p = TstLesson::staticMetaObject.property(
            TstLesson::staticMetaObject.indexOfProperty(property.toLatin1().constData()));
        const QVariant actual = p.readOnGadget(&lesson);
        // Dates are compared by validity and milliseconds since the epoch, so only the instant
        // matters and not the offset the value was parsed with.
        if (expected.metaType() == QMetaType::fromType<QDateTime>()) {
            QCOMPARE(actual.toDateTime().isValid(), expected.toDateTime().isValid());
            QCOMPARE(actual.toDateTime().toMSecsSinceEpoch(), expected.toDateTime().toMSecsSinceEpoch());
        } else {
            QCOMPARE(actual, expected);
        }
    }

    void missingKeysLeaveFieldsAsTheyWere()
    {
        TstLesson lesson;
        lesson.id = 5;
        lesson.name = QStringLiteral("kept");
        // A null value counts as missing and an unknown key is ignored, so both fields set before
        // the call survive.
        lesson.fillFromJson(parse("{'name': null, 'unknown': 1}"));
        QCOMPARE(lesson.id, 5);
        QCOMPARE(lesson.name, QStringLiteral("kept"));
        // An empty object gives a null string, an empty list and a null pointer.
        const auto empty = KTJsonModel::fromJson<TstLesson>({});
        QVERIFY(empty.name.isNull());
        QVERIFY(empty.videoList.isEmpty());
        QVERIFY(!empty.firstVideo);
    }

    void nestedRecordsAndLists()
    {
        // Of the four video_list entries, 5 and 'x' are not objects and are dropped, leaving two;
        // the text '60' becomes 60; in shared_videos the null is dropped but the object without a
        // url is kept, giving two pointers.
        const auto lesson = KTJsonModel::fromJson<TstLesson>(parse("{ "
            "'id': '88', "
            "'video_list': [{'video_url': 'http://a/1.mp4', 'duration': '60'}, 5, 'x', "
            "{'video_url': '/tmp/2.mp4'}], "
            "'shared_videos': [{'video_url': 's1'}, null, {'duration': 3}], "
            "'last_video': {'video_url': 'last'}, "
            "'first_video': {'video_url': 'first', 'duration': 9}, "
            "'homework_model': {'id': 1}, "
            "'homeworkModel': {'id': 1} "
            "}"));
        QCOMPARE(lesson.id, 88);
        QCOMPARE(lesson.videoList.size(), 2);
        QCOMPARE(lesson.videoList.at(0).videoUrl, QStringLiteral("http://a/1.mp4"));
        QCOMPARE(lesson.videoList.at(0).duration, 60);
        QCOMPARE(lesson.videoList.last().videoUrl, QStringLiteral("/tmp/2.mp4"));
        QCOMPARE(lesson.sharedVideos.size(), 2);
        QCOMPARE(lesson.sharedVideos.at(0)->videoUrl, QStringLiteral("s1"));
        QCOMPARE(lesson.sharedVideos.at(1)->duration, 3);
        QCOMPARE(lesson.lastVideo.videoUrl, QStringLiteral("last"));
        QVERIFY(lesson.firstVideo);
        QCOMPARE(lesson.firstVideo->duration, 9);
        // Stays null although both spellings of its key are present, because its override is
        // empty.
        QVERIFY(!lesson.homeworkModel);
    }

    void nestedOfWrongShapeStaysEmpty()
    {
        // An object where a list is expected gives an empty list rather than a one-element one,
        // and an array or text where a record is expected leaves the record at its defaults.
        const auto lesson = KTJsonModel::fromJson<TstLesson>(parse("{ "
            "'video_list': {'video_url': 'x'}, 'shared_videos': 'nope', "
            "'last_video': [1, 2], 'first_video': 'x' "
            "}"));
        QVERIFY(lesson.videoList.isEmpty());
        QVERIFY(lesson.sharedVideos.isEmpty());
        QVERIFY(lesson.lastVideo.videoUrl.isNull());
        QVERIFY(!lesson.firstVideo);
    }

    void recordsWithKeysAsSpelled()
    {
        // "id": 42 lands in workId through the override while "workId": 1 is not read; userWork's
        // '3' text becomes 3; the second question gives only "qDescription", which is not read, so
        // its description stays null.
        const auto work = KTJsonModel::fromJson<TstHomework>(parse("{ "
            "'id': 42, 'workId': 1, 'title': 'Unit 3', "
            "'userWork': {'id': '3', 'workId': 7}, "
            "'qmsQuestionList': [ "
            "{'id': 1, 'description': 'Q1', 'optionList': [{'id': 5, 'description': 'A'}, {'id': '6'}]}, "
            "{'id': 2, 'qDescription': 'ignored'} "
            "] "
            "}"));
        QCOMPARE(work.workId, 42);
        QCOMPARE(work.title, QStringLiteral("Unit 3"));
        QVERIFY(work.userWork);
        QCOMPARE(work.userWork->workId, 7);
        QCOMPARE(work.userWork->id, 3);
        QCOMPARE(work.qmsQuestionList.size(), 2);
        QCOMPARE(work.qmsQuestionList.at(0).qDescription, QStringLiteral("Q1"));
        QCOMPARE(work.qmsQuestionList.at(0).optionList.size(), 2);
        QCOMPARE(work.qmsQuestionList.at(0).optionList.at(0)->qDescription, QStringLiteral("A"));
        QCOMPARE(work.qmsQuestionList.at(0).optionList.at(1)->id, 6);
        QVERIFY(work.qmsQuestionList.at(1).qDescription.isNull());
    }

    void helpers()
    {
        // sharedFromJson gives null for a value that is not an object and a filled record for an
        // object.
        QVERIFY(!KTJsonModel::sharedFromJson<TstPlayBack>(QJsonValue("x")));
        QCOMPARE(KTJsonModel::sharedFromJson<TstPlayBack>(parse("{'duration': 2}"))->duration, 2);
        // listFromJson gives an empty list for a non-array and skips items that are not objects,
        // so three items give two records.
        QCOMPARE(KTJsonModel::listFromJson<TstPlayBack>(QJsonValue(QJsonObject{})).size(), 0);
        QCOMPARE(KTJsonModel::listFromJson<TstPlayBack>(QJsonArray{QJsonObject{}, 1, QJsonObject{}}).size(), 2);
    }

    // Every field against every shape of value: nothing crashes, and a record stays usable.
    void anyShapeIsSafe()
    {
        // 1e300 overflows every integer property, and the nested array and object put mixed and
        // empty values one level down.
        const QList<QJsonValue> shapes = {
            QJsonValue(), QJsonValue(true), QJsonValue(0), QJsonValue(-1.5), QJsonValue(1e300),
            QJsonValue(""), QJsonValue("12"), QJsonValue("x"),
            QJsonArray{}, QJsonArray{1, "a", QJsonValue(), QJsonArray{}, QJsonObject{}},
            QJsonObject{}, QJsonObject{{"video_url", QJsonArray{}}, {"id", QJsonObject{}}},
        };
        for (const QMetaObject *mo : {&TstLesson::staticMetaObject, &TstHomework::staticMetaObject}) {
            for (int i = 0; i < mo->propertyCount(); ++i) {
                const QString name = QString::fromLatin1(mo->property(i).name());
                for (const QJsonValue &shape : shapes) {
                    // The shape goes under the property name, its snake_case key and "id", so each
                    // value reaches both key conventions and the id override.
                    QJsonObject object{{name, shape},
                                       {KTJsonModel::snakeCaseKey(name), shape},
                                       {QStringLiteral("id"), shape}};
                    std::unique_ptr<KTJsonModel> record = KTJsonModel::createModel(QString::fromLatin1(mo->className()));
                    QVERIFY(record);
                    record->fillFromJson(object);
                    // modelWithDict is tried only on KTBaseModel records, since
                    // modelWithDictRejects shows it gives null for other registered records.
                    if (dynamic_cast<KTBaseModel *>(record.get()))
                        QVERIFY(KTBaseModel::modelWithDict(object, QString::fromLatin1(mo->className())));
                }
            }
        }
    }

    void modelWithDictRejects()
    {
        // An empty name, an unregistered name and a registered record that is not a KTBaseModel
        // each give null.
        const QJsonObject dict = parse("{'cupCount': 1}");
        QVERIFY(!KTBaseModel::modelWithDict(dict, QString()));
        QVERIFY(!KTBaseModel::modelWithDict(dict, QStringLiteral("NoSuchModel")));
        // A registered record that is not a KTBaseModel.
        QVERIFY(!KTBaseModel::modelWithDict(dict, QStringLiteral("TstQuestion")));
    }

    void modelWithDictFillsByName()
    {
        // '3' is read as 3 and 'userId' gives 17, while 'user_id': 99 is ignored; in the second
        // call the snake_case key is not read, so both fields stay 0.
        auto model = KTBaseModel::modelWithDict(parse("{'cupCount': '3', 'userId': 17, 'user_id': 99}"),
                                                QStringLiteral("TstCup"));
        auto *cup = dynamic_cast<TstCup *>(model.get());
        QVERIFY(cup);
        QCOMPARE(cup->cupCount, 3);
        QCOMPARE(cup->userId, 17);

        model = KTBaseModel::modelWithDict(parse("{'cup_count': 3}"), QStringLiteral("TstCup"));
        cup = dynamic_cast<TstCup *>(model.get());
        QVERIFY(cup);
        QCOMPARE(cup->cupCount, 0);
        QCOMPARE(cup->userId, 0);
    }

    // A value under "name" also fills nameText when "nameText" is absent or null, but "nameText"
    // alone never fills name; when both "description" and "qDescription" are given, qDescription
    // takes the "description" value; "PlayId" is read and "play_id" ignored; the number 5 reaches
    // both text fields as "5".
    void modelWithDictContainment_data()
    {
        QTest::addColumn<QString>("dict");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nameText");
        QTest::addColumn<QString>("qDescription");
        QTest::addColumn<qint64>("playId");
        QTest::newRow("last present wins") << "{'name': 'A', 'nameText': 'B'}" << "A" << "B" << "" << qint64(0);
        QTest::newRow("contained property feeds field") << "{'name': 'A'}" << "A" << "A" << "" << qint64(0);
        QTest::newRow("null is not present") << "{'name': 'A', 'nameText': null}" << "A" << "A" << "" << qint64(0);
        QTest::newRow("only the longer") << "{'nameText': 'B'}" << "" << "B" << "" << qint64(0);
        QTest::newRow("description") << "{'description': 'D', 'qDescription': 'X'}" << "" << "" << "D" << qint64(0);
        QTest::newRow("capitalised name") << "{'PlayId': '7', 'play_id': 8}" << "" << "" << "" << qint64(7);
        QTest::newRow("number into text") << "{'name': 5}" << "5" << "5" << "" << qint64(0);
    }
    void modelWithDictContainment()
    {
        QFETCH(QString, dict);
        QFETCH(QString, name);
        QFETCH(QString, nameText);
        QFETCH(QString, qDescription);
        QFETCH(qint64, playId);
        // All four fields are checked on every row, so a value reaching a field it should not
        // shows up too.
        auto model = KTBaseModel::modelWithDict(parse(dict), QStringLiteral("TstOverlap"));
        auto *record = dynamic_cast<TstOverlap *>(model.get());
        QVERIFY(record);
        QCOMPARE(record->name, name);
        QCOMPARE(record->nameText, nameText);
        QCOMPARE(record->qDescription, qDescription);
        QCOMPARE(record->PlayId, playId);
    }

    void modelWithDictOnlyOwnFields()
    {
        // Keys for the inherited fields are present, yet only note is expected to be filled.
        auto model = KTBaseModel::modelWithDict(parse("{'cupCount': 2, 'userId': 3, 'note': 'n'}"),
                                                QStringLiteral("TstDerivedCup"));
        auto *record = dynamic_cast<TstDerivedCup *>(model.get());
        QVERIFY(record);
        QCOMPARE(record->note, QStringLiteral("n"));
        QCOMPARE(record->cupCount, 0);
        QCOMPARE(record->userId, 0);
    }
};

HV_TEST_MAIN(TestBaseModel)
#include "tst_basemodel.moc"
