/*
 * Tests the feedback screen against a fake school server that records feedback posts and picture
 * uploads. The file picker is replaced by a hook that returns m_toPick. Each test opens the screen
 * through the factory, types text, picks pictures and clicks Submit, then checks the posted JSON,
 * the upload parts, the toasts and the stack depth. Pictures are uploaded before the feedback is
 * posted, so a failed upload means no post goes out. Tests shape the server's replies with hooks,
 * fail statuses and held requests. init resets all of these, and cleanup releases anything held
 * and pops to the root, so no pending reply reaches the next test.
 */
#include "../materials/MaterialsFixture.h"
#include "../timetable/SchoolFixture.h"
#include "FileDialogAnswer.h"
#include "FeedbackApi.h"
#include "feedback/KTFbOpitionViewController.h"
#include "materials/KTPreviewImageViewController.h"
#include "platform/KTNotificationCenter.h"
#include "shell/KTBundle.h"
#include "timetable/KTLessonScreenFactory.h"

#include <QFileDialog>
#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>

using fake::HttpRequest;
using fake::HttpResponse;

namespace {

// The REST hooks compare against this path to pick out the feedback post from other requests.
const QString kFeedbackPath = QStringLiteral("/learn/api/v1/back/feedback/saveFeedBack");
// Upload requests are held and released by this path.
const QString kUploadPath = QStringLiteral("/api/v1/upload");

// Wraps KTLocalizedString so the expected toasts are the same localized strings the screen shows.
QString localized(const char *key)
{
    return KTLocalizedString(QString::fromLatin1(key));
}

} // namespace

// The feedback screen against the demo school: what is posted, the pictures it uploads, every
// way a submission can fail, and replies that arrive after the student has moved on.
class TestFeedback : public QObject {
    Q_OBJECT
    SchoolFixture m_fixture;
    MainWindowHost m_host;
    QTemporaryDir m_dir;
    // Read by the picker hook set in initTestCase, so pick() must set it before clicking "+".
    QStringList m_toPick; // what the next "+" click chooses

    // Pictures go to the fixture's upload server, while the feedback post goes to its REST server.
    fake::UploadServer &upload() { return m_fixture.school->upload(); }
    fake::FeedbackApi &feedbacks() { return *fake::FeedbackApi::of(m_fixture.rest()); }

    // A picture file of its own colour.
    QString picture(const QString &name, const QColor &color = Qt::darkCyan, const QSize &size = QSize(40, 30))
    {
        // Each picture is one solid colour, so equal colours and sizes give files with equal
        // pixels. The duplicate checks in picking rely on this.
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = m_dir.filePath(name);
        // The format comes from the file's suffix, so "green.jpg" is written as a JPEG.
        image.save(path);
        return path;
    }

    KTFbOpitionViewController *open()
    {
        KTLessonScreenFactory factory;
        auto *screen = qobject_cast<KTFbOpitionViewController *>(factory.makeFeedbackScreen());
        if (screen)
            m_host.push(screen);
        return screen;
    }

    // The picker hook answers synchronously, so the thumbnails exist as soon as the click returns.
    void pick(KTFbOpitionViewController *screen, const QStringList &files)
    {
        m_toPick = files;
        QTest::mouseClick(screen->btnAddImg(), Qt::LeftButton);
    }

    // Inserts at the cursor after focusing the editor, so the screen's text-change handling, such
    // as the 1500 cap, runs as it would for typing.
    static void type(KTFbOpitionViewController *screen, const QString &text)
    {
        screen->txtOpition()->setFocus();
        screen->txtOpition()->insertPlainText(text);
    }


    // Clicks the first thumbnail and waits for the picture viewer it opens.
    KTPreviewImageViewController *openViewer(KTFbOpitionViewController *screen)
    {
        QTest::mouseClick(screen->arrImage().first(), Qt::LeftButton);
        // Depth 3 is the root, the feedback screen and the viewer. The wait also needs the stack's
        // animation to end, so top() is the viewer rather than a sliding screen.
        if (!QTest::qWaitFor([this] { return m_host.depth() == 3 && !m_host.stack()->isAnimating(); }, 5000))
            return nullptr;
        return qobject_cast<KTPreviewImageViewController *>(m_host.top());
    }

