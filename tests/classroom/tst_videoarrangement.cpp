/*
 * Drives KTVideoArrangement with stream records built from short descriptions and checks where
 * each one lands: the teacher marking by call number, and the main view, teacher tile and strip.
 * It also checks how the strip keeps, drops and inserts tiles across reports, how swap and shared
 * content move the speaker column, and the static helpers for cups and stage player ids. Each test
 * makes a fresh arrangement, sets the lesson call numbers first, then feeds reports to
 * streamsChanged and reads the returned Report and the accessors.
 */
#include "HvTest.h"

#include "classroom/KTVideoArrangement.h"

using Arr = KTVideoArrangement;

namespace {

// A stream record as XYLinkUtil makes it. `desc` is "t7" (a teacher camera, participant 7),
// "c2" (shared content), "tc3" (the teacher's device sharing content) or "s5" (a student).
KTVideoModelPtr stream(const QString &desc)
{
    // The leading letters of desc are the kind and the rest is the participant id, so "tc3" gives
    // kind "tc" and id 3.
    auto info = std::make_shared<XYLinkSDKLayoutInfo>();
    // digits ends as the count of leading letters.
    qsizetype digits = 0;
    while (digits < desc.size() && desc.at(digits).isLetter())
        ++digits;
    const QString kind = desc.left(digits);
    // A description with no number after its letters gets participant id 0, because toLongLong
    // returns 0 for empty text.
    info->participantId = desc.mid(digits).toLongLong();
    // For example, "t7" gets remoteID 9007.
    info->remoteID = 9000 + info->participantId;
    // Any kind containing 'c' is content, so "tc" is both teacher and content.
    info->isContent = kind.contains(QLatin1Char('c'));
    auto model = std::make_shared<KTVideoModel>();
    model->setLayoutInfo(info);
    // Every teacher kind gets the same alias, which contains 88001, the lesson number the tests
    // pass, so markTeacher picks it out. Students and plain content get aliases such as
    // "alias-s5", which do not contain it.
    model->setCallNumber(kind.contains(QLatin1Char('t')) ? QStringLiteral("alias-88001-t")
                                                          : QStringLiteral("alias-%1").arg(desc));
    return model;
}

QList<KTVideoModelPtr> streams(const QStringList &descs)
{
    QList<KTVideoModelPtr> list;
    for (const QString &desc : descs)
        list.append(stream(desc));
    return list;
}

qint64 pid(const KTVideoModelPtr &model)
{
    // -1 stands for no record, matching the -1 entries in the data tables.
    return model ? model->layoutInfo()->participantId : -1;
}

QList<qint64> pids(const QList<KTVideoModelPtr> &models)
{
    QList<qint64> list;
    for (const KTVideoModelPtr &m : models)
        list.append(pid(m));
    return list;
}

// For example, range(3, 2) gives {3, 4}.
QList<qint64> range(qint64 from, qint64 count)
{
    QList<qint64> list;
    for (qint64 i = 0; i < count; ++i)
        list.append(from + i);
    return list;
}

// For example, students(3, 2) gives {"s3", "s4"}.
QStringList students(qint64 from, qint64 count)
{
    QStringList list;
    for (qint64 id : range(from, count))
        list << QStringLiteral("s%1").arg(id);
    return list;
}

} // namespace

class TestVideoArrangement : public QObject {
    Q_OBJECT

private slots:
    void teacherMarking_data()
    {
        QTest::addColumn<QString>("callNumber");
        QTest::addColumn<QString>("lessonCall");
        QTest::addColumn<QString>("teacherCall");
        QTest::addColumn<int>("expected"); // 1 teacher, 0 other, -1 untouched

        // A match anywhere inside the alias is enough: "88001" inside "dev-88001-pc" marks the
        // record.
        QTest::newRow("lesson number inside a longer alias") << "dev-88001-pc" << "88001" << "" << 1;
        QTest::newRow("only the teacher's number") << "t-5501" << "88001" << "5501" << 1;
        QTest::newRow("neither number in alias") << "s-123" << "88001" << "5501" << 0;
        // With the lesson number empty, the teacher's number alone still marks the record.
        QTest::newRow("teacher number only, lesson absent") << "t-5501" << "" << "5501" << 1;
        // With both numbers empty, markTeacher leaves the record as it was.
        QTest::newRow("lesson has no numbers") << "t-5501" << "" << "" << -1;
        QTest::newRow("record without call number") << "" << "88001" << "5501" << -1;
    }
    void teacherMarking()
    {
        QFETCH(QString, callNumber);
        QFETCH(QString, lessonCall);
        QFETCH(QString, teacherCall);
        QFETCH(int, expected);

        Arr arrangement;
        arrangement.setLessonCallNumbers(lessonCall, teacherCall);
        auto model = std::make_shared<KTVideoModel>();
        model->setCallNumber(callNumber);
        // The odd 1×2 size shows whether markTeacher wrote a size at all.
        model->setWidth(1);
        model->setHeight(2);
        arrangement.markTeacher({model});

        // Untouched records are not speakers and keep the 1×2 size.
        if (expected < 0) {
            QVERIFY(!model->isSpeaker());
            QCOMPARE(model->width(), 1);
            QCOMPARE(model->height(), 2);
            return;
        }
        // A marked teacher becomes the speaker at 1280×720, and any other marked record gets
        // 640×360.
        QCOMPARE(model->isSpeaker(), expected == 1);
        QCOMPARE(model->width(), expected == 1 ? 1280 : 640);
        QCOMPARE(model->height(), expected == 1 ? 720 : 360);
    }

