/*
 * Runs KTHomeworkSaveFlow end to end against HomeworkFixture's fake school service. Each test
 * composes a KTComposedAnswer from a homework fetched through the fixture, calls save(), waits for
 * the ended signal, and then inspects the requests the fake REST and upload servers recorded and
 * the records they now store. init() reseeds the school and clears recorded requests, response
 * hooks, uploads and the upload failure status before each test, so every test starts from the
 * seeded homeworks kWorkNotStarted, kWorkNotCompleted and kWorkAwaitingCheck. Failures are
 * provoked through response hooks, the upload failure status or an edited seeded record, and are
 * read back from the Outcome that ended carries. The expected order of one save is upload, insert
 * or update, fetch the homework again, then send a status if one is due.
 */
#include "HomeworkFixture.h"

#include "homework/KTHomeworkSaveFlow.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace fake::seed;

// Saving answers against the demo school: the exact bodies, the files uploaded first, the
// homework fetched again, the work's status, and what a failure at each step leaves behind.
class TestHomeworkSave : public QObject {
    Q_OBJECT

    HomeworkFixture f;
    // Holds the local files the tests write for upload; it lives as long as the test object,
    // across all test functions.
    QTemporaryDir m_files;

    // serial is the 1-based position of the question in qmsQuestionList, hence serial - 1, and
    // must lie between 1 and the number of questions. savedAnswer becomes the stored answer for
    // that question, the last match if several share its id; without a work record the loop runs
    // over an empty list and savedAnswer stays empty, which makes the flow insert rather than
    // update.
    KTComposedAnswer compose(qint64 workId, int serial)
    {
        KTComposedAnswer a;
        a.homework = f.homework(workId);
        a.question = a.homework->qmsQuestionList().at(serial - 1);
        for (const auto &saved : a.homework->userWork() ? a.homework->userWork()->userAnswerList()
                                                        : QList<std::shared_ptr<KTUserAnswerModel>>{})
            if (saved->questionId() == a.question->id())
                a.savedAnswer = saved;
        return a;
    }

    // These rebuild the ids the seeded data uses: question n of work w is w * 10 + n, and option k
    // of it is w * 100 + n * 10 + k. For w = 3, question 2 is 32 and its option 1 is "321".
    static qint64 qid(qint64 workId, int n) { return workId * 10 + n; }
    static QString oid(qint64 workId, int n, int k) { return QString::number(workId * 100 + n * 10 + k); }

    // The steps at which the saves that `ends` saw ended failed, in order.
    static QList<KTHomeworkSaveFlow::Step> failedSteps(const QSignalSpy &ends)
    {
        // Each ended emission carries the serial at index 0 and the Outcome at index 1; only
        // failed outcomes add their step, in the order the signals came.
        QList<KTHomeworkSaveFlow::Step> steps;
        for (const QList<QVariant> &end : ends)
            if (const auto outcome = end.at(1).value<KTHomeworkSaveFlow::Outcome>(); outcome.failed)
                steps << outcome.step;
        return steps;
    }
    // The questions of the saves that kept the answer stored before.
    static QList<qint64> keptSerials(const QSignalSpy &ends)
    {
        // Collects the serials of saves whose Outcome has kept set.
        QList<qint64> serials;
        for (const QList<QVariant> &end : ends)
            if (end.at(1).value<KTHomeworkSaveFlow::Outcome>().kept)
                serials << end.at(0).toLongLong();
        return serials;
    }

    // Runs one save to its end.
    static bool saveAndWait(KTHomeworkSaveFlow &flow, const KTComposedAnswer &a, qint64 serial)
    {
        // The spy exists before save() is called, so an ended emitted inside save() is still
        // caught; wait() only watches for new emissions and would then time out, which is why a
        // count of one is also accepted.
        QSignalSpy finished(&flow, &KTHomeworkSaveFlow::ended);
        // A false return means the flow refused to start, for instance while another save runs;
        // there is nothing to wait for then.
        if (!flow.save(a, serial))
            return false;
        // True also for a save that ended in failure; callers read failures from the ended spy.
        return finished.wait(10000) || finished.count() == 1;
    }

private slots:
    void initTestCase()
    {
        // One fixture serves every test and is started once here.
        QVERIFY(f.start());
        QVERIFY(m_files.isValid());
    }