    // Turns the upload's URLs into strings for joining into the expected images field.
    static QStringList cloudUrls(const fake::UploadServer::Upload &u)
    {
        QStringList urls;
        for (const QUrl &url : u.urls)
            urls << url.toString();
        return urls;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.start());
        QVERIFY(m_host.start());
        KTFbOpitionViewController::registerWithTimetable();
        // Every "+" click then returns m_toPick instead of opening the desktop dialog, except in
        // desktopFileDialog, which clears the hook.
        KTFbOpitionViewController::setFilePickerForTesting([this](QWidget *) { return m_toPick; });
    }

    void cleanupTestCase()
    {
        // Removes the picker hook and the factory registration, so later suites get neither.
        KTFbOpitionViewController::setFilePickerForTesting({});
        KTLessonScreenFactory::registerScreen(KTLessonScreenFactory::Screen::Feedback, {});
        m_host.stop();
    }

    void init()
    {
        // Clears every hook, hold, fail status, record and toast from the previous test.
        m_fixture.rest().clearRequests();
        m_fixture.rest().setResponseHook({});
        upload().clearRequests();
        upload().clearUploads();
        upload().setResponseHook({});
        upload().setFailStatus(0);
        feedbacks().clear();
        m_host.takeToasts();
    }

    void cleanup()
    {
        // Held requests are released first, so a test that failed mid-wait leaves no reply
        // pending.
        m_fixture.rest().releaseHeld();
        upload().releaseHeld();
        m_host.popToRoot();
    }

    void sends_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pictures");
        QTest::newRow("text only") << "Hello\nthe second line" << 0;
        QTest::newRow("pictures only") << "" << 2;
        QTest::newRow("text and pictures") << "看不清黑板" << 3;
        // Three spaces are posted as content rather than refused as empty.
        QTest::newRow("spaces only count as text") << "   " << 0;
    }

    void sends()
    {
        QFETCH(QString, text);
        QFETCH(int, pictures);
        KTFbOpitionViewController *screen = open();
        QVERIFY(screen);
        type(screen, text);
        QStringList files;
        const QColor colors[] = {Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < pictures; ++i)
            files << picture(QStringLiteral("sent%1.png").arg(i), colors[i]);
        pick(screen, files);
        QCOMPARE(screen->arrImage().size(), pictures);

        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        // Submit is disabled while sending, which keeps a second click from posting twice.
        QVERIFY(!screen->btnSubmit()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(feedbacks().feedbacks().size(), 1, 15000);
        // A successful send pops the screen, leaving only the root.
        QTRY_COMPARE(m_host.depth(), 1);
        QCOMPARE(m_host.toasts(), QStringList{localized("SUBMIT_SUCCESS")});

        const QJsonObject body = feedbacks().feedbacks().first().body;
        // QJsonObject::keys is sorted, so this checks the exact set of fields with no extras.
        QCOMPARE(body.keys(), (QStringList{"area", "client", "clientVersion", "content", "device", "extra", "images"}));
        QCOMPARE(body.value("content").toString(), text);
        QCOMPARE(body.value("device").toString(), QStringLiteral("MAC"));
        QCOMPARE(body.value("extra").toString(), QString());
        QCOMPARE(body.value("client").toString(), KTSettings::sharedInstance().schoolName);
        QCOMPARE(body.value("clientVersion").toString(), QStringLiteral(HARBORVALE_VERSION));
        QCOMPARE(body.value("area").toString(), KTFeedbackSubmission::getSystemArea());
        QVERIFY(!body.value("area").toString().isEmpty());
        // With no pictures nothing is uploaded, and images is an empty string.
        if (pictures == 0) {
            QCOMPARE(body.value("images").toString(), QString());
            QCOMPARE(upload().uploads().size(), 0);
            return;
        }
        // Every picture in thumbnail order, each address followed by a comma.
        QCOMPARE(upload().uploads().size(), 1);
        const fake::UploadServer::Upload &u = upload().uploads().first();
        QCOMPARE(u.urls.size(), pictures);
        // Two uploaded addresses a and b give "a,b,", with a trailing comma after the last.
        QCOMPARE(body.value("images").toString(), cloudUrls(u).join(QLatin1Char(',')) + QLatin1Char(','));
        int file = 0;
        // File parts must carry the picked files' bytes in the order they were picked.
        for (const fake::MultipartPart &part : u.parts) {
            if (!part.isFile())
                continue;
            QFile f(files.at(file++));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(part.data, f.readAll());
        }
    }

    void emptySubmissionSendsNothing()
    {
        KTFbOpitionViewController *screen = open();
        // An empty submission shows CONTENT_NOT_EMPTY and leaves Submit enabled.
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        QCOMPARE(m_host.toasts(), QStringList{localized("CONTENT_NOT_EMPTY")});
        QVERIFY(screen->btnSubmit()->isEnabled());
        // Waiting out timers and the REST queue makes sure nothing is sent later either.
        QVERIFY(hvtest::waitPastTimers(0));
        QVERIFY(hvtest::restIdle());
        QCOMPARE(m_fixture.sent(kFeedbackPath).size(), 0);
        QCOMPARE(upload().requests().size(), 0);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("posted"); // whether the feedback request went out at all
        // The first four cases break the upload, so posted is false. The last three break only the
        // feedback post.
        QTest::newRow("upload refused") << "upload 500" << localized("UPLOAD_FAILED") << false;
        QTest::newRow("upload reply without result") << "no result" << localized("UPLOAD_FAILED") << false;
        QTest::newRow("upload reply short of a picture") << "short" << localized("UPLOAD_FAILED") << false;
        QTest::newRow("upload entry without CloudUrl") << "no CloudUrl" << localized("UPLOAD_FAILED") << false;
        QTest::newRow("post refused with a message") << "refused" << QStringLiteral("内容包含敏感词") << true;
        QTest::newRow("post: 500 without JSON") << "post 500" << localized("NETWORK_ABNORMAL") << true;
        QTest::newRow("post: connection dropped") << "hang up" << localized("NETWORK_ABNORMAL") << true;
    }

    void failures()
    {
        QFETCH(QString, failure);
        QFETCH(QString, toast);
        QFETCH(bool, posted);
        // A 500 comes from the fail status. The upload hook then hits its final else and leaves
        // the reply alone.
        if (failure == QLatin1String("upload 500"))
            upload().setFailStatus(500);
        upload().setResponseHook([failure](const HttpRequest &, HttpResponse &resp) {
            // Rewrites the upload server's reply. "short" drops the last of the two entries, and
            // "no CloudUrl" replaces entry 1, which is why two pictures are picked below.
            QJsonObject reply = QJsonDocument::fromJson(resp.body).object();
            QJsonArray result = reply.value(QStringLiteral("result")).toArray();
            if (failure == QLatin1String("no result"))
                reply.remove(QStringLiteral("result"));
            else if (failure == QLatin1String("short"))
                result.removeLast();
            else if (failure == QLatin1String("no CloudUrl"))
                result.replace(1, QJsonObject{{QStringLiteral("name"), QStringLiteral("x.png")}});
            else
                return;
            // After "no result" removes the field it is not put back; otherwise the edited array
            // replaces the original.
            if (reply.contains(QStringLiteral("result")))
                reply.insert(QStringLiteral("result"), result);
            resp.body = QJsonDocument(reply).toJson();
        });
        // Only the feedback post is altered; every other REST reply passes through.
        m_fixture.rest().setResponseHook([failure](const HttpRequest &request, HttpResponse &resp) {
            if (request.path != kFeedbackPath)
                return;
            if (failure == QLatin1String("refused"))
                SchoolFixture::refuse(resp, QStringLiteral("内容包含敏感词"));
            else if (failure == QLatin1String("post 500"))
                resp = HttpResponse::bytes("Internal Server Error", "text/plain", 500);
            else if (failure == QLatin1String("hang up"))
                resp.hangUp = true;
        });

        KTFbOpitionViewController *screen = open();
        type(screen, QStringLiteral("keep me"));
        pick(screen, {picture(QStringLiteral("f1.png"), Qt::red), picture(QStringLiteral("f2.png"), Qt::blue)});
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        // Waits for Submit to come back, with a long timeout because a dropped connection is tried
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(screen->btnSubmit()->isEnabled(), 20000);
        QTRY_VERIFY(upload().allServed());
        QTRY_VERIFY(hvtest::restIdle());
        QCOMPARE(m_host.toasts(), QStringList{toast});
        // A dropped connection is tried once more by the network layer itself.
        QCOMPARE(!m_fixture.sent(kFeedbackPath).isEmpty(), posted);
        // The screen stays with what the student wrote and picked, ready for another try.
        QCOMPARE(m_host.top(), screen);
        QCOMPARE(screen->txtOpition()->stringValue(), QStringLiteral("keep me"));
        QCOMPARE(screen->arrImage().size(), 2);

        // Clears every failure and resubmits the same content, which must now succeed and pop the
        // screen.
        m_host.takeToasts();
        upload().setFailStatus(0);
        upload().setResponseHook({});
        m_fixture.rest().setResponseHook({});
        feedbacks().clear();
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(feedbacks().feedbacks().size(), 1, 15000);
        QTRY_COMPARE(m_host.depth(), 1);
    }

    void unauthorizedSignsOut()
    {
        // The observer changes this object's name, so the objectNameChanged spy counts 401
        // notifications.
        QSignalSpy unauthorized(this, &QObject::objectNameChanged);
        KTNotificationCenter::defaultCenter().addObserver(this, HttpUnauthorizedNotification,
                                                          [this](const KTNotification &) { setObjectName("401"); });
        // Revoked tokens make the server refuse the post as unauthorized.
        m_fixture.rest().revokeAllTokens();
        KTFbOpitionViewController *screen = open();
        type(screen, QStringLiteral("hello"));
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(screen->btnSubmit()->isEnabled(), 15000);
        QCOMPARE(unauthorized.size(), 1);
        QCOMPARE(m_host.toasts().size(), 1);
        // Only one non-empty toast is required; its wording is not fixed here.
        QVERIFY(!m_host.toasts().first().isEmpty());
        QCOMPARE(feedbacks().feedbacks().size(), 0);
        // The observer and the object name are reset before signing in again, so later tests start
        // clean.
        KTNotificationCenter::defaultCenter().removeObserver(this);
        setObjectName(QString());
        // Signed in again for the tests after this one.
        KTCredentialStore::sharedInstance().setToken(QString::fromLatin1(m_fixture.school->signIn()));
        QVERIFY(KTCredentialStore::sharedInstance().waitForPendingWrites());
        KTNetAPIClientManager::sharedInstance().setDefaultClientWithBaseURL(m_fixture.rest().baseUrl());
    }

    void pictureGoneBeforeUpload()
    {
        KTFbOpitionViewController *screen = open();
        const QString path = picture(QStringLiteral("vanishing.png"));
        pick(screen, {path});
        // The file is removed after picking, so Submit finds it unreadable. The toast names the
        // file, and nothing is uploaded or posted.
        QVERIFY(QFile::remove(path));
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        QTRY_VERIFY(screen->btnSubmit()->isEnabled());
        QCOMPARE(m_host.toasts(), QStringList{localized("FEEDBACK_PICTURE_UNREADABLE").arg(QStringLiteral("vanishing.png"))});
        QVERIFY(hvtest::restIdle());
        QCOMPARE(upload().requests().size(), 0);
        QCOMPARE(m_fixture.sent(kFeedbackPath).size(), 0);
    }

    // What goes out is what the student had at Submit.
    void textEditedWhileSending()
    {
        // Holding the upload keeps the submission in flight while the text is edited.
        upload().holdRequestsTo(kUploadPath);
        KTFbOpitionViewController *screen = open();
        type(screen, QStringLiteral("as submitted"));
        pick(screen, {picture(QStringLiteral("edit.png"))});
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        // Once the upload is held, Submit has already captured the text.
        QTRY_COMPARE(upload().heldCount(kUploadPath), 1);
        // Appended after Submit, so it must not appear in what is posted.
        type(screen, QStringLiteral(" and more"));
        upload().releaseHeld(kUploadPath);
        QTRY_COMPARE_WITH_TIMEOUT(feedbacks().feedbacks().size(), 1, 15000);
        QCOMPARE(feedbacks().feedbacks().first().body.value("content").toString(), QStringLiteral("as submitted"));
    }

    // A reply after the student left still sends the feedback and tells so, and pops nothing.
    void replyAfterLeaving()
    {
        // No picture is picked, so only the feedback post is held.
        m_fixture.rest().holdRequestsTo(kFeedbackPath);
        QPointer<KTFbOpitionViewController> screen = open();
        type(screen, QStringLiteral("late"));
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        // Back is clicked right after Submit, so the screen leaves with its post still pending.
        QTest::mouseClick(screen->btnBack(), Qt::LeftButton);
        QTRY_VERIFY(!screen);
        // Another screen is on top by the time the reply comes.
        auto *other = KTBaseViewController::create<KTBaseViewController>();
        m_host.push(other);
        // The post is released only after another screen is on top, so the reply arrives while the
        // screen is gone.
        QTRY_COMPARE(m_fixture.rest().heldCount(kFeedbackPath), 1);
        m_fixture.rest().releaseHeld(kFeedbackPath);
        QTRY_COMPARE_WITH_TIMEOUT(feedbacks().feedbacks().size(), 1, 15000);
        QTRY_VERIFY(hvtest::restIdle());
        QTRY_COMPARE(m_host.toasts(), QStringList{localized("SUBMIT_SUCCESS")});
        QVERIFY(!m_host.stack()->isAnimating());
        // The success toast shows, but the unrelated screen on top is neither popped nor animated.
        QCOMPARE(m_host.top(), other);
    }

    // Sent while the picture viewer covers the screen: the viewer stays; the screen leaves
    // once the student comes back to it.
    void replyWhileViewerOnTop()
    {
        // The upload is held so the submission is still pending while the viewer opens over the
        // screen.
        upload().holdRequestsTo(kUploadPath);
        QPointer<KTFbOpitionViewController> screen = open();
        const QString path = picture(QStringLiteral("view.png"));
        pick(screen, {path});
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        KTPreviewImageViewController *viewer = openViewer(screen);
        QVERIFY(viewer);
        QCOMPARE(viewer->url(), QUrl::fromLocalFile(path));
        QTRY_COMPARE(upload().heldCount(kUploadPath), 1);
        upload().releaseHeld(kUploadPath);

        QTRY_COMPARE_WITH_TIMEOUT(feedbacks().feedbacks().size(), 1, 15000);
        QTRY_VERIFY(hvtest::restIdle());
        QTRY_COMPARE(m_host.toasts(), QStringList{localized("SUBMIT_SUCCESS")});
        // The finished send does not pop the viewer that covers the screen.
        QCOMPARE(m_host.top(), viewer);
        // Popping the viewer brings back the sent screen, which then leaves on its own, leaving
        // only the root.
        m_host.stack()->popViewController();
        QTRY_VERIFY(!screen);
        QCOMPARE(m_host.depth(), 1);
    }

    void viewerReturnsToTheScreen()
    {
        KTFbOpitionViewController *screen = open();
        type(screen, QStringLiteral("unchanged"));
        // The space and percent sign check that the viewer gets the file's URL without mangling
        // it.
        const QString path = picture(QStringLiteral("a b%.png"));
        pick(screen, {path});
        KTPreviewImageViewController *viewer = openViewer(screen);
        QVERIFY(viewer);
        QCOMPARE(viewer->url(), QUrl::fromLocalFile(path));
        m_host.stack()->popViewController();
        QTRY_COMPARE(m_host.top(), screen);
        // Focus returns to the editor, and the text and picture count are kept.
        QTRY_VERIFY(screen->txtOpition()->hasFocus());
        QCOMPARE(screen->txtOpition()->stringValue(), QStringLiteral("unchanged"));
        QCOMPARE(screen->txtImageTip()->text(), QStringLiteral("1/5"));
    }

    void textCap_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("length");
        // Each case's length counts UTF-16 units, so this pair weighs two.
        const QString pair = QString::fromUtf8("😀"); // two UTF-16 units
        QTest::newRow("paste past the cap keeps the first 1500") << "" << QString(1600, u'a') << 1500;
        QTest::newRow("one more at 1499") << QString(1499, u'a') << "b" << 1500;
        QTest::newRow("exactly 1500 stays") << "" << QString(1500, u'a') << 1500;
        // 1497 plus the pair's two units gives 1499, under the cap, so both are kept.
        QTest::newRow("a pair counts two") << QString(1497, u'a') << pair << 1499;
        // 1499 plus two units would be 1501, so the whole pair is dropped rather than half of it.
        QTest::newRow("a pair across the cap is dropped whole") << QString(1499, u'a') << pair << 1499;
    }

    void textCap()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(int, length);
        KTFbOpitionViewController *screen = open();
        // The preset text goes in through setPlainText, and the cursor moves to the end so typing
        // appends.
        screen->txtOpition()->setPlainText(before);
        screen->txtOpition()->moveCursor(QTextCursor::End);
        type(screen, typed);
        const QString text = screen->txtOpition()->stringValue();
        QCOMPARE(text.size(), length);
        // The text never ends in a lone high surrogate.
        QVERIFY(!text.back().isHighSurrogate());
        QCOMPARE(text, (before + typed).left(length));
        // The counter shows the kept length over the 1500 cap.
        QCOMPARE(screen->txtOpitionTip()->text(), QStringLiteral("%1/1500").arg(length));
    }

    void returnStartsANewLine()
    {
        KTFbOpitionViewController *screen = open();
        type(screen, QStringLiteral("one"));
        const int before = screen->txtOpition()->height();
        // Twenty returns, each followed by one letter, add 40 units to "one", making 43.
        for (int i = 0; i < 20; ++i) {
            QTest::keyClick(screen->txtOpition(), Qt::Key_Return);
            QTest::keyClicks(screen->txtOpition(), QStringLiteral("x"));
        }
        QCOMPARE(screen->txtOpition()->stringValue(), QStringLiteral("one") + QStringLiteral("\nx").repeated(20));
        QCOMPARE(screen->txtOpitionTip()->text(), QStringLiteral("43/1500"));
        // The field grew with its lines, past the box, which now scrolls.
        QVERIFY(screen->txtOpition()->height() > before);
        // The editor grows taller than the scroll area's viewport, so the box scrolls instead of
        // the field.
        QVERIFY(screen->txtOpition()->height() > screen->scrollView()->viewport()->height());
    }

    void picking()
    {
        KTFbOpitionViewController *screen = open();
        const QString red = picture(QStringLiteral("red.png"), Qt::red);
        pick(screen, {red, picture(QStringLiteral("green.jpg"), Qt::green), picture(QStringLiteral("blue.png"), Qt::blue)});
        QCOMPARE(screen->arrImage().size(), 3);
        // Four new ones: a copy of a shown picture is dropped, then only two fit.
        const QString copyOfRed = picture(QStringLiteral("copy-of-red.png"), Qt::red);
        const QString yellow = picture(QStringLiteral("yellow.png"), Qt::yellow);
        const QString black = picture(QStringLiteral("black.png"), Qt::black);
        // copyOfRed has red's pixels and is dropped. Yellow and black bring the count to the limit
        // of 5, and white no longer fits.
        pick(screen, {copyOfRed, yellow, black, picture(QStringLiteral("white.png"), Qt::white)});
        QCOMPARE(screen->arrImage().size(), 5);
        QCOMPARE(screen->arrImage().at(3)->url(), QUrl::fromLocalFile(yellow));
        QCOMPARE(screen->arrImage().at(4)->url(), QUrl::fromLocalFile(black));
        QCOMPARE(screen->txtImageTip()->text(), QStringLiteral("5/5"));
        // At 5 pictures a further pick adds nothing.
        pick(screen, {picture(QStringLiteral("more.png"), Qt::gray)});
        QCOMPARE(screen->arrImage().size(), 5);

        // Deleting the first closes the gap; every delete button stays on its own picture.
        QTest::mouseClick(screen->arrBtnDelete().first(), Qt::LeftButton);
        QCOMPARE(screen->arrImage().size(), 4);
        QCOMPARE(screen->arrBtnDelete().size(), 4);
        QCOMPARE(screen->txtImageTip()->text(), QStringLiteral("4/5"));
        // The first thumbnail moves into the gap, 12 pixels right of the add button.
        QTRY_COMPARE(screen->arrImage().first()->geometry().left(), screen->btnAddImg()->geometry().right() + 1 + 12);
        for (int i = 0; i < screen->arrImage().size(); ++i) {
            KTQImageView *thumbnail = screen->arrImage().at(i);
            QCOMPARE(thumbnail->btnDelete(), screen->arrBtnDelete().at(i));
            const QRect corner = thumbnail->geometry();
            // Each 12 by 12 delete button sits centred on its thumbnail's top-right corner, 6
            // pixels out each way.
            QCOMPARE(thumbnail->btnDelete()->geometry(), QRect(corner.right() + 1 - 6, corner.top() - 6, 12, 12));
        }

        // Two equal pictures of one pick are both taken; a file that is no picture type is not.
        QTest::mouseClick(screen->arrBtnDelete().first(), Qt::LeftButton);
        QTest::mouseClick(screen->arrBtnDelete().first(), Qt::LeftButton);
        const QString pink = picture(QStringLiteral("pink.png"), Qt::magenta);
        QFile::copy(pink, m_dir.filePath(QStringLiteral("pink.gif")));
        // The two magenta PNGs are both taken even though their pixels match. The PNG copied under
        // a .gif name is refused, so 2 plus 2 gives 4.
        pick(screen, {pink, picture(QStringLiteral("pink-again.png"), Qt::magenta), m_dir.filePath(QStringLiteral("pink.gif"))});
        QCOMPARE(screen->arrImage().size(), 4);
    }

    // The desktop's file dialog leaves the screen running under it; its answer adds the
    // pictures, or nothing once the screen has left meanwhile.
    void desktopFileDialog_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::newRow("answered") << false;
        QTest::newRow("screen left meanwhile") << true;
    }
    void desktopFileDialog()
    {
        QFETCH(bool, leave);
        const QString chosen = picture(QStringLiteral("chosen-%1.png").arg(leave));
        // The empty hook makes the click open the real QFileDialog, found below among the main
        // window's children.
        KTFbOpitionViewController::setFilePickerForTesting({});
        QPointer<KTFbOpitionViewController> screen = open();
        QVERIFY(screen);
        QTest::mouseClick(screen->btnAddImg(), Qt::LeftButton);
        QPointer<QFileDialog> dialog = m_host.window->mainWindow()->findChild<QFileDialog *>();
        // The hook is restored as soon as the dialog is found, so later picks use it even if this
        // test fails.
        KTFbOpitionViewController::setFilePickerForTesting([this](QWidget *) { return m_toPick; });
        QVERIFY(dialog && dialog->isVisible());
        if (leave) {
            m_host.popToRoot();
            // Leaving pops the screen while its dialog is still open.
            QTRY_VERIFY(!screen);
        }
        // Chooses the file as if the student had confirmed the dialog, which must then close.
        hvtest::answerFileDialog(dialog, QUrl::fromLocalFile(chosen));
        QTRY_VERIFY(!dialog);
        if (leave) {
            // Once the screen has gone, the answer adds nothing and pushes nothing, and only the
            // root remains.
            QVERIFY(hvtest::waitPastTimers(0));
            QCOMPARE(m_host.depth(), 1);
        } else {
            QTRY_COMPARE(screen->arrImage().size(), 1);
            QCOMPARE(screen->arrImage().first()->url(), QUrl::fromLocalFile(chosen));
        }
    }

    // A thumbnail's picture is cut to its rounded frame.
    void thumbnailsAreRounded()
    {
        KTFbOpitionViewController *screen = open();
        pick(screen, {picture(QStringLiteral("red.png"), Qt::red)});
        QCOMPARE(screen->arrImage().size(), 1);
        KTQImageView *thumbnail = screen->arrImage().first();
        // The thumbnail must be laid out wider than 12 pixels before rendering, or the corners
        // would not be tested.
        QTRY_VERIFY(thumbnail->width() > 12);
        QImage image(thumbnail->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Rendered onto a transparent image, so any pixel the frame cuts keeps zero alpha.
        thumbnail->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const int w = image.width() - 1;
        const int h = image.height() - 1;
        for (const QPoint &corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)})
            QCOMPARE(qAlpha(image.pixel(corner)), 0);
        // The centre and the top edge's middle are red, so only the corners are cut, with no
        // border inset.
        QCOMPARE(image.pixelColor(w / 2, h / 2), QColor(Qt::red));
        QCOMPARE(image.pixelColor(w / 2, 0), QColor(Qt::red));
    }
};

HV_TEST_MAIN(TestFeedback)
#include "tst_feedback.moc"
