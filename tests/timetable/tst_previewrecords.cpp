/*
 * Checks that preview records are read from JSON through KTJsonModel into KTPreviewModel and its
 * KTPreviewItemModel items. initTestCase seeds lessons around noon on a fixed day, builds one set
 * of preview records from them, and seeded() looks a record up by lesson id. One test checks the
 * property-to-key mapping through each class's meta-object. The others feed seeded records or
 * hand-written JSON to fromJson and sharedFromJson, then compare ids, flags, times and lists,
 * including text ids, values out of range, wrong types and malformed lists.
 */
#include "HvTest.h"
#include "Seed.h"
#include "timetable/models/KTPreviewModel.h"

#include <QJsonDocument>

#include <limits>

// JSON written with single quotes, for readability.
static QJsonObject parse(const char *json)
{
    // Every single quote becomes a double quote before parsing, so no text in these literals may
    // contain an apostrophe. A parse failure, or a top level that is not an object, gives an empty
    // object.
    return QJsonDocument::fromJson(QByteArray(json).replace('\'', '"')).object();
}

// Two base URLs handed to the seeding; kLinks.file(name) later yields the resourcePath a seeded
// material must carry.
static const fake::seed::Links kLinks{QUrl(QStringLiteral("http://127.0.0.1:9001")),
                                      QUrl(QStringLiteral("http://127.0.0.1:9002"))};

class TestPreviewRecords : public QObject {
    Q_OBJECT

    QList<fake::Lesson> m_lessons;
    // Preview records seeded from m_lessons; tests reach them only by lesson id through seeded().
    QList<fake::Preview> m_seed;

    // Returns the first record whose lessonId matches. qFatal ends the whole run rather than
    // failing one test, so every id asked for must have been seeded.
    const fake::Preview &seeded(qint64 lessonId) const
    {
        for (const fake::Preview &p : m_seed)
            if (p.lessonId == lessonId)
                return p;
        qFatal("no seeded preview for lesson %lld", lessonId);
    }

private slots:
    void initTestCase()
    {
        // A fixed date and hour make the seeded times, and the ids built from them, the same on
        // every run whatever today is.
        m_lessons = fake::seed::seedLessons(QDateTime(QDate(2024, 5, 1), QTime(12, 0)), kLinks);
        m_seed = fake::seed::seedPreviews(m_lessons, kLinks);
    }