    void init()
    {
        f.school->reseed(QDateTime::currentDateTime());
        f.rest().clearRequests();
        // An empty hook removes whatever hook the previous test left in place.
        f.rest().setResponseHook({});
        f.school->upload().clearUploads();
        // A failure status of 0 lets uploads succeed again after failuresLoseNothing set 500.
        f.school->upload().setFailStatus(0);
    }

    void eachKindIsSavedWithItsBody_data()
    {
        QTest::addColumn<int>("serial");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("correct");
        // Every row answers the not-started homework, whose questions 1 to 5 are, by the row
        // names, single choice, multiple choice, true or false, fill-in and comprehensive.
        const qint64 w = kWorkNotStarted;
        QTest::newRow("single choice, right") << 1 << QStringList{oid(w, 1, 1)} << QString() << "optionIds"
                                              << oid(w, 1, 1) << 1;
        // Option ids are joined with a comma in the order chosen, not sorted: option 3 comes
        // before option 1.
        QTest::newRow("multiple choice in the order chosen")
            << 2 << QStringList{oid(w, 2, 3), oid(w, 2, 1)} << QString() << "optionIds"
            << oid(w, 2, 3) + QLatin1Char(',') + oid(w, 2, 1) << 1;
        QTest::newRow("true or false, wrong") << 3 << QStringList{oid(w, 3, 2)} << QString() << "optionIds"
                                              << oid(w, 3, 2) << 0;
        QTest::newRow("fill-in") << 4 << QStringList() << QStringLiteral("12") << "optionText" << "12" << 1;
        // The correct column is the second argument of answerSaved; the comprehensive row expects
        // 0.
        QTest::newRow("comprehensive, text only") << 5 << QStringList() << QStringLiteral("我读完了第一段，也做了笔记。")
                                                  << "content" << QStringLiteral("我读完了第一段，也做了笔记。") << 0;
    }
    void eachKindIsSavedWithItsBody()
    {
        QFETCH(int, serial);
        QFETCH(QStringList, options);
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QFETCH(int, correct);
        KTHomeworkSaveFlow flow;
        QSignalSpy saved(&flow, &KTHomeworkSaveFlow::answerSaved);
        QSignalSpy refreshed(&flow, &KTHomeworkSaveFlow::homeworkRefreshed);
        KTComposedAnswer a = compose(kWorkNotStarted, serial);
        a.optionIds = options;
        a.text = text;
        QVERIFY(saveAndWait(flow, a, serial));

        const auto inserts = f.sent(kAnswerInsertPath);
        QCOMPARE(inserts.size(), 1);
        const QJsonObject body = SchoolFixture::body(inserts.first());
        QSet<QString> keys{QStringLiteral("questionId"), QStringLiteral("questionType"), QStringLiteral("userId"),
                           QStringLiteral("userWorkId"), QStringLiteral("username"), QStringLiteral("workId"), key};
        const QStringList bodyKeys = body.keys();
        // The body must hold exactly the common keys plus the one key for its kind, optionIds,
        // optionText or content, and nothing else.
        QCOMPARE(QSet<QString>(bodyKeys.cbegin(), bodyKeys.cend()), keys);
        // Ids must arrive as JSON numbers, not as strings.
        for (const char *number : {"questionId", "questionType", "userId", "userWorkId", "workId"})
            QVERIFY2(body.value(QLatin1String(number)).isDouble(), number);
        QCOMPARE(body.value(QStringLiteral("questionId")).toInteger(), qid(kWorkNotStarted, serial));
        QCOMPARE(body.value(QStringLiteral("userId")).toInteger(), kStudentId);
        // The seeded work record of homework w has the id w + 1000.
        QCOMPARE(body.value(QStringLiteral("userWorkId")).toInteger(), kWorkNotStarted + 1000);
        QCOMPARE(body.value(QStringLiteral("username")).toString(), f.school->student().nickname);
        QCOMPARE(body.value(key).toString(), expected);
        // A first answer with no files is one insert, with no update and no upload.
        QVERIFY(f.sent(kAnswerUpdatePath).isEmpty());
        QVERIFY(f.school->upload().uploads().isEmpty());

        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().at(1).toLongLong(), correct);
        QCOMPARE(refreshed.size(), 1);
        // homeworkRefreshed carries the serial and the homework fetched again, which must already
        // list the new answer.
        QCOMPARE(refreshed.first().at(0).toLongLong(), serial);
        const auto fetched = refreshed.first().at(1).value<std::shared_ptr<KTHomeworkModel>>();
        QVERIFY(fetched && fetched->userWork());
        bool found = false;
        for (const auto &answer : fetched->userWork()->userAnswerList())
            found = found || answer->questionId() == qid(kWorkNotStarted, serial);
        QVERIFY(found);
        // Only a choice starts a homework that was not started, with the work's real ids.
        const auto status = f.sent(kWorkStatusPath);
        // Only serials 1 to 3, the choices, send a status; its body names the work record's id and
        // teacherId, the homework id and status 0.
        QCOMPARE(status.size(), serial <= 3 ? 1 : 0);
        if (!status.isEmpty()) {
            QCOMPARE(SchoolFixture::body(status.first()),
                     (QJsonObject{{QStringLiteral("id"), kWorkNotStarted + 1000},
                                  {QStringLiteral("status"), 0},
                                  {QStringLiteral("teacherId"), 31},
                                  {QStringLiteral("workId"), kWorkNotStarted}}));
        }
    }

    void firstAnswerWithoutWorkRecord()
    {
        // Without a work record the insert goes out with userWorkId 0.
        f.clearWork(kWorkNotStarted);
        KTHomeworkSaveFlow flow;
        QSignalSpy status(&flow, &KTHomeworkSaveFlow::workStatusChanged);
        KTComposedAnswer a = compose(kWorkNotStarted, 1);
        QVERIFY(!a.homework->userWork());
        a.optionIds = {oid(kWorkNotStarted, 1, 2)};
        QVERIFY(saveAndWait(flow, a, 1));
        QCOMPARE(SchoolFixture::body(f.sent(kAnswerInsertPath).first()).value(QStringLiteral("userWorkId")).toInteger(), 0);
        // The status names the work record the server made with the answer, never id 0.
        const auto sent = f.sent(kWorkStatusPath);
        QCOMPARE(sent.size(), 1);
        // The status must use the id of the record the server created with the answer, w + 1000,
        // which the flow can only learn from the homework fetched again after the insert.
        QCOMPARE(SchoolFixture::body(sent.first()).value(QStringLiteral("id")).toInteger(), kWorkNotStarted + 1000);
        QCOMPARE(status.size(), 1);
        QCOMPARE(f.seeded(kWorkNotStarted).record.value(QStringLiteral("finishStatus")).toInteger(), 0);
    }

    void comprehensiveFilesAreUploadedInOrderAndSaved()
    {
        // The upload is expected to rename files: the recording becomes homeworkAudio0.mp3 and the
        // pictures homeworkImage0.png and homeworkImage1.png, numbered in order whatever their own
        // extension, while attachments keep their names.
        const QString audio = HomeworkFixture::writeFile(m_files.path(), QStringLiteral("record1.wav"), "RIFFaudio");
        const QString photo1 = HomeworkFixture::writeFile(m_files.path(), QStringLiteral("a.jpg"), "jpeg-one");
        const QString photo2 = HomeworkFixture::writeFile(m_files.path(), QStringLiteral("b.png"), "png-two");
        const QString notes = HomeworkFixture::writeFile(m_files.path(), QStringLiteral("NOTES.PDF"), "%PDF-1.4 notes");
        const QString sheet = HomeworkFixture::writeFile(m_files.path(), QStringLiteral("sheet.xlsx"), "xlsx");
        KTHomeworkSaveFlow flow;
        QSignalSpy uploadStarted(&flow, &KTHomeworkSaveFlow::uploadStarted);
        QSignalSpy uploadEnded(&flow, &KTHomeworkSaveFlow::uploadEnded);
        KTComposedAnswer a = compose(kWorkNotStarted, 5);
        a.text = QStringLiteral("朗读和笔记");
        a.audios = {QUrl::fromLocalFile(audio)};
        a.images = {QUrl::fromLocalFile(photo1), QUrl::fromLocalFile(photo2)};
        a.attachments = {{QUrl::fromLocalFile(notes).toString(), QStringLiteral("NOTES.PDF")},
                         {QUrl::fromLocalFile(sheet).toString(), QStringLiteral("sheet.xlsx")}};
        QVERIFY(saveAndWait(flow, a, 5));
        // All five files go in one upload request, announced by one uploadStarted and one
        // uploadEnded.
        QCOMPARE(uploadStarted.size(), 1);
        QCOMPARE(uploadEnded.size(), 1);

        QCOMPARE(f.school->upload().uploads().size(), 1);
        const fake::UploadServer::Upload &up = f.school->upload().uploads().first();
        QStringList names;
        for (const auto &part : up.parts)
            if (part.isFile())
                names << part.fileName;
        QCOMPARE(names, (QStringList{"homeworkAudio0.mp3", "homeworkImage0.png", "homeworkImage1.png", "NOTES.PDF",
                                     "sheet.xlsx"}));
        const QJsonObject body = SchoolFixture::body(f.sent(kAnswerInsertPath).first());
        QCOMPARE(body.value(QStringLiteral("content")).toString(), QStringLiteral("朗读和笔记"));
        const QJsonArray files = body.value(QStringLiteral("attachFileList")).toArray();
        QCOMPARE(files.size(), 5);
        // attachFileList follows the upload order, recordings, pictures, then attachments, with
        // the i-th entry holding the i-th returned address; only attachments carry a name, and
        // each kind comes from the file's extension.
        const QList<QPair<QString, QString>> expected{{"audio", ""}, {"img", ""}, {"img", ""},
                                                      {"pdf", "NOTES.PDF"}, {"excel", "sheet.xlsx"}};
        for (int i = 0; i < files.size(); ++i) {
            const QJsonObject e = files.at(i).toObject();
            QCOMPARE(e.value(QStringLiteral("path")).toString(), up.urls.at(i).toString());
            QCOMPARE(e.value(QStringLiteral("type")).toString(), expected.at(i).first);
            QCOMPARE(e.value(QStringLiteral("name")).toString(), expected.at(i).second);
        }
        QCOMPARE(f.savedAnswer(kWorkNotStarted, qid(kWorkNotStarted, 5)).value(QStringLiteral("attachFileList")).toArray().size(), 5);
    }

    void savingAgainUploadsOnlyNewFiles()
    {
        // The seeded answer of the homework not completed is the fill-in and the choice; the
        // checked one holds a comprehensive answer with a picture and a recording on the server.
        const qint64 w = kWorkAwaitingCheck;
        KTHomeworkSaveFlow flow;
        KTComposedAnswer a = compose(w, 5);
        QVERIFY(a.savedAnswer);
        const auto savedFiles = a.savedAnswer->attachFileList();
        QCOMPARE(savedFiles.size(), 2);
        const QString image = savedFiles.at(0)->path();
        const QString recording = savedFiles.at(1)->path();
        const QString extra = HomeworkFixture::writeFile(m_files.path(), QStringLiteral("essay.docx"), "docx");
        a.text = QStringLiteral("我又读了一遍，补充了笔记。");
        a.images = {QUrl(image)};
        a.audios = {QUrl(recording)};
        a.attachments = {{QUrl::fromLocalFile(extra).toString(), QStringLiteral("essay.docx")}};
        QVERIFY(saveAndWait(flow, a, 5));

        QCOMPARE(f.school->upload().uploads().size(), 1);
        const auto &parts = f.school->upload().uploads().first().parts;
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts.first().fileName, QStringLiteral("essay.docx"));
        // The question already has a stored answer, so it is updated with that answer's id, and
        // nothing is inserted.
        QVERIFY(f.sent(kAnswerInsertPath).isEmpty());
        const auto updates = f.sent(kAnswerUpdatePath);
        QCOMPARE(updates.size(), 1);
        const QJsonObject body = SchoolFixture::body(updates.first());
        QCOMPARE(body.value(QStringLiteral("id")).toInteger(), a.savedAnswer->id());
        QVERIFY(body.value(QStringLiteral("id")).isDouble());
        const QJsonArray files = body.value(QStringLiteral("attachFileList")).toArray();
        QCOMPARE(files.size(), 3);
        // Kept files keep their addresses, kinds and names.
        QCOMPARE(files.at(0).toObject().value(QStringLiteral("path")).toString(), recording);
        QCOMPARE(files.at(0).toObject().value(QStringLiteral("name")).toString(), savedFiles.at(1)->name());
        QCOMPARE(files.at(1).toObject().value(QStringLiteral("path")).toString(), image);
        QCOMPARE(files.at(1).toObject().value(QStringLiteral("type")).toString(), QStringLiteral("img"));
        QCOMPARE(files.at(2).toObject().value(QStringLiteral("type")).toString(), QStringLiteral("word"));
        QCOMPARE(files.at(2).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("essay.docx"));
        // The homework was finished already: no status again.
        QVERIFY(f.sent(kWorkStatusPath).isEmpty());
        QCOMPARE(f.savedAnswer(w, qid(w, 5)).value(QStringLiteral("content")).toString(), a.text);
    }

    void lastAnswerFinishesTheWorkOnce()
    {
        // Questions 1 and 4 are saved; answer the other three.
        const qint64 w = kWorkNotCompleted;
        KTHomeworkSaveFlow flow;
        QSignalSpy status(&flow, &KTHomeworkSaveFlow::workStatusChanged);
        KTComposedAnswer a = compose(w, 2);
        a.optionIds = {oid(w, 2, 1)};
        QVERIFY(saveAndWait(flow, a, 2));
        a = compose(w, 3);
        a.optionIds = {oid(w, 3, 1)};
        QVERIFY(saveAndWait(flow, a, 3));
        QVERIFY(f.sent(kWorkStatusPath).isEmpty());
        a = compose(w, 5);
        a.text = QStringLiteral("这是一段足够长的回答。");
        QVERIFY(saveAndWait(flow, a, 5));
        QCOMPARE(f.sent(kWorkStatusPath).size(), 1);
        QCOMPARE(SchoolFixture::body(f.sent(kWorkStatusPath).first()).value(QStringLiteral("status")).toInt(), 1);
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.first().first().toLongLong(), 1);

        // Saving the comprehensive answer again changes nothing about the status.
        a = compose(w, 5);
        a.text = QStringLiteral("这是修改以后的一段回答。");
        QVERIFY(saveAndWait(flow, a, 5));
        QCOMPARE(f.sent(kAnswerUpdatePath).size(), 1);
        QCOMPARE(f.sent(kWorkStatusPath).size(), 1);
        QCOMPARE(status.size(), 1);
    }

    // The finished status refused after the last answer is not lost: the homework, answered in
    // full, still lacks it and gets it with the next send, once.
    void refusedFinishedStatusIsSentAgain()
    {
        const qint64 w = kWorkNotCompleted;
        KTHomeworkSaveFlow flow;
        QSignalSpy ends(&flow, &KTHomeworkSaveFlow::ended);
        QSignalSpy status(&flow, &KTHomeworkSaveFlow::workStatusChanged);
        // With questions still open there is no missing status, and nothing is sent.
        QVERIFY(!flow.sendMissingStatus(f.homework(w))); // questions are still open
        for (int serial : {2, 3}) {
            KTComposedAnswer a = compose(w, serial);
            a.optionIds = {oid(w, serial, 1)};
            QVERIFY(saveAndWait(flow, a, serial));
        }
        // The homework fetched after the last answer names a work record of another teacher,
        // so the service refuses the status and stores nothing.
        f.rest().setResponseHook([](const fake::HttpRequest &req, fake::HttpResponse &resp) {
            if (req.path != kHomeworkDetailPath)
                return;
            QJsonObject reply = QJsonDocument::fromJson(resp.body).object();
            QJsonObject data = reply.value(QStringLiteral("data")).toObject();
            QJsonObject work = data.value(QStringLiteral("userWork")).toObject();
            work.insert(QStringLiteral("teacherId"), 0);
            data.insert(QStringLiteral("userWork"), work);
            reply.insert(QStringLiteral("data"), data);
            resp.body = QJsonDocument(reply).toJson(QJsonDocument::Compact);
        });
        KTComposedAnswer a = compose(w, 5);
        a.text = QStringLiteral("这是一段足够长的回答。");
        QVERIFY(saveAndWait(flow, a, 5));
        QCOMPARE(failedSteps(ends).size(), 1);
        QCOMPARE(failedSteps(ends).first(), KTHomeworkSaveFlow::Step::Status);
        QCOMPARE(status.size(), 0);
        QCOMPARE(f.seeded(w).record.value(QStringLiteral("finishStatus")).toInt(), 0);
        QCOMPARE(f.savedAnswers(w).size(), 5);

        f.rest().setResponseHook({});
        const std::shared_ptr<KTHomeworkModel> fetched = f.homework(w);
        QSignalSpy finished(&flow, &KTHomeworkSaveFlow::ended);
        // A fetched homework that is fully answered but not finished makes sendMissingStatus start
        // a send and return true; a second call while it runs returns false.
        QVERIFY(flow.sendMissingStatus(fetched));
        QVERIFY(!flow.sendMissingStatus(fetched)); // one at a time
        QVERIFY(finished.wait(10000));
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.first().first().toLongLong(), 1);
        // The flow also sets finishStatus to 1 on the model it was handed.
        QCOMPARE(fetched->finishStatus(), 1);
        QCOMPARE(f.sent(kWorkStatusPath).size(), 2);
        QCOMPARE(SchoolFixture::body(f.sent(kWorkStatusPath).last()).value(QStringLiteral("status")).toInt(), 1);
        QCOMPARE(f.seeded(w).record.value(QStringLiteral("finishStatus")).toInt(), 1);
        // After the status is stored, neither a fresh fetch nor the updated model reports a
        // missing status.
        QVERIFY(!flow.sendMissingStatus(f.homework(w)));
        QVERIFY(!flow.sendMissingStatus(fetched));
    }

    void aSecondSaveWhileOneRunsIsRefused()
    {
        KTHomeworkSaveFlow flow;
        QSignalSpy finished(&flow, &KTHomeworkSaveFlow::ended);
        KTComposedAnswer a = compose(kWorkNotStarted, 1);
        a.optionIds = {oid(kWorkNotStarted, 1, 1)};
        QVERIFY(flow.save(a, 1));
        // isBusy stays true from a started save() until ended; a second save() meanwhile is
        // refused, and only one insert reaches the server.
        QVERIFY(flow.isBusy());
        QVERIFY(!flow.save(a, 1));
        QVERIFY(finished.wait(10000));
        QCOMPARE(f.sent(kAnswerInsertPath).size(), 1);
        QVERIFY(!flow.isBusy());
    }

    void failuresLoseNothing_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("step");
        // Each row makes one step fail: the upload server answers 500, the insert names a wrong
        // work record, or fetching the homework again is refused.
        QTest::newRow("upload") << kUploadPath << int(KTHomeworkSaveFlow::Step::Upload);
        QTest::newRow("insert") << kAnswerInsertPath << int(KTHomeworkSaveFlow::Step::Save);
        QTest::newRow("homework fetched again") << kHomeworkDetailPath << int(KTHomeworkSaveFlow::Step::Refresh);
    }
    void failuresLoseNothing()
    {
        QFETCH(QString, failing);
        QFETCH(int, step);
        KTComposedAnswer a = compose(kWorkNotStarted, 5);
        // The service refuses the insert before storing anything: the work record it names is
        // not the homework's.
        QJsonObject &record = f.seeded(kWorkNotStarted).record;
        const QJsonObject work = record.value(QStringLiteral("userWork")).toObject();
        // Only the insert and refresh rows need another branch; the else branch refuses the
        // homework detail path alone.
        if (failing == kUploadPath) {
            f.school->upload().setFailStatus(500);
        } else if (failing == kAnswerInsertPath) {
            QJsonObject other = work;
            other.insert(QStringLiteral("id"), 1);
            record.insert(QStringLiteral("userWork"), other);
        } else
            f.rest().setResponseHook([failing](const fake::HttpRequest &req, fake::HttpResponse &resp) {
                if (req.path == failing)
                    SchoolFixture::refuse(resp, QStringLiteral("服务繁忙"));
            });
        const QString photo = HomeworkFixture::writeFile(m_files.path(), QStringLiteral("page.png"), "png");
        KTHomeworkSaveFlow flow;
        QSignalSpy ends(&flow, &KTHomeworkSaveFlow::ended);
        QSignalSpy refreshed(&flow, &KTHomeworkSaveFlow::homeworkRefreshed);
        a.text = QStringLiteral("一段回答");
        a.images = {QUrl::fromLocalFile(photo)};
        QVERIFY(saveAndWait(flow, a, 5));
        QCOMPARE(failedSteps(ends).size(), 1);
        QCOMPARE(failedSteps(ends).first(), KTHomeworkSaveFlow::Step(step));
        QCOMPARE(refreshed.size(), 0);
        // Only a failed refresh leaves the answer stored; the flow then lists its serial in
        // unrefreshedSerials.
        const bool stored = step == int(KTHomeworkSaveFlow::Step::Refresh);
        QCOMPARE(!f.savedAnswer(kWorkNotStarted, qid(kWorkNotStarted, 5)).isEmpty(), stored);
        QCOMPARE(flow.unrefreshedSerials(), stored ? QList<qint64>{5} : QList<qint64>{});

        // Once the service answers again, the same press finishes the save: a stored answer is
        // fetched again, never sent twice.
        f.school->upload().setFailStatus(0);
        f.rest().setResponseHook({});
        // The original work record is restored so the retried insert can succeed.
        if (failing == kAnswerInsertPath)
            record.insert(QStringLiteral("userWork"), work);
        const int insertsBefore = int(f.sent(kAnswerInsertPath).size());
        QVERIFY(saveAndWait(flow, a, 5));
        QCOMPARE(refreshed.size(), 1);
        // On retry a stored answer is only fetched again, with no second insert; an answer that
        // was not stored is inserted once. Either way exactly one answer ends up stored.
        QCOMPARE(f.sent(kAnswerInsertPath).size(), stored ? insertsBefore : insertsBefore + 1);
        QCOMPARE(f.savedAnswers(kWorkNotStarted).size(), 1);
        QCOMPARE(flow.unrefreshedSerials(), QList<qint64>{});
    }

    // An answer stored while its homework could not be fetched again, then changed by the
    // student: a comprehensive answer is saved over the stored one (its new files uploaded); a
    // choice or fill-in answer cannot be, and the flow says the stored one is kept. Nothing is
    // inserted twice.
    void changedAfterAFailedRefresh_data()
    {
        QTest::addColumn<int>("serial");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("comprehensive, text changed") << 5 << "text" << true;
        QTest::newRow("comprehensive, a picture added") << 5 << "picture" << true;
        QTest::newRow("multiple choice, another option") << 2 << "choice" << false;
        QTest::newRow("fill-in, another text") << 4 << "text" << false;
    }
    void changedAfterAFailedRefresh()
    {
        QFETCH(int, serial);
        QFETCH(QString, change);
        QFETCH(bool, replaced);
        const qint64 w = kWorkNotStarted;
        KTHomeworkSaveFlow flow;
        QSignalSpy ends(&flow, &KTHomeworkSaveFlow::ended);
        QSignalSpy refreshed(&flow, &KTHomeworkSaveFlow::homeworkRefreshed);
        KTComposedAnswer a = compose(w, serial);
        a.optionIds = {oid(w, serial, 1)};
        a.text = serial == 4 ? QStringLiteral("12") : QStringLiteral("第一次写下的回答，足够长。");
        // Refusing the homework detail lets the first save store the answer while its refresh
        // fails.
        f.rest().setResponseHook([](const fake::HttpRequest &req, fake::HttpResponse &resp) {
            if (req.path == kHomeworkDetailPath)
                SchoolFixture::refuse(resp, QStringLiteral("服务繁忙"));
        });
        QVERIFY(saveAndWait(flow, a, serial));
        QCOMPARE(flow.unrefreshedSerials(), QList<qint64>{serial});
        const QJsonObject stored = f.savedAnswer(w, qid(w, serial));
        QVERIFY(!stored.isEmpty());

        if (change == QLatin1String("choice"))
            a.optionIds = {oid(w, serial, 3), oid(w, serial, 1)};
        else if (change == QLatin1String("picture"))
            a.images = {QUrl::fromLocalFile(HomeworkFixture::writeFile(m_files.path(), QStringLiteral("late.png"), "png"))};
        else
            a.text = serial == 4 ? QStringLiteral("13") : QStringLiteral("改过以后的回答，也足够长。");

        // The homework still cannot be fetched: the change is not saved, and is said to be not saved.
        QVERIFY(saveAndWait(flow, a, serial));
        QCOMPARE(failedSteps(ends).size(), 2);
        QCOMPARE(failedSteps(ends).last(), KTHomeworkSaveFlow::Step::Save);
        QCOMPARE(f.savedAnswer(w, qid(w, serial)), stored);
        QCOMPARE(flow.unrefreshedSerials(), QList<qint64>{serial});

        f.rest().setResponseHook({});
        // Once the homework can be fetched, a comprehensive answer is updated under the stored id,
        // while a choice or fill-in ends with kept set and no update; no row inserts a second
        // time.
        QVERIFY(saveAndWait(flow, a, serial));
        QCOMPARE(failedSteps(ends).size(), 2);
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(flow.unrefreshedSerials(), QList<qint64>{});
        QCOMPARE(f.sent(kAnswerInsertPath).size(), 1);
        QCOMPARE(f.savedAnswers(w).size(), 1);
        const QJsonObject now = f.savedAnswer(w, qid(w, serial));
        if (!replaced) {
            QCOMPARE(keptSerials(ends).size(), 1);
            QCOMPARE(keptSerials(ends).first(), serial);
            QCOMPARE(now, stored);
            QVERIFY(f.sent(kAnswerUpdatePath).isEmpty());
            return;
        }
        QCOMPARE(keptSerials(ends).size(), 0);
        const auto updates = f.sent(kAnswerUpdatePath);
        QCOMPARE(updates.size(), 1);
        const QJsonObject body = SchoolFixture::body(updates.first());
        QCOMPARE(body.value(QStringLiteral("id")).toInteger(), stored.value(QStringLiteral("id")).toInteger());
        QCOMPARE(body.value(QStringLiteral("content")).toString(), a.text);
        QCOMPARE(now.value(QStringLiteral("content")).toString(), a.text);
        // The picture row stores and uploads one file and the text row none, so both counts equal
        // the number of pictures in the draft.
        QCOMPARE(now.value(QStringLiteral("attachFileList")).toArray().size(), a.images.size());
        QCOMPARE(f.school->upload().uploads().size(), a.images.size());
        // The homework handed on holds the changed answer.
        const auto fetched = refreshed.first().at(1).value<std::shared_ptr<KTHomeworkModel>>();
        bool found = false;
        for (const auto &answer : fetched->userWork()->userAnswerList())
            found = found || (answer->questionId() == qid(w, serial) && answer->content() == a.text);
        QVERIFY(found);
    }

    void uploadReplyThatCannotBePairedSavesNothing()
    {
        f.school->upload().setFailStatus(0);
        const QString photo = HomeworkFixture::writeFile(m_files.path(), QStringLiteral("one.png"), "png");
        const QString doc = HomeworkFixture::writeFile(m_files.path(), QStringLiteral("two.pdf"), "pdf");
        fake::UploadServer &upload = f.school->upload();
        upload.setResponseHook([](const fake::HttpRequest &, fake::HttpResponse &resp) {
            // The reply lists one address for two files, so addresses cannot be paired with files;
            // the save fails and no answer is inserted.
            resp.body = R"({"result":[{"CloudUrl":"http://127.0.0.1:1/files/9/one.png"}]})";
        });
        KTHomeworkSaveFlow flow;
        QSignalSpy ends(&flow, &KTHomeworkSaveFlow::ended);
        KTComposedAnswer a = compose(kWorkNotStarted, 5);
        a.images = {QUrl::fromLocalFile(photo)};
        a.attachments = {{QUrl::fromLocalFile(doc).toString(), QStringLiteral("two.pdf")}};
        QVERIFY(saveAndWait(flow, a, 5));
        upload.setResponseHook({});
        // Exactly one failure is reported; the failing step is not checked.
        QCOMPARE(failedSteps(ends).size(), 1);
        QVERIFY(f.sent(kAnswerInsertPath).isEmpty());
    }
};

HV_TEST_MAIN(TestHomeworkSave)
#include "tst_homeworksave.moc"
