/*
 * Checks how KTJsonModel reads homework replies into KTHomeworkModel and its nested models:
 * questions, options, attachments, the user's work with its answers and checks, and the lesson
 * relation. Also checks two free functions that turn a status number and a deadline into display
 * text. The seed builds homework for lessons on a fixed day. Most tests read either a seeded
 * record or small JSON written inline through parse. Deadline tests change the process TZ, so
 * initTestCase saves it and cleanupTestCase puts it back.
 */
#include "HvTest.h"
#include "Seed.h"
#include "shell/KTBundle.h"
#include "shell/KTLanguageManager.h"
#include "timetable/models/KTHomeworkModel.h"

#include <QFile>
#include <QJsonDocument>

#include <ctime>

// JSON written with single quotes, for readability.
static QJsonObject parse(const char *json)
{
    // Every single quote becomes a double quote, so inline JSON cannot hold an apostrophe inside a
    // string. Text that fails to parse gives an empty object.
    return QJsonDocument::fromJson(QByteArray(json).replace('\'', '"')).object();
}

// Two base URLs given to the seed. kLinks.file builds the file links the seeded records carry, so
// tests compare against it rather than against literal URLs.
static const fake::seed::Links kLinks{QUrl(QStringLiteral("http://127.0.0.1:9001")),
                                      QUrl(QStringLiteral("http://127.0.0.1:9002"))};

class TestHomeworkRecords : public QObject {
    Q_OBJECT

    QList<fake::Homework> m_seed;
    // TZ as found at start. m_hadTz tells an unset variable from one set to an empty value, which
    // the restore must keep apart.
    QByteArray m_savedTz;
    bool m_hadTz = false;

    // Linear search of the seed by work id. An absent id ends the run through qFatal, so the
    // function never falls off its end without a reference.
    const fake::Homework &seeded(qint64 workId) const
    {
        for (const fake::Homework &h : m_seed)
            if (h.workId == workId)
                return h;
        qFatal("no seeded homework %lld", workId);
    }

    // tzset makes the C library re-read TZ, so the next local-time conversion uses the new zone.
    static void setTimeZone(const QByteArray &tz)
    {
        qputenv("TZ", tz);
        tzset();
    }

private slots:
    void initTestCase()
    {
        const auto lessons = fake::seed::seedLessons(QDateTime(QDate(2024, 5, 1), QTime(12, 0)), kLinks);
        m_seed = fake::seed::seedHomeworks(lessons, kLinks);
        // Read before any test changes TZ.
        m_hadTz = qEnvironmentVariableIsSet("TZ");
        m_savedTz = qgetenv("TZ");
    }
    void cleanupTestCase()
    {
        // Restores the zone seen at start, or unsets TZ if there was none, so code run after the
        // tests gets the machine's zone again.
        if (m_hadTz)
            setTimeZone(m_savedTz);
        else {
            qunsetenv("TZ");
            tzset();
        }
    }

