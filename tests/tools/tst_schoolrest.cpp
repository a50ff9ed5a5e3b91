/*
 * Drives the fake school's REST service through SchoolClient the way the client app would. init
 * builds a fresh started FakeSchool and a client on its REST base URL for every test, and cleanup
 * deletes both, so tokens, seed changes and refusals never carry from one test to the next. A test
 * signs in through the sessions endpoint or through school->signIn(), puts the token in
 * client->token, then checks the HTTP status and the envelope's code, msg and data fields.
 * Business failures come back as HTTP 200 with code 0, while missing or foreign tokens get HTTP
 * 401. Lesson tests reseed the school at a fixed local time so the seeded lessons land at known
 * offsets, and the helpers build the lesson query and read record ids.
 */
#include "FakeSchool.h"
#include "HvTest.h"
#include "SchoolClient.h"

#include <QJsonArray>

using namespace fake;

// The demo school's REST service as the client meets it: envelope, tokens, 401, the
// account, lesson and learning families.
class TestSchoolRest : public QObject {
    Q_OBJECT

private:
    // Owned by the test; replaced in init and deleted in cleanup for each test function.
    FakeSchool *school = nullptr;
    SchoolClient *client = nullptr;
    // The seeded student id as a decimal string, used in paths and as user_id, and replaced with
    // another id when a test needs someone else's.
    const QString studentPath = QString::number(seed::kStudentId);