    void keys_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("key");
        QTest::newRow("previewList") << "KTPreviewModel" << "previewList" << "previewList";
        QTest::newRow("lessonId") << "KTPreviewModel" << "lessonId" << "lessonId";
        QTest::newRow("coursewareResourceId") << "KTPreviewModel" << "coursewareResourceId" << "coursewareResourceId";
        QTest::newRow("item lessonResourceId") << "KTPreviewItemModel" << "lessonResourceId" << "lessonResourceId";
        QTest::newRow("item resourceFileName") << "KTPreviewItemModel" << "resourceFileName" << "resourceFileName";
    }
    void keys()
    {
        QFETCH(QString, className);
        QFETCH(QString, property);
        QFETCH(QString, key);
        // The class is looked up by name; QVERIFY(mo) fails the row if no class of that name is
        // registered.
        const QMetaObject *mo = KTJsonModel::metaObjectForClassName(className);
        QVERIFY(mo);
        // jsonKey takes the property name as a Latin-1 C string. Every row expects the key to
        // equal the camelCase property name, which the snake_case row below relies on.
        QCOMPARE(KTJsonModel::jsonKey(mo, property.toLatin1().constData()), key);
    }

    void seededPreviewMaps()
    {
        const qint64 lessonId = fake::seed::kLessonRunningInteractive;
        const fake::Preview &source = seeded(lessonId);
        const auto preview = KTJsonModel::sharedFromJson<KTPreviewModel>(source.record);
        QVERIFY(preview);
        QCOMPARE(preview->lessonId(), lessonId);
        QCOMPARE(preview->previewed(), 0);
        QCOMPARE(preview->teacherId(), 31);
        QCOMPARE(preview->teacherName(), QStringLiteral("王老师"));
        QCOMPARE(preview->expired(), 0);
        // The seed derives the courseware id from the lesson id: a lesson id of 8000000101 keeps
        // 101 after % 100000, giving 101 * 100 + 50 = 10150.
        QCOMPARE(preview->coursewareId(), (lessonId % 100000) * 100 + 50);
        for (const fake::Lesson &l : m_lessons) {
            if (l.id == lessonId) {
                // Compared as milliseconds since the epoch, so only the instant must match, not
                // the time spec. The comparison runs only if the lesson is found in m_lessons.
                QCOMPARE(preview->startTime().toMSecsSinceEpoch(), l.begin.toMSecsSinceEpoch());
                QCOMPARE(preview->endTime().toMSecsSinceEpoch(), l.end.toMSecsSinceEpoch());
            }
        }

        const auto items = preview->previewList();
        QStringList kinds;
        for (const auto &item : items)
            kinds.append(item->fileType());
        // The items keep the seeded order, one per file type, nine in all.
        QCOMPARE(kinds, (QStringList{"pdf", "img", "audio", "video", "H5", "word", "ppt", "excel", "other"}));
        const auto first = items.first();
        // Same derivation as the courseware id but + 1: for lesson 8000000101 the first material
        // is 10101.
        QCOMPARE(first->lessonResourceId(), (lessonId % 100000) * 100 + 1);
        QCOMPARE(first->lessonId(), lessonId);
        QCOMPARE(first->previewed(), 0);
        QCOMPARE(first->resourceName(), QStringLiteral("课堂讲义"));
        QCOMPARE(first->resourceDescription(), QStringLiteral("课堂讲义"));
        QCOMPARE(first->resourceFileName(), QStringLiteral("notes.pdf"));
        QCOMPARE(first->resourcePath(), kLinks.file(QStringLiteral("notes.pdf")));
        // Only validity is checked; the seeded creation time is not compared.
        QVERIFY(first->createTime().isValid());

        // Some materials opened, and one preview without any.
        const auto partly = KTJsonModel::fromJson<KTPreviewModel>(seeded(fake::seed::kLessonStartingSoon).record);
        // In this seed the first material is marked opened and the second is not.
        QCOMPARE(partly.previewList().at(0)->previewed(), 1);
        QCOMPARE(partly.previewList().at(1)->previewed(), 0);
        // A preview with an empty list still reads its own previewed flag as 1.
        const auto empty = KTJsonModel::fromJson<KTPreviewModel>(seeded(fake::seed::kLessonYesterdayMorning).record);
        QCOMPARE(empty.lessonId(), fake::seed::kLessonYesterdayMorning);
        QVERIFY(empty.previewList().isEmpty());
        QCOMPARE(empty.previewed(), 1);
    }

    void idsAsNumbersAndTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("lessonId");
        QTest::addColumn<qint64>("resourceId");
        QTest::addColumn<qint64>("previewed");
        // Plain JSON numbers, the baseline every other row is measured against.
        QTest::newRow("numbers")
            << QByteArray("{'lessonId': 8000000101, 'previewList': [{'lessonResourceId': 10100, 'previewed': 1}]}")
            << qint64(8000000101) << qint64(10100) << qint64(1);
        // The same values as strings must read as the same integers.
        QTest::newRow("texts")
            << QByteArray("{'lessonId': '8000000101', 'previewList': [{'lessonResourceId': '10100', 'previewed': '1'}]}")
            << qint64(8000000101) << qint64(10100) << qint64(1);
        // The material list shows an item as opened when it reads exactly 1.
        QTest::newRow("previewed as a flag")
            << QByteArray("{'lessonId': 8000000101, 'previewList': [{'lessonResourceId': 10100, 'previewed': true}]}")
            << qint64(8000000101) << qint64(10100) << qint64(1);
        // A zero fraction and surrounding spaces in a text are still accepted as an integer.
        QTest::newRow("texts with a zero fraction")
            << QByteArray("{'lessonId': '8000000101.0', 'previewList': [{'lessonResourceId': ' 10100 ', "
                          "'previewed': '1.0'}]}")
            << qint64(8000000101) << qint64(10100) << qint64(1);
        // With lessonId and lessonResourceId absent, both read 0; false reads 0.
        QTest::newRow("not opened") << QByteArray("{'previewList': [{'previewed': false}]}") << qint64(0) << qint64(0)
                                    << qint64(0);
        // An array, an object and a non-numeric text each fall back to 0 instead of failing the
        // read.
        QTest::newRow("wrong types") << QByteArray("{'lessonId': [1], 'previewList': [{'lessonResourceId': {}, "
                                                   "'previewed': 'yes'}]}")
                                     << qint64(0) << qint64(0) << qint64(0);
        // Values past the qint64 range clamp to the nearest limit, keeping their sign, rather than
        // wrapping.
        QTest::newRow("beyond the range")
            << QByteArray("{'lessonId': 1e30, 'previewList': [{'lessonResourceId': -1e30, 'previewed': 1e30}]}")
            << std::numeric_limits<qint64>::max() << std::numeric_limits<qint64>::min()
            << std::numeric_limits<qint64>::max();
        QTest::newRow("previewed missing") << QByteArray("{'previewList': [{}]}") << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("previewed null") << QByteArray("{'previewList': [{'previewed': null}]}") << qint64(0) << qint64(0)
                                        << qint64(0);
        // Only the camelCase keys are read, so snake_case keys leave the defaults of 0.
        QTest::newRow("snake_case keys not read")
            << QByteArray("{'lesson_id': 5, 'previewList': [{'lesson_resource_id': 6}]}") << qint64(0) << qint64(0)
            << qint64(0);
    }
    void idsAsNumbersAndTexts()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, lessonId);
        QFETCH(qint64, resourceId);
        QFETCH(qint64, previewed);
        // Read by value through fromJson rather than the shared pointer of sharedFromJson.
        const auto preview = KTJsonModel::fromJson<KTPreviewModel>(parse(json.constData()));
        QCOMPARE(preview.lessonId(), lessonId);
        // Each row has exactly one item, so first() is checked only after this holds.
        QCOMPARE(preview.previewList().size(), 1);
        QCOMPARE(preview.previewList().first()->lessonResourceId(), resourceId);
        QCOMPARE(preview.previewList().first()->previewed(), previewed);
    }

    void missingAndOddShapes()
    {
        // An empty object gives an empty list, an invalid start time and a null (not merely empty)
        // lesson name.
        const auto empty = KTJsonModel::fromJson<KTPreviewModel>({});
        QVERIFY(empty.previewList().isEmpty());
        QVERIFY(!empty.startTime().isValid());
        QVERIFY(empty.lessonName().isNull());
        // Entries that are not objects (1, 'x', null) are dropped, leaving only the object.
        const auto odd = KTJsonModel::fromJson<KTPreviewModel>(
            parse("{'previewList': [1, 'x', null, {'fileType': 'pdf'}], 'startTime': 'soon', "
                  "'endTime': '2024-05-01T10:45:00+0800'}"));
        QCOMPARE(odd.previewList().size(), 1);
        QCOMPARE(odd.previewList().first()->fileType(), QStringLiteral("pdf"));
        // An unparsable time leaves the field invalid instead of failing the whole record.
        QVERIFY(!odd.startTime().isValid());
        // The +0800 offset is honoured: 10:45 at UTC+8 is 02:45 UTC.
        QCOMPARE(odd.endTime(), QDateTime(QDate(2024, 5, 1), QTime(2, 45), Qt::UTC));
        // A list given as a single object instead of an array yields no items.
        QVERIFY(KTJsonModel::fromJson<KTPreviewModel>(parse("{'previewList': {'fileType': 'pdf'}}")).previewList().isEmpty());
    }
};

HV_TEST_MAIN(TestPreviewRecords)
#include "tst_previewrecords.moc"