    // One report against a fresh screen: where every stream goes.
    void placement_data()
    {
        QTest::addColumn<QString>("lessonCall");
        QTest::addColumn<QStringList>("report");
        QTest::addColumn<qint64>("mainPid");    // -1: the main view shows its loading picture
        QTest::addColumn<qint64>("teacherPid"); // -1: the teacher tile has no record
        QTest::addColumn<bool>("column");
        QTest::addColumn<QList<qint64>>("strip");

        // A teacher alone takes the main view, the teacher tile stays empty and the column stays
        // down.
        QTest::newRow("teacher, no content") << "88001" << QStringList{"t1", "s3", "s4"} << 1ll << -1ll << false
                                             << QList<qint64>{3, 4};
        // Content takes the main view and the teacher moves to the tile, whatever order the report
        // lists them in.
        QTest::newRow("content shared") << "88001" << QStringList{"s3", "c2", "t1"} << 2ll << 1ll << true
                                        << QList<qint64>{3};
        // "tc1" is both teacher and content, so the same record fills the main view and the tile.
        QTest::newRow("teacher shares from own device") << "88001" << QStringList{"tc1", "s3"} << 1ll << 1ll << true
                                                        << QList<qint64>{3};
        // With no teacher the main view gets no record, and every student still goes to the strip.
        QTest::newRow("teacher missing") << "88001" << students(3, 2) << -1ll << -1ll << false << range(3, 2);
        QTest::newRow("teacher missing, content shared") << "88001" << QStringList{"c2", "s3"} << 2ll << -1ll
                                                         << true << QList<qint64>{3};
        // With no call numbers nobody is marked teacher, so t1 is treated like a student and goes
        // to the strip in report order.
        QTest::newRow("no call numbers: teacher goes to strip") << "" << QStringList{"t1", "s3"} << -1ll << -1ll
                                                                << false << QList<qint64>{1, 3};
        QTest::newRow("no students") << "88001" << QStringList{"t1"} << 1ll << -1ll << false << QList<qint64>{};
        QTest::newRow("empty report") << "88001" << QStringList{} << -1ll << -1ll << false << QList<qint64>{};
        QTest::newRow("12 students") << "88001" << (QStringList{"t1"} << students(10, 12)) << 1ll << -1ll << false
                                     << range(10, 12);
        // Both t1 and t2 carry the teacher alias; the later one takes the main view and t1 appears
        // nowhere, not even on the strip.
        QTest::newRow("last teacher stream wins") << "88001" << QStringList{"t1", "s3", "t2"} << 2ll << -1ll << false
                                                  << QList<qint64>{3};
    }
    void placement()
    {
        QFETCH(QString, lessonCall);
        QFETCH(QStringList, report);
        QFETCH(qint64, mainPid);
        QFETCH(qint64, teacherPid);
        QFETCH(bool, column);
        QFETCH(QList<qint64>, strip);

        Arr arrangement;
        arrangement.setLessonCallNumbers(lessonCall, QString());
        const Arr::Report r = arrangement.streamsChanged(streams(report));

        // mainGivenModel is what this report gave the main view, and mainModel is what the
        // arrangement holds; on a fresh arrangement they agree.
        QCOMPARE(pid(r.mainGivenModel), mainPid);
        QCOMPARE(pid(arrangement.mainModel()), mainPid);
        QCOMPARE(pid(arrangement.teacherTileModel()), teacherPid);
        QCOMPARE(arrangement.speakerColumnShown(), column);
        // A fresh arrangement starts with the column down, so the column is put up exactly when it
        // ends up shown.
        QCOMPARE(r.columnPutUp, column);
        QCOMPARE(pids(arrangement.strip()), strip);
        // On a fresh strip every tile is new and goes where the report lists it.
        QCOMPARE(r.inserted.size(), strip.size());
        for (qsizetype i = 0; i < r.inserted.size(); ++i)
            QCOMPARE(r.inserted.at(i).first, i);
        QVERIFY(r.departed.isEmpty());
    }