    // Each row names a model class, one of its properties and the JSON key that fills it. Most
    // keys equal the property name, but a homework's workId comes from id and every qDescription
    // from description.
    void keys_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("key");
        QTest::newRow("homework workId") << "KTHomeworkModel" << "workId" << "id";
        QTest::newRow("homework keys as spelled") << "KTHomeworkModel" << "qmsQuestionList" << "qmsQuestionList";
        QTest::newRow("homework finishStatus") << "KTHomeworkModel" << "finishStatus" << "finishStatus";
        QTest::newRow("user work workId") << "KTUserWorkModel" << "workId" << "workId";
        QTest::newRow("relation workId") << "KTWorkLessonRelationModel" << "workId" << "workId";
        QTest::newRow("question qDescription") << "KTQuestionModel" << "qDescription" << "description";
        QTest::newRow("question id") << "KTQuestionModel" << "id" << "id";
        QTest::newRow("option qDescription") << "KTOpitionsModel" << "qDescription" << "description";
        QTest::newRow("attachment qDescription") << "KTAttachFileModel" << "qDescription" << "description";
        QTest::newRow("answer file qDescription") << "KTUserAnswerAttachFileDOModel" << "qDescription" << "description";
        QTest::newRow("answer file userAnswerId") << "KTUserAnswerAttachFileDOModel" << "userAnswerId" << "userAnswerId";
        QTest::newRow("answer attachFileList") << "KTUserAnswerModel" << "attachFileList" << "attachFileList";
        QTest::newRow("check userWorkId") << "KTUserCheckModel" << "userWorkId" << "userWorkId";
    }
    void keys()
    {
        QFETCH(QString, className);
        QFETCH(QString, property);
        QFETCH(QString, key);
        // A null meta object means KTJsonModel has no class registered under that name.
        const QMetaObject *mo = KTJsonModel::metaObjectForClassName(className);
        QVERIFY(mo);
        QCOMPARE(KTJsonModel::jsonKey(mo, property.toLatin1().constData()), key);
    }

    // The detail of a checked homework carries every record of the tree.
    void seededDetailMaps()
    {
        // The expected ids follow the seed's numbering. Question n of a work is workId × 10 + n,
        // and option m of question n is workId × 100 + 10n + m; for example, the third option of
        // the first question is workId × 100 + 13.
        const fake::Homework &source = seeded(fake::seed::kWorkChecked);
        const auto work = KTJsonModel::sharedFromJson<KTHomeworkModel>(source.record);
        QVERIFY(work);
        QCOMPARE(work->workId(), fake::seed::kWorkChecked);
        QCOMPARE(work->title(), source.record.value(QStringLiteral("title")).toString());
        QCOMPARE(work->finishStatus(), 2);
        QCOMPARE(work->endTime(), source.record.value(QStringLiteral("endTime")).toString());
        QCOMPARE(work->lessonId(), fake::seed::kLessonYesterdayMorning);
        QCOMPARE(work->questionCount(), 5);
        QCOMPARE(work->assistantId(), 41);
        QCOMPARE(work->schoolName(), QStringLiteral("Harborvale 示范学校"));

        const auto questions = work->qmsQuestionList();
        QCOMPARE(questions.size(), 5);
        QList<qint64> types;
        for (const auto &q : questions)
            types.append(q->type());
        // One question of each type the seed writes, in order: 0, 1, 2, 3 and 8.
        QCOMPARE(types, (QList<qint64>{0, 1, 2, 3, 8}));
        const auto single = questions.first();
        QCOMPARE(single->id(), fake::seed::kWorkChecked * 10 + 1);
        QCOMPARE(single->qDescription(), QStringLiteral("“床前明月光”的下一句是？"));
        QCOMPARE(single->imageUrls(), kLinks.file(QStringLiteral("question.png")));
        QCOMPARE(single->analysis(), QStringLiteral("出自李白《静夜思》。"));
        QCOMPARE(single->optionList().size(), 3);
        QCOMPARE(single->optionList().at(0)->qDescription(), QStringLiteral("疑是地上霜"));
        QCOMPARE(single->optionList().at(0)->correctStatus(), 1);
        QCOMPARE(single->optionList().at(1)->correctStatus(), 0);
        QCOMPARE(single->optionList().at(2)->id(), fake::seed::kWorkChecked * 100 + 13);
        QCOMPARE(single->optionList().at(2)->questionId(), single->id());
        const auto files = questions.last()->attachFileList();
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0)->qDescription(), QStringLiteral("课文"));
        QCOMPARE(files.at(0)->name(), QStringLiteral("notes.pdf"));
        QCOMPARE(files.at(0)->path(), kLinks.file(QStringLiteral("notes.pdf")));
        QCOMPARE(files.at(1)->type(), QStringLiteral("audio"));
        // Question 4 (index 3) has no options; its answer below is plain text.
        QVERIFY(questions.at(3)->optionList().isEmpty());

        const auto userWork = work->userWork();
        QVERIFY(userWork);
        // The user work's id is workId + 1000. Its own workId key reads straight into workId,
        // unlike the homework's.
        QCOMPARE(userWork->id(), fake::seed::kWorkChecked + 1000);
        QCOMPARE(userWork->workId(), fake::seed::kWorkChecked); // its own "workId" key
        QCOMPARE(userWork->teacherId(), 31);
        QCOMPARE(userWork->score(), 4.5);
        QCOMPARE(userWork->subjectAvgScore(), 4.0);
        QCOMPARE(userWork->correctCount(), 3);
        QCOMPARE(userWork->wrongCount(), 1);
        QCOMPARE(userWork->comment(), QStringLiteral("整体完成得很好，注意计算细节。"));
        QCOMPARE(userWork->teacherIcon(), kLinks.file(QStringLiteral("teacher.png")));
        QCOMPARE(userWork->teacherName(), QStringLiteral("王老师"));
        QCOMPARE(work->userWorkList().size(), 1);

        const auto answers = userWork->userAnswerList();
        QCOMPARE(answers.size(), 5);
        // The answer to question 2 picks its options 1 and 3, stored as one comma-separated text.
        QCOMPARE(answers.at(1)->optionIds(),
                 QStringLiteral("%1,%2").arg(fake::seed::kWorkChecked * 100 + 21).arg(fake::seed::kWorkChecked * 100 + 23));
        QCOMPARE(answers.at(3)->optionText(), QStringLiteral("13"));
        QCOMPARE(answers.at(3)->correctStatus(), 0);
        QCOMPARE(answers.at(3)->questionId(), fake::seed::kWorkChecked * 10 + 4);
        const auto comprehensive = answers.at(4);
        QCOMPARE(comprehensive->content(), QStringLiteral("我读完了第一段。"));
        QCOMPARE(comprehensive->attachFileList().size(), 2);
        QCOMPARE(comprehensive->attachFileList().at(0)->type(), QStringLiteral("img"));
        QCOMPARE(comprehensive->attachFileList().at(0)->name(), QStringLiteral("homeworkImage0.png"));
        QCOMPARE(comprehensive->attachFileList().at(1)->type(), QStringLiteral("audio"));
        // An answer's attachment points back to its answer through userAnswerId.
        QCOMPARE(comprehensive->attachFileList().at(1)->userAnswerId(), comprehensive->id());

        const auto checks = userWork->userCheckList();
        QCOMPARE(checks.size(), 2);
        QCOMPARE(checks.at(0)->questionId(), fake::seed::kWorkChecked * 10 + 4);
        QCOMPARE(checks.at(0)->rank(), 2);
        QCOMPARE(checks.at(1)->rank(), 5);
        QCOMPARE(checks.at(1)->content(), QStringLiteral("朗读得很流利！"));

        const auto relation = work->workLessonRelation();
        QVERIFY(relation);
        // meetingId is text holding the lesson id in decimal.
        QCOMPARE(relation->meetingId(), QString::number(fake::seed::kLessonYesterdayMorning));
        QCOMPARE(relation->workId(), fake::seed::kWorkChecked);
        QCOMPARE(relation->workFinishStatus(), 2);
    }

    void listRecordHasNoQuestions()
    {
        const fake::Homework &source = seeded(fake::seed::kWorkNotStarted);
        // listRecord is the shorter form of a list reply: no questions, and a user work that
        // exists but has no answers. -1 is the not-started status, as statusText_data maps it.
        const auto work = KTJsonModel::fromJson<KTHomeworkModel>(source.listRecord());
        QCOMPARE(work.workId(), fake::seed::kWorkNotStarted);
        QCOMPARE(work.finishStatus(), -1);
        QVERIFY(work.qmsQuestionList().isEmpty());
        QVERIFY(work.userWork());
        QVERIFY(work.userWork()->userAnswerList().isEmpty());
    }

    // Ids must read the same whether sent as numbers or as text; 700000020411 needs more than 32
    // bits. meetingId is text either way.
    void idsAsNumbersAndTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("workId");
        QTest::addColumn<qint64>("questionId");
        QTest::addColumn<qint64>("optionId");
        QTest::addColumn<QString>("meetingId");
        QTest::newRow("numbers")
            << QByteArray("{'id': 42, 'qmsQuestionList': [{'id': 7000000204, 'optionList': [{'id': 700000020411}]}], "
                          "'workLessonRelation': {'meetingId': 8000000101}}")
            << qint64(42) << qint64(7000000204) << qint64(700000020411) << QStringLiteral("8000000101");
        QTest::newRow("texts")
            << QByteArray("{'id': '42', 'qmsQuestionList': [{'id': '7000000204', 'optionList': [{'id': '700000020411'}]}], "
                          "'workLessonRelation': {'meetingId': '8000000101'}}")
            << qint64(42) << qint64(7000000204) << qint64(700000020411) << QStringLiteral("8000000101");
        // A homework reads its id only from id, so a lone workId key leaves 0. An empty option
        // reads id 0, and an empty relation object still gives a relation, with empty meetingId.
        QTest::newRow("homework's own workId key is not its id")
            << QByteArray("{'workId': 42, 'qmsQuestionList': [{'id': 1, 'optionList': [{}]}], 'workLessonRelation': {}}")
            << qint64(0) << qint64(1) << qint64(0) << QString();
    }
    void idsAsNumbersAndTexts()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, workId);
        QFETCH(qint64, questionId);
        QFETCH(qint64, optionId);
        QFETCH(QString, meetingId);
        const auto work = KTJsonModel::fromJson<KTHomeworkModel>(parse(json.constData()));
        QCOMPARE(work.workId(), workId);
        QCOMPARE(work.qmsQuestionList().size(), 1);
        QCOMPARE(work.qmsQuestionList().first()->id(), questionId);
        QCOMPARE(work.qmsQuestionList().first()->optionList().size(), 1);
        QCOMPARE(work.qmsQuestionList().first()->optionList().first()->id(), optionId);
        QVERIFY(work.workLessonRelation());
        QCOMPARE(work.workLessonRelation()->meetingId(), meetingId);
    }

    void descriptionKey()
    {
        // Only description fills qDescription, at every level. A key literally named qDescription
        // is ignored, which leaves option B and the last question empty.
        const auto question = KTJsonModel::fromJson<KTQuestionModel>(
            parse("{'description': 'Q', 'optionList': [{'description': 'A'}, {'qDescription': 'B'}], "
                  "'attachFileList': [{'description': 'F'}]}"));
        QCOMPARE(question.qDescription(), QStringLiteral("Q"));
        QCOMPARE(question.optionList().at(0)->qDescription(), QStringLiteral("A"));
        QVERIFY(question.optionList().at(1)->qDescription().isEmpty());
        QCOMPARE(question.attachFileList().at(0)->qDescription(), QStringLiteral("F"));
        QVERIFY(KTJsonModel::fromJson<KTQuestionModel>(parse("{'qDescription': 'only here'}")).qDescription().isEmpty());
        QCOMPARE(KTJsonModel::fromJson<KTUserAnswerAttachFileDOModel>(parse("{'description': 'D'}")).qDescription(),
                 QStringLiteral("D"));
    }

    void missingAndNullFields()
    {
        // Missing and null fields read the same: 0 for numbers, null strings, empty lists and no
        // nested model.
        for (const char *json : {"{}", "{'id': null, 'title': null, 'finishStatus': null, 'endTime': null, "
                                       "'qmsQuestionList': null, 'userWork': null, 'workLessonRelation': null}"}) {
            const auto work = KTJsonModel::fromJson<KTHomeworkModel>(parse(json));
            QCOMPARE(work.workId(), 0);
            QVERIFY(work.title().isNull());
            QCOMPARE(work.finishStatus(), 0);
            QVERIFY(work.endTime().isNull());
            QVERIFY(work.qmsQuestionList().isEmpty());
            QVERIFY(!work.userWork());
            QVERIFY(!work.workLessonRelation());
        }
        // Values of the wrong JSON type are dropped, not fatal to the record. Only the object in
        // the question list survives, and its type, sent as text '8', still reads as 8. An array,
        // a string or an object where another shape belongs leaves that field empty.
        const auto work = KTJsonModel::fromJson<KTHomeworkModel>(
            parse("{'qmsQuestionList': [1, 'x', null, {'type': '8'}], 'userWork': [1], "
                  "'workLessonRelation': 'x', 'userWorkList': {}}"));
        QCOMPARE(work.qmsQuestionList().size(), 1);
        QCOMPARE(work.qmsQuestionList().first()->type(), 8);
        QVERIFY(work.qmsQuestionList().first()->optionList().isEmpty());
        QVERIFY(!work.userWork());
        QVERIFY(!work.workLessonRelation());
        QVERIFY(work.userWorkList().isEmpty());
        // Date-times stay as sent; numbers read as text.
        const auto dated = KTJsonModel::fromJson<KTHomeworkModel>(parse("{'createTime': 1622550600, 'endTime': 'soon'}"));
        QCOMPARE(dated.createTime(), QStringLiteral("1622550600"));
        QCOMPARE(dated.endTime(), QStringLiteral("soon"));
    }

    // A question's answer, check and options are found by comparing ids that arrive in
    // different places of the reply, as numbers in some and as text in others; both must read
    // to the same integer, also beyond double precision.
    void answersAndChecksFindTheirQuestion_data()
    {
        QTest::addColumn<QByteArray>("questionId");  // as written in the question
        QTest::addColumn<QByteArray>("referenceId"); // as written in the answer, check and option
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("linked");
        QTest::newRow("numbers") << QByteArray("7000000204") << QByteArray("7000000204") << qint64(7000000204) << true;
        QTest::newRow("number and text") << QByteArray("7000000204") << QByteArray("'7000000204'")
                                         << qint64(7000000204) << true;
        QTest::newRow("text and number") << QByteArray("'7000000204'") << QByteArray("7000000204")
                                         << qint64(7000000204) << true;
        // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold. Read through a
        // double it would become 2^53, and the neighbouring row below would wrongly link.
        QTest::newRow("beyond double precision") << QByteArray("9007199254740993") << QByteArray("'9007199254740993'")
                                                 << qint64(9007199254740993LL) << true;
        // Text with a zero fraction, and text padded with spaces, still read as the whole integer.
        QTest::newRow("text with a zero fraction") << QByteArray("7000000204") << QByteArray("'7000000204.0'")
                                                   << qint64(7000000204) << true;
        QTest::newRow("padded text") << QByteArray("' 7000000204 '") << QByteArray("7000000204.0")
                                     << qint64(7000000204) << true;
        QTest::newRow("neighbouring id beyond double precision")
            << QByteArray("9007199254740993") << QByteArray("9007199254740992") << qint64(9007199254740993LL) << false;
        // A null reference reads as no id, so nothing links.
        QTest::newRow("reference missing") << QByteArray("7000000204") << QByteArray("null") << qint64(7000000204)
                                           << false;
    }
    void answersAndChecksFindTheirQuestion()
    {
        QFETCH(QByteArray, questionId);
        QFETCH(QByteArray, referenceId);
        QFETCH(qint64, id);
        QFETCH(bool, linked);
        // The same reference is written into the option, the answer and the check, so one row
        // checks all three links.
        const QByteArray json = "{'id': 42, 'qmsQuestionList': [{'id': " + questionId + ", 'type': 0, "
                                "'optionList': [{'id': 1, 'questionId': " + referenceId + "}]}], "
                                "'userWork': {'userAnswerList': [{'id': 5, 'questionId': " + referenceId + "}], "
                                "'userCheckList': [{'id': 6, 'questionId': " + referenceId + "}]}}";
        const auto work = KTJsonModel::fromJson<KTHomeworkModel>(parse(json.constData()));
        QCOMPARE(work.qmsQuestionList().size(), 1);
        const auto question = work.qmsQuestionList().first();
        QCOMPARE(question->id(), id);
        QVERIFY(work.userWork());
        QCOMPARE(work.userWork()->userAnswerList().size(), 1);
        QCOMPARE(work.userWork()->userCheckList().size(), 1);
        // The ids are compared with == and the result checked against linked, so a row can expect
        // no link.
        QCOMPARE(work.userWork()->userAnswerList().first()->questionId() == question->id(), linked);
        QCOMPARE(work.userWork()->userCheckList().first()->questionId() == question->id(), linked);
        QCOMPARE(question->optionList().first()->questionId() == question->id(), linked);
    }

    // Only -2 to 2 have texts, under the keys each language's Localizable.json holds. 0x100000002
    // has 2 in its low 32 bits and must still give empty text, not the text for 2.
    void statusText_data()
    {
        QTest::addColumn<qint64>("status");
        QTest::addColumn<QString>("key");
        QTest::newRow("-2") << qint64(-2) << "EXPIRED";
        QTest::newRow("-1") << qint64(-1) << "NOTSTARTED";
        QTest::newRow("0") << qint64(0) << "NOTCOMPLETED";
        QTest::newRow("1") << qint64(1) << "NOTCHECKED";
        QTest::newRow("2") << qint64(2) << "CHECKED";
        QTest::newRow("3") << qint64(3) << "";
        QTest::newRow("-3") << qint64(-3) << "";
        QTest::newRow("2 beyond 32 bits") << qint64(0x100000002LL) << "";
    }
    void statusText()
    {
        QFETCH(qint64, status);
        QFETCH(QString, key);
        // For languages 0, 1 and 2 the expected text is read straight from that language's
        // resource table, so the test follows edits to the strings.
        for (uint language : {0u, 1u, 2u}) {
            KTLanguageManager::sharedInstance().setCurrentLanguage(language);
            const QString folder = KTLanguageManager::folderForLanguage(language);
            QFile file(QStringLiteral(":/strings/%1/Localizable.json").arg(folder));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
            const QString expected = key.isEmpty() ? QString() : table.value(key).toString();
            // A listed key that is absent or empty in a table fails here with the folder and key
            // named, instead of passing against an empty expected text.
            QVERIFY2(key.isEmpty() || !expected.isEmpty(), qPrintable(folder + QLatin1Char(' ') + key));
            QCOMPARE(KTHomeworkStatusText(status), expected);
        }
    }

    // TZ holds POSIX zone rules, so the expected local times need no time-zone database.
    void deadlineText_data()
    {
        // POSIX TZ inverts the sign: CST-8 is UTC+8 and EST5 is UTC−5. The CET rule adds an hour
        // of summer time from the last Sunday of March to the last Sunday of October.
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<QString>("deadline");
        QTest::addColumn<QString>("text");
        const QByteArray east8 = "CST-8";
        const QByteArray utc = "UTC0";
        const QByteArray west5 = "EST5";
        QTest::newRow("+0800 in UTC+8") << east8 << "2021-06-01T20:30:00+0800" << "2021-06-01 20:30";
        QTest::newRow("+0800 in UTC") << utc << "2021-06-01T20:30:00+0800" << "2021-06-01 12:30";
        // 20:30 at −05:00 is 01:30 UTC on 2 June, which is 09:30 at UTC+8.
        QTest::newRow("-0500 in UTC+8, next day") << east8 << "2021-06-01T20:30:00-0500" << "2021-06-02 09:30";
        QTest::newRow("-0500 in UTC-5") << west5 << "2021-06-01T20:30:00-0500" << "2021-06-01 20:30";
        QTest::newRow("+0800 in UTC-5, day before") << west5 << "2021-06-01T08:30:00+0800" << "2021-05-31 19:30";
        QTest::newRow("across the year") << utc << "2021-01-01T03:00:00+0800" << "2020-12-31 19:00";
        // 20:30 at +05:30 is 15:00 UTC.
        QTest::newRow("half-hour offset") << utc << "2021-06-01T20:30:00+0530" << "2021-06-01 15:00";
        QTest::newRow("Z") << east8 << "2021-06-01T20:30:00Z" << "2021-06-02 04:30";
        QTest::newRow("+08:00") << utc << "2021-06-01T20:30:00+08:00" << "2021-06-01 12:30";
        QTest::newRow("+08") << utc << "2021-06-01T20:30:00+08" << "2021-06-01 12:30";
        QTest::newRow("seconds cut, not rounded") << utc << "2021-06-01T20:30:59+0000" << "2021-06-01 20:30";
        QTest::newRow("summer time") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << "2021-06-01T12:00:00Z"
                                     << "2021-06-01 14:00";
        QTest::newRow("winter time") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << "2021-01-15T12:00:00+0000"
                                     << "2021-01-15 13:00";

        // Every row from here on must give empty text. Together with the rows above, they show the
        // accepted form is yyyy-MM-ddTHH:mm:ss followed by Z, ±hh, ±hhmm or ±hh:mm, with a real
        // date, hour below 24, offset hours below 24 and offset minutes below 60, and nothing
        // before or after.
        QTest::newRow("missing") << east8 << QString() << "";
        QTest::newRow("empty") << east8 << "" << "";
        QTest::newRow("no T and no offset") << east8 << "2021-06-01 20:30:00" << "";
        QTest::newRow("space for T") << east8 << "2021-06-01 20:30:00+0800" << "";
        QTest::newRow("no offset") << east8 << "2021-06-01T20:30:00" << "";
        QTest::newRow("milliseconds") << east8 << "2021-06-01T20:30:00.000+0800" << "";
        QTest::newRow("no seconds") << east8 << "2021-06-01T20:30+0800" << "";
        QTest::newRow("month 13") << east8 << "2021-13-01T20:30:00+0800" << "";
        QTest::newRow("30 February") << east8 << "2021-02-30T20:30:00+0800" << "";
        QTest::newRow("hour 24") << east8 << "2021-06-01T24:00:00+0800" << "";
        QTest::newRow("offset hour 24") << east8 << "2021-06-01T20:30:00+2400" << "";
        QTest::newRow("offset minute 60") << east8 << "2021-06-01T20:30:00+0860" << "";
        QTest::newRow("colon without minutes") << east8 << "2021-06-01T20:30:00+08:" << "";
        QTest::newRow("trailing text") << east8 << "2021-06-01T20:30:00+0800 " << "";
        QTest::newRow("leading text") << east8 << " 2021-06-01T20:30:00+0800" << "";
        QTest::newRow("one-digit month") << east8 << "2021-6-01T20:30:00+0800" << "";
        QTest::newRow("words") << east8 << "tomorrow" << "";
    }
    void deadlineText()
    {
        QFETCH(QByteArray, tz);
        QFETCH(QString, deadline);
        QFETCH(QString, text);
        // The zone is set before the call because the text is local time; cleanupTestCase restores
        // TZ afterwards.
        setTimeZone(tz);
        QCOMPARE(KTHomeworkDeadlineText(deadline), text);
    }

    // The seeded deadlines are written in the machine's zone, as the service would.
    void seededDeadlinesRead()
    {
        // The expected text is fake::parseServerDateTime shown in local time. The test therefore
        // holds whatever instant the seed wrote, as long as both readers agree on it.
        setTimeZone("CST-8");
        const fake::Homework &source = seeded(fake::seed::kWorkNotStarted);
        const auto work = KTJsonModel::fromJson<KTHomeworkModel>(source.record);
        const QDateTime deadline = fake::parseServerDateTime(work.endTime());
        QVERIFY(deadline.isValid());
        QCOMPARE(KTHomeworkDeadlineText(work.endTime()),
                 deadline.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    }
};

HV_TEST_MAIN(TestHomeworkRecords)
#include "tst_homeworkrecords.moc"
