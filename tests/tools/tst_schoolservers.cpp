/*
 * Tests the fake school's upload, update and HLS servers, the media it seeds and the settings file
 * it writes. Each test gets a freshly started FakeSchool from init and builds a SchoolClient on
 * the base URL of the server it needs. The client's network manager is used to follow absolute
 * URLs returned by the servers, and wait() turns each reply into an Exchange. Upload tests send a
 * multipart mix of three files and one plain field, then check both the returned addresses and
 * what the upload server recorded. Some tests change server or lesson state directly to check that
 * later requests follow it.
 */
#include "FakeSchool.h"
#include "HvTest.h"
#include "SchoolClient.h"
#include "platform/KTSettings.h"

#include <QHttpMultiPart>
#include <QImage>
#include <QJsonArray>
#include <QPdfDocument>

using namespace fake;

// The demo school's upload, update and HLS servers, its seeded media and its settings file.
class TestSchoolServers : public QObject {
    Q_OBJECT

private:
    FakeSchool *school = nullptr;

    // Builds one form-data file part. name and fileName are placed between quotes in
    // Content-Disposition as given.
    static QHttpPart filePart(const QByteArray &name, const QByteArray &fileName, const QByteArray &data)
    {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       "form-data; name=\"" + name + "\"; filename=\"" + fileName + "\"");
        part.setBody(data);
        return part;
    }

    // Posts four parts in this order: audio file, plain field, image file, PDF. Tests rely on the
    // plain field sitting at index 1.
    Exchange uploadThree(SchoolClient &client)
    {
        // Created on the heap and reparented to the reply, so it lives as long as the reply. Qt
        // needs the multipart to outlive the request.
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        multi->append(filePart("upload", "homeworkAudio0.mp3", "audio bytes"));
        QHttpPart field;
        field.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"note\"");
        field.setBody("not a file");
        multi->append(field);
        // Passes the length explicitly because the bytes contain a NUL; without it, the QByteArray
        // built from the char pointer would stop at that byte.
        multi->append(filePart("upload", "homeworkImage0.png", QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10)));
        // A non-ASCII name with a space checks that the returned URL keeps the file name intact.
        multi->append(filePart("upload", "作业 说明.pdf", "%PDF-1.4 tiny"));
        QNetworkReply *reply = client.nam().post(
            QNetworkRequest(QUrl(school->upload().baseUrl().toString() + "/api/v1/upload")), multi);
        multi->setParent(reply);
        return client.wait(reply);
    }