    // Four tiles fit the strip; from the fifth on the strip is a quarter of its width wider per
    // tile and the scroll button pages it.
    void stripCountsAndPaging_data()
    {
        QTest::addColumn<int>("tiles");
        QTest::addColumn<double>("widthFactor");
        QTest::addColumn<bool>("scrollable");
        QTest::newRow("no tile") << 0 << 1.0 << false;
        QTest::newRow("1 tile") << 1 << 1.0 << false;
        QTest::newRow("3 tiles") << 3 << 1.0 << false;
        QTest::newRow("4 tiles") << 4 << 1.0 << false;
        // From five tiles on, the factor is tiles / 4: 5 gives 1.25 and 12 gives 3.0.
        QTest::newRow("5 tiles") << 5 << 1.25 << true;
        QTest::newRow("6 tiles") << 6 << 1.5 << true;
        QTest::newRow("12 tiles") << 12 << 3.0 << true;
    }
    void stripCountsAndPaging()
    {
        QFETCH(int, tiles);
        QFETCH(double, widthFactor);
        QFETCH(bool, scrollable);
        // A report of the teacher and that many students puts every student on the strip.
        Arr arrangement;
        arrangement.setLessonCallNumbers(QStringLiteral("88001"), QString());
        QStringList report{"t1"};
        // Students are numbered from 10 so none shares the teacher's id 1.
        for (int i = 0; i < tiles; ++i)
            report << QStringLiteral("s%1").arg(10 + i);
        arrangement.streamsChanged(streams(report));
        const qsizetype onStrip = arrangement.strip().size();
        QCOMPARE(onStrip, qsizetype(tiles));
        QCOMPARE(Arr::stripContentWidthFactor(onStrip), widthFactor);
        // With 4 not scrollable and 5 scrollable, ScrollFromTiles must be 5.
        QCOMPARE(onStrip >= Arr::ScrollFromTiles, scrollable);
    }

    // Several reports in a row: what the strip keeps, drops and inserts.
    void stripAcrossReports_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QList<qint64>>("departed");
        QTest::addColumn<QList<qint64>>("insertedAt"); // index of each insertion, in order
        QTest::addColumn<QList<qint64>>("strip");