    // Password sign-in body. Only account and password vary between calls; the tenant fields stay
    // fixed.
    QJsonObject signInBody(const QString &account, const QString &password) const
    {
        return {{"account", account}, {"password", password}, {"organization_code", "MV42"}, {"institution_id", "2001"}};
    }
    // The lesson query of the day `date` in local time, as the client builds it.
    QString lessonQuery(const QDateTime &from, const QDateTime &to, const QString &extra = QStringLiteral("&size=1000"))
    {
        // Converts to UTC and appends a literal Z, so a local time moves by the local offset. For
        // example, local 00:00 at UTC+8 becomes 16:00:00Z of the day before.
        auto utc = [](const QDateTime &t) { return t.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")); };
        // extra is appended as given, so it must start with '&'. The default size=1000 keeps the
        // page from cutting off a day's lessons, which lets total be compared with the record
        // count.
        return QStringLiteral("/lesson/api/v1/lessons/app/student/%1?begin_time=%2&end_time=%3&organization_id=1001"
                              "&institution_id=2001%4")
            .arg(studentPath, utc(from), utc(to), extra);
    }
    // Returns data.records[].id in the order the service sent them. A response without records
    // gives an empty list, because the missing JSON values convert to empty.
    QList<qint64> ids(const Exchange &e)
    {
        QList<qint64> out;
        for (const QJsonValue &v : e.json.value("data").toObject().value("records").toArray())
            out.append(v.toObject().value("id").toInteger());
        return out;
    }

private slots:
    // The client is built only after start() succeeds, from the base URL of the running REST
    // server.
    void init()
    {
        school = new FakeSchool;
        QVERIFY(school->start());
        client = new SchoolClient(school->rest().baseUrl());
    }
    // The client goes first, before the school whose server it talks to.
    void cleanup()
    {
        delete client;
        delete school;
    }

    // Walks through a full sign-in: a wrong password, sign-in by account name and by mobile, the
    // session set-up that swaps the token, a refused role, and set-up without a token.
    void signInHandsOutTokenAndSetUpNeedsIt()
    {
        // A wrong password is a business failure: HTTP 200, code 0, a message, and no
        // authorization header.
        Exchange wrong = client->post("/account/api/v1/sessions", signInBody("harbor.student", "nope"));
        QCOMPARE(wrong.status, 200);
        QCOMPARE(wrong.json.value("code").toInt(), 0);
        QVERIFY(!wrong.json.value("msg").toString().isEmpty());
        QVERIFY(wrong.header("authorization").isEmpty());

        // Password sign-in works with the account name and with the mobile number.
        for (const QString &account : {QStringLiteral("harbor.student"), QStringLiteral("13800138000")}) {
            // Each pass signs in again and overwrites client->token, so the set-up below uses the
            // token from the mobile-number sign-in.
            Exchange ok = client->post("/account/api/v1/sessions", signInBody(account, "Harbor2024"));
            QCOMPARE(ok.json.value("code").toInt(), 1);
            QVERIFY(!ok.header("authorization").isEmpty());
            const QJsonObject user = ok.json.value("data").toObject();
            QCOMPARE(user.value("id").toInteger(), seed::kStudentId);
            QCOMPARE(user.value("nickname").toString(), school->student().nickname);
            QCOMPARE(user.value("mobile").toString(), QStringLiteral("13800138000"));
            client->token = ok.header("authorization");
        }

        // Set-up picks the organisation and role for the signed-in user. It answers with a new
        // token that differs from the sign-in token.
        const QJsonObject setUp{{"user_id", studentPath}, {"organization_id", "1001"}, {"role_id", "3"}};
        const Exchange done = client->put("/account/api/v1/sessions", setUp);
        QCOMPARE(done.json.value("code").toInt(), 1);
        QVERIFY(!done.header("authorization").isEmpty());
        QVERIFY(done.header("authorization") != client->token);
        client->token = done.header("authorization");
        // Role "4" is refused with code 0 while the set-up token is still in use.
        QCOMPARE(client->put("/account/api/v1/sessions", QJsonObject{{"user_id", studentPath},
                                                                    {"organization_id", "1001"},
                                                                    {"role_id", "4"}})
                     .json.value("code")
                     .toInt(),
                 0);
        // With no token the refusal happens at the HTTP level (401) rather than in the code field,
        // and it still carries a message.
        client->token.clear();
        const Exchange anonymous = client->put("/account/api/v1/sessions", setUp);
        QCOMPARE(anonymous.status, 401);
        QVERIFY(!anonymous.json.value("msg").toString().isEmpty());
    }

    // One row per endpoint that needs a signed-in user: method, path and raw body. GET rows have
    // an empty body.
    void signedInEndpointsRefuseMissingOrUnknownTokens_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        const QString user = QString::number(seed::kStudentId);
        QTest::newRow("restore") << QByteArray("GET") << "/account/api/v1/organization/1001/user/" + user << QByteArray();
        QTest::newRow("user change") << QByteArray("PUT") << "/account/api/v1/user/" + user
                                     << QByteArray(R"({"nickname":"x"})");
        QTest::newRow("lessons") << QByteArray("GET")
                                 << "/lesson/api/v1/lessons/app/student/" + user
                                        + "?begin_time=2024-01-01T00:00:00Z&end_time=2024-01-02T00:00:00Z"
                                 << QByteArray();
        // The JSON body is built by concatenating strings, so the student id goes in as a string
        // value.
        QTest::newRow("previews") << QByteArray("POST") << "/learn/api/v1/back/courseware/getPreviewResourcesByUserIdV2"
                                  << QByteArray(R"({"userId":")" + user.toLatin1() + R"(","lessonIds":[]})");
        QTest::newRow("homework list") << QByteArray("POST") << "/learn/api/v1/back/work/clientList2"
                                       << QByteArray(R"({"userId":")" + user.toLatin1() + R"("})");
        QTest::newRow("homework detail") << QByteArray("GET")
                                         << "/learn/api/v1/back/work/clientDetail?userId=" + user + "&workId=1"
                                         << QByteArray();
    }
    // Each row is tried with no token and with an unknown token; both must give 401 with a string
    // msg. It then tries a valid token with the student id swapped for 42.
    void signedInEndpointsRefuseMissingOrUnknownTokens()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        for (const QByteArray &token : {QByteArray(), QByteArray("not-a-token")}) {
            client->token = token;
            const Exchange e = client->send(method, path, body);
            QCOMPARE(e.status, 401);
            QVERIFY(e.json.value("msg").isString());
        }
        // Someone else's id with a valid token is refused the same way.
        client->token = school->signIn();
        // replace swaps every occurrence of the student id in the path and the body. For example,
        // ".../user/<id>" becomes ".../user/42", so the token's owner and the requested user no
        // longer match.
        const QString other = QString(path).replace(QString::number(seed::kStudentId), QStringLiteral("42"));
        QCOMPARE(client->send(method, other, QByteArray(body).replace(QByteArray::number(seed::kStudentId), "42")).status,
                 401);
    }

    // Restoring the user needs the matching organisation: 1001 returns the account, while
    // organisation 9 gives code 0 under the same token.
    void restoreAndUnknownPaths()
    {
        client->token = school->signIn();
        const Exchange e = client->get("/account/api/v1/organization/1001/user/" + studentPath);
        QCOMPARE(e.json.value("code").toInt(), 1);
        QCOMPARE(e.json.value("data").toObject().value("username").toString(), QStringLiteral("harbor.student"));
        QCOMPARE(client->get("/account/api/v1/organization/9/user/" + studentPath).json.value("code").toInt(), 0);

        // An unknown path gives HTTP 404 and also code 404 in the envelope, unlike business
        // failures, which give code 0 with HTTP 200.
        const Exchange missing = client->get("/account/api/v1/nothing");
        QCOMPARE(missing.status, 404);
        QCOMPARE(missing.json.value("code").toInt(), 404);
        QVERIFY(missing.json.contains("msg"));

        // Bodies are JSON; anything else is refused before it is read.
        const Exchange form = client->send("PUT", "/account/api/v1/user/" + studentPath, "nickname=x",
                                           "application/x-www-form-urlencoded");
        // The form-encoded PUT is refused with 415 even though the token is valid.
        QCOMPARE(form.status, 415);
    }

    // Captcha flow: look up the account by mobile, request a captcha, then sign in with it once.
    // The code is read from the school's captchaSent signal.
    void captchaSignIn()
    {
        // The spy is attached before any request, so it records every captcha the school sends
        // during this test.
        QSignalSpy sent(school, &FakeSchool::captchaSent);
        const Exchange lookup = client->get("/account/api/v1/user?account=13800138000");
        QCOMPARE(lookup.json.value("data").toObject().value("mobile").toString(), QStringLiteral("13800138000"));
        // An unknown account in the lookup is a business failure (code 0).
        QCOMPARE(client->get("/account/api/v1/user?account=nobody").json.value("code").toInt(), 0);

        const QJsonObject request{{"language", "ZH"}, {"type", true}, {"value", "13800138000"}, {"organization", "MQR"}};
        QCOMPARE(client->post("/account/api/v1/captchas", request).json.value("code").toInt(), 1);
        QCOMPARE(sent.size(), 1);
        // The second signal argument carries the captcha; it must have six characters.
        const QString captcha = sent.first().at(1).toString();
        QCOMPARE(captcha.size(), 6);

        // The same sign-in endpoint as the password flow, with captcha in place of password.
        QJsonObject signIn{{"account", "13800138000"}, {"captcha", captcha}, {"organization_code", "MV42"},
                           {"institution_id", "2001"}};
        const Exchange ok = client->post("/account/api/v1/sessions", signIn);
        QCOMPARE(ok.json.value("code").toInt(), 1);
        QVERIFY(!ok.header("authorization").isEmpty());
        // A captcha is good once.
        QCOMPARE(client->post("/account/api/v1/sessions", signIn).json.value("code").toInt(), 0);
        // Captchas only go to known mobiles of our organisation.
        QJsonObject unknown = request;
        // An unknown mobile gives code 0, and the spy count staying at 1 shows that no captcha
        // went out.
        unknown["value"] = "13900000000";
        QCOMPARE(client->post("/account/api/v1/captchas", unknown).json.value("code").toInt(), 0);
        QCOMPARE(sent.size(), 1);
    }

    // Each row gives the PUT body, the expected code and msg, and the password and nickname the
    // school's student must have afterwards.
    void userChanges_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("password"); // afterwards
        QTest::addColumn<QString>("nickname"); // afterwards
        QTest::newRow("nickname") << QJsonObject{{"nickname", "小海 2"}} << 1 << "success" << "Harbor2024" << "小海 2";
        QTest::newRow("empty nickname") << QJsonObject{{"nickname", ""}} << 0 << "昵称不能为空" << "Harbor2024"
                                        << "林小海";
        QTest::newRow("password") << QJsonObject{{"old_password", "Harbor2024"}, {"new_password", "NewPass1"}} << 1
                                  << "success" << "NewPass1" << "林小海";
        QTest::newRow("wrong old password") << QJsonObject{{"old_password", "harbor2024"}, {"new_password", "NewPass1"}}
                                            << 0 << "旧密码错误" << "Harbor2024" << "林小海";
        QTest::newRow("weak new password") << QJsonObject{{"old_password", "Harbor2024"}, {"new_password", "lower1"}}
                                           << 0 << "新密码不符合规则" << "Harbor2024" << "林小海";
        // A body with neither a nickname nor a password pair is refused as a bad request.
        QTest::newRow("nothing") << QJsonObject{{"age", 3}} << 0 << "请求参数错误" << "Harbor2024" << "林小海";
    }
    // Each row runs against a newly seeded school, so a successful change in one row is never seen
    // by the next.
    void userChanges()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, code);
        QFETCH(QString, msg);
        QFETCH(QString, password);
        QFETCH(QString, nickname);
        client->token = school->signIn();
        const Exchange e = client->put("/account/api/v1/user/" + studentPath, body);
        QCOMPARE(e.json.value("code").toInt(), code);
        QCOMPARE(e.json.value("msg").toString(), msg);
        // Reads the school's own student record rather than going through REST, so the check holds
        // even if the restore endpoint cached data.
        QCOMPARE(school->student().password, password);
        QCOMPARE(school->student().nickname, nickname);
        // The token stays good after a password change.
        QCOMPARE(client->get("/account/api/v1/organization/1001/user/" + studentPath).status, 200);
    }

    // Days count from the reseed day. Expected ids are listed in the order the service must return
    // them.
    void lessonWindow_data()
    {
        QTest::addColumn<int>("fromDay");  // days from the seeding day, local midnight
        QTest::addColumn<int>("toDay");    // last day included (to 23:59:59)
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("today") << 0 << 0
                               << QList<qint64>{seed::kLessonFinished, seed::kLessonRunningStream,
                                                seed::kLessonRunningInteractive, seed::kLessonRunningOwnHls,
                                                seed::kLessonStartingSoon, seed::kLessonLaterToday};
        QTest::newRow("yesterday") << -1 << -1
                                   << QList<qint64>{seed::kLessonYesterdayMorning, seed::kLessonYesterdayAfternoon};
        QTest::newRow("two days ahead") << 1 << 2
                                        << QList<qint64>{seed::kLessonTomorrowMorning, seed::kLessonTomorrowAfternoon,
                                                         seed::kLessonInTwoDays};
        // Three days ahead has no seeded lessons, which gives an empty list with code 1 rather
        // than a failure.
        QTest::newRow("empty day") << 3 << 3 << QList<qint64>{};
    }
    // Reseeds at noon, then queries from local midnight of fromDay to 23:59:59 of toDay. For
    // example, "two days ahead" covers day+1 00:00:00 through day+2 23:59:59.
    void lessonWindow()
    {
        QFETCH(int, fromDay);
        QFETCH(int, toDay);
        QFETCH(QList<qint64>, expected);
        const QDate day(2024, 5, 1);
        school->reseed(QDateTime(day, QTime(12, 0)));
        client->token = school->signIn();
        const Exchange e = client->get(lessonQuery(day.addDays(fromDay).startOfDay(),
                                                   QDateTime(day.addDays(toDay), QTime(23, 59, 59))));
        QCOMPARE(e.json.value("code").toInt(), 1);
        QCOMPARE(ids(e), expected);
        // total equals the record count here because size=1000 never cuts the page.
        QCOMPARE(e.json.value("data").toObject().value("total").toInt(), expected.size());
    }

    // Checks window boundaries, paging, and a window the service cannot parse.
    void lessonWindowEdges()
    {
        const QDateTime noon(QDate(2024, 5, 1), QTime(12, 0));
        school->reseed(noon);
        client->token = school->signIn();
        // Seeded lessons are looked up by id from the school, so their begin times can drive exact
        // windows.
        const Lesson *tomorrow = school->lesson(seed::kLessonTomorrowMorning);
        // Both ends are inclusive.
        QCOMPARE(ids(client->get(lessonQuery(tomorrow->begin, tomorrow->begin))), QList<qint64>{tomorrow->id});
        // A window starting one second after the lesson begins does not return that lesson, so
        // lessons are matched by their begin time lying inside the window.
        QCOMPARE(ids(client->get(lessonQuery(tomorrow->begin.addSecs(1), tomorrow->begin.addSecs(3600)))),
                 QList<qint64>{});
        // "size" cuts the page, "total" still counts the day.
        const Exchange page = client->get(lessonQuery(noon.date().startOfDay(), noon.date().endOfDay(), "&size=2"));
        QCOMPARE(ids(page).size(), 2);
        QCOMPARE(page.json.value("data").toObject().value("total").toInt(), 6);
        // A window the service cannot read is a business failure, not an empty day.
        QCOMPARE(client->get("/lesson/api/v1/lessons/app/student/" + studentPath + "?begin_time=yesterday&end_time=x")
                     .json.value("code")
                     .toInt(),
                 0);
    }

    // Three reseed times, including one just after midnight and one late in the evening. All six
    // of today's lessons must stay on the reseed date whatever the hour.
    void todaysLessonsCoverEveryState_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::newRow("noon") << QTime(12, 0);
        QTest::newRow("just after midnight") << QTime(0, 3);
        QTest::newRow("late evening") << QTime(23, 40);
    }
    // Checks the seeded lesson states relative to the reseed time: running, starting soon, later
    // today and finished.
    void todaysLessonsCoverEveryState()
    {
        QFETCH(QTime, now);
        const QDateTime t(QDate(2024, 5, 1), now);
        school->reseed(t);
        for (qint64 id : {seed::kLessonRunningInteractive, seed::kLessonRunningStream, seed::kLessonRunningOwnHls,
                          seed::kLessonStartingSoon, seed::kLessonLaterToday, seed::kLessonFinished})
            QCOMPARE(school->lesson(id)->begin.date(), t.date());
        // Each running lesson is "in_class", and the reseed time falls in [begin, end).
        for (qint64 id : {seed::kLessonRunningInteractive, seed::kLessonRunningStream, seed::kLessonRunningOwnHls}) {
            const Lesson *l = school->lesson(id);
            QCOMPARE(l->status, QStringLiteral("in_class"));
            QVERIFY(l->begin <= t && t < l->end);
        }
        // Of the running lessons, one is interactive, one streams without its own HLS address, and
        // one carries its own address.
        QVERIFY(school->lesson(seed::kLessonRunningInteractive)->interactive);
        QVERIFY(!school->lesson(seed::kLessonRunningStream)->interactive);
        QVERIFY(school->lesson(seed::kLessonRunningStream)->hls.isEmpty());
        QVERIFY(!school->lesson(seed::kLessonRunningOwnHls)->hls.isEmpty());
        // Starts in (0, 900] seconds from now.
        const qint64 soon = t.secsTo(school->lesson(seed::kLessonStartingSoon)->begin);
        QVERIFY(soon > 0 && soon <= 900);
        // Beyond the 900 s in which a lesson may be entered before it begins.
        QVERIFY(t.secsTo(school->lesson(seed::kLessonLaterToday)->begin) > 900);
        // The finished lesson has ended by the reseed time and carries two recordings.
        const Lesson *finished = school->lesson(seed::kLessonFinished);
        QCOMPARE(finished->status, QStringLiteral("over_class"));
        QVERIFY(finished->end <= t);
        QCOMPARE(finished->videoList.size(), 2);
    }

    // The demo school's control turns answers away without storing them, until accepted again.
    void refusedAnswersAreNotStored()
    {
        // Refuses the answer-insert path through the control endpoint, checks that an answer is
        // turned away and not stored, then accepts the path again and checks that the answer is
        // stored.
        client->token = school->signIn();
        const QString insert = QStringLiteral("/learn/api/v1/back/userAnswer/insert");
        const qint64 w = seed::kWorkNotStarted;
        // Fetches the work detail fresh on each call, so stored() reflects the server's state at
        // that moment.
        const auto work = [&] {
            const Exchange detail = client->get(
                QStringLiteral("/learn/api/v1/back/work/clientDetail?userId=%1&workId=%2").arg(studentPath).arg(w));
            return detail.json.value("data").toObject().value("userWork").toObject();
        };
        const auto stored = [&] { return work().value("userAnswerList").toArray().size(); };
        // Ids are derived from the work id: questionId is w*10+1 and optionIds is w*100+11. For
        // example, w=5 would give question 51 and option "511".
        const QJsonObject answer{{"userId", seed::kStudentId},
                                 {"workId", w},
                                 {"questionId", w * 10 + 1},
                                 {"questionType", 0},
                                 {"userWorkId", work().value("id").toInteger()},
                                 {"username", "harbor.student"},
                                 {"optionIds", QString::number(w * 100 + 11)}};
        // The count taken before refusing is the baseline for both later comparisons.
        const qsizetype before = stored();
        // The refusal carries a custom message, which the refused insert must echo in msg.
        QCOMPARE(client->post("/_fakeschool/refuse", {{"path", insert}, {"message", "服务繁忙"}}).json.value("code").toInt(), 1);
        const Exchange refused = client->post(insert, answer);
        QCOMPARE(refused.json.value("code").toInt(), 0);
        QCOMPARE(refused.json.value("msg").toString(), QStringLiteral("服务繁忙"));
        QCOMPARE(stored(), before);
        // Refusing the control endpoints themselves is rejected with code 0.
        QCOMPARE(client->post("/_fakeschool/refuse", {{"path", "/_fakeschool/.*"}}).json.value("code").toInt(), 0);
        // Accepting the path lifts the refusal, so the same answer body is then stored.
        QCOMPARE(client->post("/_fakeschool/accept", {{"path", insert}}).json.value("code").toInt(), 1);
        const Exchange accepted = client->post(insert, answer);
        // On failure the raw response body is printed to show why the insert was rejected.
        QVERIFY2(accepted.json.value("code").toInt() == 1, accepted.body.constData());
        QCOMPARE(stored(), before + 1);
    }

    // Checks the preview and homework families for three of today's lessons after a noon reseed.
    void previewsAndHomework()
    {
        school->reseed(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
        client->token = school->signIn();
        // Lesson ids are sent as strings, while the preview records return lessonId as a number.
        const QJsonArray lessons{QString::number(seed::kLessonRunningInteractive), QString::number(seed::kLessonFinished),
                                 QString::number(seed::kLessonLaterToday)};

        const Exchange previews = client->post("/learn/api/v1/back/courseware/getPreviewResourcesByUserIdV2",
                                               {{"userId", studentPath}, {"lessonIds", lessons}});
        const QJsonArray records = previews.json.value("data").toObject().value("records").toArray();
        QCOMPARE(records.size(), 2); // the lesson later today has no materials
        for (const QJsonValue &v : records) {
            const QJsonObject r = v.toObject();
            QVERIFY(r.value("lessonId").isDouble());
            for (const char *key : {"coursewareId", "coursewareResourceId", "endTime", "expired", "lessonName",
                                    "previewList", "previewed", "startTime", "teacherAvatar", "teacherId",
                                    "teacherName"})
                QVERIFY2(r.contains(key), key);
            // Checks the item fields on the first preview entry of each record.
            const QJsonObject item = r.value("previewList").toArray().first().toObject();
            for (const char *key : {"createTime", "lessonResourceId", "fileType", "lessonId", "previewed",
                                    "resourceDescription", "resourceFileName", "resourceName", "resourcePath"})
                QVERIFY2(item.contains(key), key);
        }

        // The homework list for the same lessons returns two works. The list omits the question
        // list and links each work to one of the requested lessons by a string meetingId.
        const Exchange list = client->post("/learn/api/v1/back/work/clientList2",
                                           {{"userId", studentPath}, {"organizationId", "1001"},
                                            {"meetingIds", lessons}, {"institution_id", "2001"}});
        const QJsonArray works = list.json.value("data").toObject().value("records").toArray();
        QCOMPARE(works.size(), 2);
        for (const QJsonValue &v : works) {
            const QJsonObject w = v.toObject();
            QVERIFY(!w.contains("qmsQuestionList"));
            QVERIFY(w.value("workLessonRelation").toObject().value("meetingId").isString());
            QVERIFY(lessons.contains(w.value("workLessonRelation").toObject().value("meetingId")));
        }
        // The same request with organisation 9 gives code 0.
        QCOMPARE(client->post("/learn/api/v1/back/work/clientList2",
                              {{"userId", studentPath}, {"organizationId", "9"}, {"meetingIds", lessons},
                               {"institution_id", "2001"}})
                     .json.value("code")
                     .toInt(),
                 0);

        // The checked work's detail carries the finish status, one question per type 0, 1, 2, 3
        // and 8 in order, the student's five answers, and a non-empty check list.
        const Exchange detail = client->get(QStringLiteral("/learn/api/v1/back/work/clientDetail?userId=%1&workId=%2")
                                                .arg(studentPath)
                                                .arg(seed::kWorkChecked));
        const QJsonObject work = detail.json.value("data").toObject();
        QCOMPARE(work.value("id").toInteger(), seed::kWorkChecked);
        QCOMPARE(work.value("finishStatus").toInt(), 2);
        const QJsonArray questions = work.value("qmsQuestionList").toArray();
        QCOMPARE(work.value("questionCount").toInt(), questions.size());
        QList<int> kinds;
        for (const QJsonValue &q : questions)
            kinds.append(q.toObject().value("type").toInt());
        QCOMPARE(kinds, (QList<int>{0, 1, 2, 3, 8}));
        const QJsonObject userWork = work.value("userWork").toObject();
        QCOMPARE(userWork.value("workId").toInteger(), seed::kWorkChecked);
        QCOMPARE(userWork.value("userAnswerList").toArray().size(), 5);
        QVERIFY(!userWork.value("userCheckList").toArray().isEmpty());

        // Work id 1 is not a seeded work for this student, so the detail request gives code 0.
        QCOMPARE(client->get("/learn/api/v1/back/work/clientDetail?userId=" + studentPath + "&workId=1")
                     .json.value("code")
                     .toInt(),
                 0);
    }
};

HV_TEST_MAIN(TestSchoolRest)
#include "tst_schoolrest.moc"