private slots:
    void init()
    {
        school = new FakeSchool;
        QVERIFY(school->start());
    }
    void cleanup() { delete school; }

    void uploadKeepsFilesAndServesThemBack()
    {
        SchoolClient client(school->upload().baseUrl());
        const Exchange e = uploadThree(client);
        QCOMPARE(e.status, 200);
        const QJsonArray result = e.json.value("result").toArray();
        // Three files give three result entries; the plain field gets no address.
        QCOMPARE(result.size(), 3); // the plain form field gets no address

        const QList<QByteArray> bodies{"audio bytes", QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10), "%PDF-1.4 tiny"};
        const QStringList names{"homeworkAudio0.mp3", "homeworkImage0.png", "作业 说明.pdf"};
        // Each returned CloudUrl lies under /files/ on the upload server, ends with the original
        // name, and serves back the exact bytes.
        for (int i = 0; i < 3; ++i) {
            const QUrl url(result[i].toObject().value("CloudUrl").toString());
            QVERIFY(url.toString().startsWith(school->upload().baseUrl().toString() + "/files/"));
            QCOMPARE(url.fileName(), names[i]);
            const Exchange back = client.wait(client.nam().get(QNetworkRequest(url)));
            QCOMPARE(back.status, 200);
            QCOMPARE(back.body, bodies[i]);
        }
        // One upload request was recorded with all four parts, including the plain field's body.
        QCOMPARE(school->upload().uploads().size(), 1);
        QCOMPARE(school->upload().uploads().first().parts.size(), 4);
        QCOMPARE(school->upload().uploads().first().parts[1].data, QByteArray("not a file"));

        // With a fail status set, the next upload gets that status and is not recorded.
        school->upload().setFailStatus(413);
        QCOMPARE(uploadThree(client).status, 413);
        QCOMPARE(school->upload().uploads().size(), 1);
    }

    void uploadRefusesWhatIsNotMultipart()
    {
        SchoolClient client(school->upload().baseUrl());
        // A JSON body and a multipart body cut off after its first boundary are both refused with
        // 400.
        QCOMPARE(client.send("POST", "/api/v1/upload", "{}").status, 400);
        QCOMPARE(client.send("POST", "/api/v1/upload", "--b\r\nbroken", "multipart/form-data; boundary=b").status, 400);
        // Names cannot reach outside their own folder.
        const QUrl url = school->upload().store(77, "../../etc/passwd", "x");
        QCOMPARE(url.path(), QStringLiteral("/files/77/passwd"));
    }

    // offer is stored as an int column and cast back to UpdateServer::Offer. An unknown appCode
    // gives code 400 inside an HTTP 200 reply.
    void updateCheck_data()
    {
        QTest::addColumn<int>("offer");
        QTest::addColumn<QString>("appCode");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("isLatest");
        QTest::addColumn<bool>("isMandatory");
        QTest::newRow("latest") << int(UpdateServer::Offer::None) << "harborvale_app_mac" << 200 << true << false;
        QTest::newRow("optional") << int(UpdateServer::Offer::Optional) << "harborvale_app_mac" << 200 << false
                                  << false;
        QTest::newRow("mandatory") << int(UpdateServer::Offer::Mandatory) << "harborvale_app_mac" << 200 << false
                                   << true;
        QTest::newRow("other app") << int(UpdateServer::Offer::Mandatory) << "someone_else" << 400 << false << false;
    }
    void updateCheck()
    {
        QFETCH(int, offer);
        QFETCH(QString, appCode);
        QFETCH(int, code);
        QFETCH(bool, isLatest);
        QFETCH(bool, isMandatory);
        school->update().setOffer(UpdateServer::Offer(offer));
        SchoolClient client(school->update().baseUrl());
        // Asks as version 100; when an update is offered, the server reports version 101.
        const Exchange e = client.get("/api/v2/appVersion/check?versionNum=100&appCode=" + appCode);
        QCOMPARE(e.status, 200);
        QCOMPARE(e.json.value("code").toInt(), code);
        // A refused app code has no result to check.
        if (code != 200)
            return;
        const QJsonObject result = e.json.value("result").toObject();
        for (const char *key : {"versionName", "versionNum", "description", "macUpdateUrl", "isLatest", "isMandatory"})
            QVERIFY2(result.contains(key), key);
        QCOMPARE(result.value("isLatest").toBool(), isLatest);
        QCOMPARE(result.value("isMandatory").toBool(), isMandatory);
        // With no offer there is no package to fetch.
        if (isLatest)
            return;
        QCOMPARE(result.value("versionNum").toString(), QStringLiteral("101"));
        // Fetches macUpdateUrl as an absolute URL and compares it byte for byte with the server's
        // package.
        const Exchange package = client.wait(client.nam().get(QNetworkRequest(QUrl(result.value("macUpdateUrl").toString()))));
        QCOMPARE(package.status, 200);
        QCOMPARE(package.body, school->update().packageBytes());
    }

    // Only lessons streaming live get a playlist and segments. The interactive lesson, the
    // finished lesson and an unknown id get 404.
    void hlsAnswersLiveLessonsOnly()
    {
        SchoolClient client(school->hls().baseUrl());
        auto status = [&](const QString &path) { return client.get(path).status; };
        const Exchange live = client.get(HlsServer::defaultPlaylistPath(seed::kLessonRunningStream));
        QCOMPARE(live.status, 200);
        QVERIFY(live.body.startsWith("#EXTM3U"));
        QCOMPARE(status(QStringLiteral("/Brightcap/%1_540P/seg0.ts").arg(seed::kLessonRunningStream)), 200);
        QCOMPARE(status(HlsServer::defaultPlaylistPath(seed::kLessonRunningInteractive)), 404);
        QCOMPARE(status(HlsServer::defaultPlaylistPath(seed::kLessonFinished)), 404);
        QCOMPARE(status(HlsServer::defaultPlaylistPath(123)), 404);

        // A lesson's own address is the one the lesson record carries.
        const QUrl own(school->lesson(seed::kLessonRunningOwnHls)->hls);
        QCOMPARE(client.wait(client.nam().get(QNetworkRequest(own))).status, 200);

        // Switching the live flags on the lesson objects turns both addresses to 404 without a
        // reseed, so the HLS server reads lesson state on each request.
        school->lesson(seed::kLessonRunningStream)->liveStream = false;
        school->lesson(seed::kLessonRunningOwnHls)->ownStreamLive = false;
        QCOMPARE(status(HlsServer::defaultPlaylistPath(seed::kLessonRunningStream)), 404);
        QCOMPARE(client.wait(client.nam().get(QNetworkRequest(own))).status, 404);

        // The finished lesson's last recording is served as a complete playlist that contains the
        // end-list tag.
        const QUrl recording(school->lesson(seed::kLessonFinished)->videoList.last().toObject().value("video_url").toString());
        const Exchange vod = client.wait(client.nam().get(QNetworkRequest(recording)));
        QCOMPARE(vod.status, 200);
        QVERIFY(vod.body.contains("#EXT-X-ENDLIST"));
    }

    // The seeded avatar is served as a decodable PNG, and /files/0/notes.pdf opens as a three-page
    // PDF.
    void seededMediaOpens()
    {
        SchoolClient client(school->upload().baseUrl());
        const Exchange avatar = client.wait(client.nam().get(QNetworkRequest(QUrl(school->student().avatar))));
        QCOMPARE(avatar.status, 200);
        QCOMPARE(avatar.header("content-type"), QByteArray("image/png"));
        QVERIFY(!QImage::fromData(avatar.body).isNull());

        const Exchange notes = client.get("/files/0/notes.pdf");
        // QPdfDocument::load is given a file name here, so the bytes go through a temporary file
        // that is removed when it is destroyed.
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(notes.body);
        file.close();
        QPdfDocument pdf;
        QCOMPARE(pdf.load(file.fileName()), QPdfDocument::Error::None);
        QCOMPARE(pdf.pageCount(), 3);
    }

    void settingsFileNamesEveryServer()
    {
        // A per-process temp folder with a sub folder that does not exist yet, so writeSettings
        // has to create the directories.
        const QString path = QDir::tempPath() + "/hv-school-" + QString::number(QCoreApplication::applicationPid())
            + "/sub/settings.ini";
        QVERIFY(school->writeSettings(path));
        QVERIFY(school->writeSettings(path)); // replaces the file
        KTSettings settings;
        QString error;
        QVERIFY2(settings.loadFrom(path, &error), qPrintable(error));
        QCOMPARE(settings.restBaseUrl, school->rest().baseUrl());
        QCOMPARE(settings.updateBaseUrl, school->update().baseUrl());
        QCOMPARE(settings.uploadBaseUrl, school->upload().baseUrl());
        QCOMPARE(settings.hlsBaseUrl, school->hls().baseUrl());
        QCOMPARE(settings.signalHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(settings.signalPort, school->signalling().port());
        QCOMPARE(settings.organizationId, QStringLiteral("1001"));
        QCOMPARE(settings.institutionId, QStringLiteral("2001"));
        QCOMPARE(settings.roleId, QStringLiteral("3"));
        QCOMPARE(settings.organizationCode, school->data().tenant.organizationCode);
        QCOMPARE(settings.captchaOrganization, school->data().tenant.captchaOrganization);
        QCOMPARE(settings.appCode, school->update().appCode());
        QVERIFY(!settings.hotline.isEmpty());
        // Only settings.ini is left, hidden files included, so writing twice leaves no temporary
        // file behind.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.ini"});
        // Removes the per-process folder one level above the settings file.
        QDir(QFileInfo(path).absolutePath() + "/..").removeRecursively();
    }
};

HV_TEST_MAIN(TestSchoolServers)
#include "tst_schoolservers.moc"