        // departed lists participant ids; a tile leaving from the middle closes the gap with no
        // insertion.
        QTest::newRow("middle tile leaves") << students(3, 3) << QStringList{"s3", "s5"} << QList<qint64>{4}
                                            << QList<qint64>{} << QList<qint64>{3, 5};
        QTest::newRow("last tile leaves") << students(3, 3) << QStringList{"s3", "s4"} << QList<qint64>{5}
                                          << QList<qint64>{} << QList<qint64>{3, 4};
        // A newcomer is inserted at its index in the new report, here 0, ahead of the kept tiles.
        QTest::newRow("newcomer listed first") << students(3, 2) << QStringList{"s9", "s3", "s4"}
                                               << QList<qint64>{} << QList<qint64>{0} << QList<qint64>{9, 3, 4};
        QTest::newRow("newcomer listed last") << students(3, 2) << QStringList{"s3", "s4", "s9"}
                                              << QList<qint64>{} << QList<qint64>{2} << QList<qint64>{3, 4, 9};
        // Tiles already on the strip keep their earlier order, even when the report lists them
        // differently.
        QTest::newRow("kept tiles keep their order") << students(3, 3) << QStringList{"s5", "s3", "s4"}
                                                     << QList<qint64>{} << QList<qint64>{} << QList<qint64>{3, 4, 5};
        // When all are replaced, both old ids depart and the newcomers go in at 0 and 1.
        QTest::newRow("everybody replaced") << students(3, 2) << students(7, 2) << QList<qint64>{3, 4}
                                            << QList<qint64>{0, 1} << QList<qint64>{7, 8};
        // A duplicated participant yields one tile, and its two insertions land at 0 and 1.
        QTest::newRow("one participant listed twice") << QStringList{} << QStringList{"s3", "s3", "s4"}
                                                      << QList<qint64>{} << QList<qint64>{0, 1}
                                                      << QList<qint64>{3, 4};
    }
    void stripAcrossReports()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QList<qint64>, departed);
        QFETCH(QList<qint64>, insertedAt);
        QFETCH(QList<qint64>, strip);

        Arr arrangement;
        arrangement.setLessonCallNumbers(QStringLiteral("88001"), QString());
        // t1 is prepended to both reports so that only students reach the strip.
        arrangement.streamsChanged(streams(QStringList{"t1"} + first));
        // The second report's records are kept to check that kept tiles take the new records, not
        // the old ones.
        const QList<KTVideoModelPtr> fresh = streams(QStringList{"t1"} + second);
        const Arr::Report r = arrangement.streamsChanged(fresh);

        QCOMPARE(r.departed, departed);
        QList<qint64> at;
        for (const auto &insertion : r.inserted)
            at.append(insertion.first);
        QCOMPARE(at, insertedAt);
        QCOMPARE(pids(arrangement.strip()), strip);
        // Every tile holds a record of this report, never one of the report before.
        for (const KTVideoModelPtr &tile : arrangement.strip())
            QVERIFY(fresh.contains(tile));
    }

    void swapHoldsWhileContentStays()
    {
        Arr arrangement;
        arrangement.setLessonCallNumbers(QStringLiteral("88001"), QString());
        // Content goes to the main view and t1 to the tile.
        arrangement.streamsChanged(streams({"c2", "t1"}));
        // Muting through the tile's record lets the test see whether that state survives the swap.
        arrangement.teacherTileModel()->layoutInfo()->isAudioMute = true;

        // With both records present, swap succeeds and exchanges them.
        QVERIFY(arrangement.swap());
        QCOMPARE(pid(arrangement.mainModel()), 1);
        QCOMPARE(pid(arrangement.teacherTileModel()), 2);
        // The tile that now shows the content keeps the teacher's microphone state.
        QVERIFY(arrangement.teacherTileModel()->layoutInfo()->isAudioMute);

        // A later report with content keeps the swap.
        Arr::Report r = arrangement.streamsChanged(streams({"c2", "t1", "s3"}));
        // The swap holds through a report that still has content, and the report gives each place
        // its swapped record.
        QCOMPARE(pid(r.teacherTileGivenModel), 2);
        QCOMPARE(pid(r.mainGivenModel), 1);
        // The column was already up, so it is not put up again.
        QVERIFY(!r.columnPutUp);

        // Content stops: the teacher goes to the main view and the column comes down.
        r = arrangement.streamsChanged(streams({"t1", "s3"}));
        // When content ends, the report takes the column down and bLeave() turns true.
        QVERIFY(r.columnTakenDown);
        QVERIFY(arrangement.bLeave());
        QCOMPARE(pid(arrangement.mainModel()), 1);

        // Content returns unswapped: content in the main view, teacher in the tile.
        r = arrangement.streamsChanged(streams({"c2", "t1", "s3"}));
        // Returning content is placed unswapped and puts the column back up; bLeave() turns false
        // again.
        QVERIFY(r.columnPutUp);
        QVERIFY(!arrangement.bLeave());
        QCOMPARE(pid(arrangement.mainModel()), 2);
        QCOMPARE(pid(arrangement.teacherTileModel()), 1);
    }

    void swapWithoutBothRecords()
    {
        Arr arrangement;
        arrangement.setLessonCallNumbers(QStringLiteral("88001"), QString());
        arrangement.streamsChanged(streams({"c2"}));
        // With content but no teacher record, swap refuses and nothing moves.
        QVERIFY(!arrangement.swap());
        QCOMPARE(pid(arrangement.mainModel()), 2);
        QCOMPARE(pid(arrangement.teacherTileModel()), -1);
    }

    void missingTeacherKeepsThePreviousRecord()
    {
        Arr arrangement;
        arrangement.setLessonCallNumbers(QStringLiteral("88001"), QString());
        arrangement.streamsChanged(streams({"t1"}));
        // The second report has no teacher, so it gives the main view nothing, yet mainModel still
        // holds t1 from the first report.
        const Arr::Report r = arrangement.streamsChanged(streams({"s3"}));
        QVERIFY(!r.mainGivenModel);
        // The view keeps its record while it shows the loading picture; so does the arrangement.
        QCOMPARE(pid(arrangement.mainModel()), 1);
    }

    void dropFirstTile()
    {
        Arr arrangement;
        // On an empty strip dropFirstTile does nothing.
        arrangement.dropFirstTile();
        QVERIFY(arrangement.strip().isEmpty());
        arrangement.streamsChanged(streams(students(3, 3)));
        // {3, 4, 5} becomes {4, 5}.
        arrangement.dropFirstTile();
        QCOMPARE(pids(arrangement.strip()), (QList<qint64>{4, 5}));
    }

    void cups_data()
    {
        QTest::addColumn<QList<qint64>>("members"); // pairs: account, player
        QTest::addColumn<QList<qint64>>("cups");    // pairs: account, count
        QTest::addColumn<qint64>("own");            // -1: none
        QTest::addColumn<qint64>("strip");

        // Account 42 is player 7 and holds 3 cups, so both counts for player 7 are 3.
        QTest::newRow("linked") << QList<qint64>{42, 7} << QList<qint64>{42, 3} << 3ll << 3ll;
        // Account 42 maps to player 8, not 7, so player 7 has no account and both counts are
        // empty.
        QTest::newRow("no member") << QList<qint64>{42, 8} << QList<qint64>{42, 3} << -1ll << -1ll;
        // Cups exist only for account 41, which player 7 does not own.
        QTest::newRow("member without cups") << QList<qint64>{42, 7} << QList<qint64>{41, 3} << -1ll << -1ll;
        // With two entries for account 42, ownCupCount takes the first (3) and stripCupCount the
        // last (5).
        QTest::newRow("two entries of one account") << QList<qint64>{42, 7} << QList<qint64>{42, 3, 42, 5} << 3ll
                                                    << 5ll;
        // Zero cups is a value, not an absence, so both counts give 0 rather than -1.
        QTest::newRow("zero cups") << QList<qint64>{42, 7} << QList<qint64>{42, 0} << 0ll << 0ll;
    }
    void cups()
    {
        QFETCH(QList<qint64>, members);
        QFETCH(QList<qint64>, cups);
        QFETCH(qint64, own);
        QFETCH(qint64, strip);
        QList<Arr::Member> m;
        // Items are read in pairs; a trailing odd item is skipped by the i + 1 < size check.
        for (qsizetype i = 0; i + 1 < members.size(); i += 2)
            m.append({members[i], members[i + 1]});
        QList<Arr::Cups> c;
        for (qsizetype i = 0; i + 1 < cups.size(); i += 2)
            c.append({cups[i], cups[i + 1]});
        // value_or(-1) turns an empty optional into the -1 used in the table.
        QCOMPARE(Arr::ownCupCount(7, m, c).value_or(-1), own);
        QCOMPARE(Arr::stripCupCount(7, m, c).value_or(-1), strip);
    }

    void stagePlayerIds_data()
    {
        QTest::addColumn<QList<qint64>>("entries"); // pairs: isPlayerId, id
        QTest::addColumn<QList<qint64>>("members"); // pairs: account, player
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<qint64>("answer");

        // No entries gives no ids and an answer of 0.
        QTest::newRow("empty") << QList<qint64>{} << QList<qint64>{42, 9} << QList<qint64>{} << 0ll;
        QTest::newRow("by player id") << QList<qint64>{1, 7} << QList<qint64>{} << QList<qint64>{7} << 7ll;
        // An account entry is resolved through the members, so 42 becomes player 9.
        QTest::newRow("by account id") << QList<qint64>{0, 42} << QList<qint64>{41, 8, 42, 9} << QList<qint64>{9}
                                       << 9ll;
        // An account with no member yet contributes no id, and the answer stays 0.
        QTest::newRow("account not yet a member") << QList<qint64>{0, 42} << QList<qint64>{41, 8} << QList<qint64>{}
                                                  << 0ll;
        // Account 42 has two members, so both 9 and 11 follow player 7, and the answer is the last
        // id, 11.
        QTest::newRow("mixed, account twice") << QList<qint64>{1, 7, 0, 42} << QList<qint64>{42, 9, 42, 11}
                                              << QList<qint64>{7, 9, 11} << 11ll;
    }
    void stagePlayerIds()
    {
        QFETCH(QList<qint64>, entries);
        QFETCH(QList<qint64>, members);
        QFETCH(QList<qint64>, ids);
        QFETCH(qint64, answer);
        QList<Arr::StageEntry> e;
        for (qsizetype i = 0; i + 1 < entries.size(); i += 2)
            e.append({entries[i] != 0, entries[i + 1]});
        QList<Arr::Member> m;
        for (qsizetype i = 0; i + 1 < members.size(); i += 2)
            m.append({members[i], members[i + 1]});
        QCOMPARE(Arr::playerIdsOnStage(e, m), ids);
        QCOMPARE(Arr::upPlatformPlayerId(e, m), answer);
    }
};

HV_TEST_MAIN(TestVideoArrangement)
#include "tst_videoarrangement.moc"
