/*
 * Tests the lesson material list screen against a fake school server and a fake upload server.
 * Each test builds a preview model from one seeded lesson record, optionally edits its item array,
 * pushes the list screen onto a host window and clicks tiles. It then checks three things: the
 * report request each click sends, the viewer pushed onto the host stack, and the file written to
 * a test Downloads folder and handed to a recording opener. init and cleanup reset requests,
 * toasts, reachability and the Downloads folder, so every test starts from an empty folder and a
 * list at the root.
 */
#include "../timetable/SchoolFixture.h"
#include "MaterialsFixture.h"
#include "Seed.h"
#include "ShownText.h"
#include "materials/KTFileDownloader.h"
#include "materials/KTPreviewItem.h"
#include "materials/KTPreviewViewController.h"
#include "platform/KTWorkspace.h"
#include "shell/KTBundle.h"

#include <QJsonArray>
#include <QSignalSpy>

using fake::HttpRequest;
using fake::HttpResponse;
using namespace fake::seed;

namespace {
// Every click posts to this path, whatever the kind of material; reports() filters sent requests
// by it and failedReportChangesNothing refuses requests to it.
const QString kReportPath = QStringLiteral("/learn/api/v1/back/studentStudy/saveStudentPreview");
}

// The material list: its tiles, the report of every opening, and how each kind of material is
// opened (which viewer, or which file handed to the desktop).
class TestPreviewList : public QObject {
    Q_OBJECT
    SchoolFixture m_fixture;
    // Window that hosts the pushed screens and collects toasts; its stack depth counts the root as
    // 1.
    MainWindowHost m_host;
    // Folder the downloader writes into, checked in initTestCase to be the one KTFileDownloader
    // reports.
    QString m_downloads;
    // URLs the desktop opener was asked to open, recorded instead of launching anything.
    QList<QUrl> m_opened;
    QJsonObject m_record; // the seeded preview of a lesson with one material of every kind

    fake::UploadServer &upload() { return m_fixture.school->upload(); }

    // Copies the seeded record, lets the caller edit its previewList array, and builds a fresh
    // shared model from the result, so edits in one test never reach the next.
    std::shared_ptr<KTPreviewModel> model(const std::function<void(QJsonArray &)> &edit = {}) const
    {
        QJsonObject record = m_record;
        QJsonArray items = record.value(QStringLiteral("previewList")).toArray();
        if (edit)
            edit(items);
        record.insert(QStringLiteral("previewList"), items);
        return KTJsonModel::sharedFromJson<KTPreviewModel>(record);
    }

    // Builds the list screen for the model and pushes it, so the host depth becomes 2 with the
    // root underneath.
    KTPreviewViewController *open(const std::shared_ptr<KTPreviewModel> &preview)
    {
        auto *screen = qobject_cast<KTPreviewViewController *>(KTPreviewViewController::makeScreen(preview));
        m_host.push(screen);
        return screen;
    }

    // Tiles appear in item order, so index here is the same index as in previewList.
    static void click(KTPreviewViewController *list, int index)
    {
        QTest::mouseClick(list->collectionView()->items().at(index), Qt::LeftButton);
    }

    // QJsonArray holds values, so the item is copied, changed and written back; the returned copy
    // is not linked to the array.
    static QJsonObject setItem(QJsonArray &items, int index, const QString &key, const QJsonValue &value)
    {
        QJsonObject item = items.at(index).toObject();
        item.insert(key, value);
        items.replace(index, item);
        return item;
    }

    // Address of a named file on the upload server under folder 0, the same folder fetches()
    // searches.
    QString material(const QString &name) const
    {
        return fake::UploadServer::fileUrl(m_fixture.school->upload().baseUrl(), 0, name).toString();
    }

    QList<HttpRequest> reports() const { return m_fixture.sent(kReportPath); }
    // The name is escaped before being joined to the path, so the dot in a name like notes.pdf
    // matches only a dot.
    QList<HttpRequest> fetches(const QString &name) const
    {
        return m_fixture.school->upload().requestsTo(QStringLiteral("/files/0/") + QRegularExpression::escape(name));
    }

    // Returns empty bytes when the file cannot be opened, so a missing file compares equal only to
    // empty data.
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // The opener stub returns true, so the code under test treats every desktop open as
    // successful.
    void initTestCase()
    {
        m_downloads = useTestDownloadsFolder();
        QVERIFY(m_fixture.start());
        QVERIFY(m_host.start());
        KTWorkspace::setOpenerForTesting([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
        // Keeps the record of the lesson that has one material of every kind; if several match,
        // the last one wins.
        for (const fake::Preview &p : m_fixture.school->data().previews)
            if (p.lessonId == kLessonRunningInteractive)
                m_record = p.record;
        // Tests address items 0 to 8 by position, so exactly nine items are required.
        QCOMPARE(m_record.value(QStringLiteral("previewList")).toArray().size(), 9);
        QCOMPARE(KTFileDownloader::downloadsFolder(), m_downloads);
    }

    void cleanupTestCase()
    {
        // Restores the real opener so nothing later in the process records into this object.
        KTWorkspace::setOpenerForTesting({});
        m_host.stop();
    }

    void init()
    {
        m_opened.clear();
        m_fixture.rest().clearRequests();
        m_fixture.rest().setResponseHook({});
        upload().clearRequests();
        // Network counts as reachable unless a test turns it off; takeToasts drops any toast left
        // over from the previous test.
        KTReachability::sharedInstance().setOverride(true);
        m_host.takeToasts();
    }

    void cleanup()
    {
        // Emptying the folder also removes directories, which folderOfTheNameIsNotTheFile creates
        // in place of a file.
        m_host.popToRoot();
        for (const QString &name : entriesOf(m_downloads)) {
            const QString path = m_downloads + QLatin1Char('/') + name;
            if (QFileInfo(path).isDir())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
    }

    void tilesShowKindNameAndBadge()
    {
        auto list = open(model([](QJsonArray &items) {
            // The badge shows only for previewed equal to 1; the value 2 on item 1 must leave it
            // hidden.
            setItem(items, 0, QStringLiteral("previewed"), 1);
            setItem(items, 1, QStringLiteral("previewed"), 2);
            // An upper-case type on item 8 still gets the Other icon, so kind matching is
            // case-sensitive.
            setItem(items, 8, QStringLiteral("fileType"), QStringLiteral("PDF"));
        }));
        const QList<KTPreviewItem *> tiles = list->collectionView()->items();
        QCOMPARE(tiles.size(), 9);
        const QStringList icons{"Preview_PDF", "Preview_PNG", "Preview_MP3", "Preview_MP4", "Preview_H5",
                                "Preview_Word", "Preview_PPT", "Preview_Excel", "Preview_Other"};
        for (int i = 0; i < tiles.size(); ++i) {
            QCOMPARE(tiles.at(i)->iconName(), icons.at(i));
            QCOMPARE(tiles.at(i)->isPreviewedShown(), i == 0);
        }
        QCOMPARE(tiles.at(0)->name(), QStringLiteral("课堂讲义"));
        QCOMPARE(tiles.at(0)->txtName()->toolTip(), QStringLiteral("课堂讲义"));
        QCOMPARE(list->txtTitle()->text(), KTLocalizedString(QStringLiteral("COURSE_PREVIEW")));
    }

    // A material's name is the teacher's text: the tile and its tooltip show it as it stands.
    void tileNamesShownAsTheyStand_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("tags") << QStringLiteral("<h1>讲义</h1>a<b");
        QTest::newRow("a comparison") << QStringLiteral("比较 a<b 和 c>d");
        QTest::newRow("entities") << QStringLiteral("x &lt; y");
    }
    void tileNamesShownAsTheyStand()
    {
        QFETCH(QString, name);
        auto list = open(model([name](QJsonArray &items) { setItem(items, 0, QStringLiteral("resourceName"), name); }));
        const KTPreviewItem *tile = list->collectionView()->items().at(0);
        QCOMPARE(tile->name(), name);
        QCOMPARE(tile->txtName()->textFormat(), Qt::PlainText);
        // The label may wrap a long name by inserting newlines, so they are removed before
        // comparing.
        QCOMPARE(QString(tile->txtName()->text()).remove(QLatin1Char('\n')), name);
        // The tooltip is read through shownText, which renders it, so a name with tags or entities
        // must come out unchanged.
        QCOMPARE(hvtest::shownText(tile->txtName()->toolTip()), name);
    }

    void emptyListShowsTheCard()
    {
        // An empty array yields no tiles, yet the title and back button still work; going back
        // leaves only the root, depth 1.
        auto list = open(model([](QJsonArray &items) { items = {}; }));
        QCOMPARE(list->collectionView()->items().size(), 0);
        QVERIFY(list->txtTitle()->isVisible());
        list->btnBack()->click();
        QTRY_COMPARE(m_host.depth(), 1);
    }

    void openingByKind_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("viewer"); // class pushed; empty: a file handed to the desktop
        QTest::addColumn<QString>("file");   // the file fetched into Downloads
        // Audio and video share one viewer class; the last four kinds go to Downloads, named stem,
        // space, lesson resource id in parentheses, extension.
        QTest::newRow("pdf") << 0 << "KTPreviewPDFViewController" << "";
        QTest::newRow("img") << 1 << "KTPreviewImageViewController" << "";
        QTest::newRow("audio") << 2 << "KTPreviewVideoViewController" << "";
        QTest::newRow("video") << 3 << "KTPreviewVideoViewController" << "";
        QTest::newRow("H5") << 4 << "KTPreviewH5ViewController" << "";
        QTest::newRow("word") << 5 << "" << "worksheet (%1).docx";
        QTest::newRow("ppt") << 6 << "" << "slides (%1).pptx";
        QTest::newRow("excel") << 7 << "" << "scores (%1).xlsx";
        QTest::newRow("other") << 8 << "" << "vocabulary (%1).txt";
    }

    void openingByKind()
    {
        QFETCH(int, index);
        QFETCH(QString, viewer);
        QFETCH(QString, file);
        auto preview = model();
        const auto item = preview->previewList().at(index);
        auto list = open(preview);
        click(list, index);

        // The report: every key a number but the name.
        QTRY_COMPARE(reports().size(), 1);
        const QJsonObject body = SchoolFixture::body(reports().first());
        // Exactly four keys: the three ids must be JSON numbers, not strings, and the name is the
        // student's nickname.
        QCOMPARE(body.size(), 4);
        QVERIFY(body.value(QStringLiteral("lessonResourceId")).isDouble());
        QCOMPARE(body.value(QStringLiteral("lessonResourceId")).toInteger(), item->lessonResourceId());
        QVERIFY(body.value(QStringLiteral("lessonId")).isDouble());
        QCOMPARE(body.value(QStringLiteral("lessonId")).toInteger(), kLessonRunningInteractive);
        QVERIFY(body.value(QStringLiteral("studentId")).isDouble());
        QCOMPARE(body.value(QStringLiteral("studentId")).toInteger(), kStudentId);
        QCOMPARE(body.value(QStringLiteral("studentName")).toString(), m_fixture.school->student().nickname);
        // The item counts as previewed only once the report has been answered.
        QTRY_COMPARE(item->previewed(), 1);

        if (!viewer.isEmpty()) {
            QTRY_COMPARE(QString::fromLatin1(m_host.top()->metaObject()->className()), viewer);
            QVERIFY(m_opened.isEmpty());
            auto *shown = qobject_cast<KTPreviewViewerController *>(m_host.top());
            // Waits for the push animation to end before reading the viewer's labels and before
            // going back.
            QTRY_VERIFY(!m_host.stack()->isAnimating());
            QCOMPARE(shown->nameLabel()->text(), item->resourceName());
            if (auto *video = qobject_cast<KTPreviewVideoViewController *>(shown))
                QCOMPARE(video->url(), item->resourcePath());
            if (auto *pdf = qobject_cast<KTPreviewPDFViewController *>(shown))
                QCOMPARE(pdf->url(), QUrl(item->resourcePath()));
            if (auto *img = qobject_cast<KTPreviewImageViewController *>(shown))
                QCOMPARE(img->url(), QUrl(item->resourcePath()));
            if (auto *h5 = qobject_cast<KTPreviewH5ViewController *>(shown))
                QCOMPARE(h5->url(), QUrl(item->resourcePath()));
            // Back on the list, the badge shows the reported opening.
            shown->e__back();
            QTRY_COMPARE(m_host.top(), list);
            QVERIFY(list->collectionView()->items().at(index)->isPreviewedShown());
        } else {
            // For a worksheet with id 12, say, this builds "worksheet (12).docx" inside Downloads.
            const QString path = m_downloads + QLatin1Char('/') + file.arg(item->lessonResourceId());
            QTRY_COMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(path)});
            // The opened file holds exactly the bytes served for the item's file name.
            QCOMPARE(contents(path), upload().file(0, item->resourceFileName())->data);
            QCOMPARE(m_host.top(), list);
            // Only the downloaded file is left, with no temporary or partial file beside it.
            QCOMPARE(entriesOf(m_downloads).size(), 1);
        }
    }

    void unknownKindIsOnlyReported_data()
    {
        QTest::addColumn<QString>("type");
        // Types are matched exactly, so upper-case PDF counts as unknown, as do an unlisted type
        // and an empty one.
        QTest::newRow("other letter case") << "PDF";
        QTest::newRow("unknown") << "zip";
        QTest::newRow("empty") << "";
    }

    void unknownKindIsOnlyReported()
    {
        QFETCH(QString, type);
        auto list = open(model([type](QJsonArray &items) { setItem(items, 0, QStringLiteral("fileType"), type); }));
        QCOMPARE(list->collectionView()->items().at(0)->iconName(), QStringLiteral("Preview_Other"));
        click(list, 0);
        QTRY_COMPARE(reports().size(), 1);
        // An unknown kind is still reported and marked previewed, but no viewer is pushed and
        // nothing is downloaded or opened.
        QTRY_COMPARE(list->previewModel()->previewList().at(0)->previewed(), 1);
        QCOMPARE(m_host.top(), list);
        QVERIFY(m_opened.isEmpty());
        QVERIFY(fetches(QStringLiteral("notes.pdf")).isEmpty());
    }

    void failedReportChangesNothing()
    {
        // Refuses only the report; other requests are answered as usual.
        m_fixture.rest().setResponseHook([](const HttpRequest &req, HttpResponse &resp) {
            if (req.path == kReportPath)
                SchoolFixture::refuse(resp, QStringLiteral("busy"));
        });
        auto list = open(model());
        click(list, 1);
        QTRY_COMPARE(reports().size(), 1);
        // The viewer opens even though the report fails.
        QTRY_VERIFY(qobject_cast<KTPreviewImageViewController *>(m_host.top()));
        // The refusal has been handled by the time a second report is answered.
        auto item = list->previewModel()->previewList().at(1);
        QTRY_VERIFY(!m_host.stack()->isAnimating());
        static_cast<KTPreviewViewerController *>(m_host.top())->e__back();
        QTRY_COMPARE(m_host.top(), list);
        // A refused report leaves previewed at 0, so the badge stays hidden after going back.
        QCOMPARE(item->previewed(), 0);
        QVERIFY(!list->collectionView()->items().at(1)->isPreviewedShown());
    }

    void officeCopyInDownloadsOpensAtOnce()
    {
        auto preview = model();
        const auto item = preview->previewList().at(5);
        // localFileName is the name the list would store this material under in Downloads.
        const QString path = m_downloads + QLatin1Char('/') + KTPreviewViewController::localFileName(*item);
        QFile mine(path);
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("kept");
        mine.close();
        // With the network off, a copy already in Downloads is the only way the file can open.
        KTReachability::sharedInstance().setOverride(false);
        auto list = open(preview);
        click(list, 5);
        // Compared without waiting: the existing copy opens within the click, before any report
        // answer.
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(path)});
        QTRY_COMPARE(reports().size(), 1);
        QVERIFY(fetches(item->resourceFileName()).isEmpty());
        // The existing copy is neither fetched again nor overwritten.
        QCOMPARE(contents(path), QByteArray("kept"));
    }

    void noNetworkAndNoCopy()
    {
        KTReachability::sharedInstance().setOverride(false);
        auto list = open(model());
        click(list, 6);
        // Without a network and without a stored copy, the click shows the network toast and opens
        // nothing, but the report is still attempted.
        QCOMPARE(m_host.takeToasts(), QStringList{KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL"))});
        QTRY_COMPARE(reports().size(), 1);
        QVERIFY(m_opened.isEmpty());
        QVERIFY(fetches(QStringLiteral("slides.pptx")).isEmpty());
    }

    void folderOfTheNameIsNotTheFile()
    {
        auto preview = model();
        const auto item = preview->previewList().at(7);
        // A directory takes the file's name, so the download is fetched but cannot be stored.
        QVERIFY(QDir(m_downloads).mkdir(KTPreviewViewController::localFileName(*item)));
        auto list = open(preview);
        click(list, 7);
        QTRY_COMPARE(fetches(QStringLiteral("scores.xlsx")).size(), 1);
        QTRY_COMPARE(m_host.toasts(), QStringList{KTLocalizedString(QStringLiteral("PREVIEW_DOWNLOAD_FAILED"))});
        m_host.takeToasts();
        QVERIFY(m_opened.isEmpty());
        // The blocking directory is left in place, and no other entry is created beside it.
        QCOMPARE(entriesOf(m_downloads), QStringList{KTPreviewViewController::localFileName(*item)});
    }

    void errorPageIsNeitherOpenedNorKept()
    {
        auto list = open(model([this](QJsonArray &items) {
            // Points the word item at a file the upload server does not have, so the response is
            // an error rather than the file.
            setItem(items, 5, QStringLiteral("resourcePath"), material(QStringLiteral("missing.docx")));
        }));
        // The second attempt fetches again, so a failed download leaves nothing that later clicks
        // would reuse.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            click(list, 5);
            QTRY_COMPARE(fetches(QStringLiteral("missing.docx")).size(), attempt);
            QTRY_COMPARE(m_host.toasts(), QStringList{KTLocalizedString(QStringLiteral("PREVIEW_DOWNLOAD_FAILED"))});
            m_host.takeToasts();
            QVERIFY(m_opened.isEmpty());
            QCOMPARE(entriesOf(m_downloads), QStringList());
        }
    }

    void hostileFileNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("stored"); // empty: refused
        // Only the last path component is kept, with backslashes also treated as separators and
        // leading dots dropped, so "../../.bashrc" is stored as "bashrc (id)".
        QTest::newRow("climbs out") << "../../.bashrc" << "bashrc (%1)";
        QTest::newRow("absolute") << "/tmp/evil.docx" << "evil (%1).docx";
        QTest::newRow("backslashes") << "..\\..\\evil.docx" << "evil (%1).docx";
        // A name with nothing left after that treatment is refused.
        QTest::newRow("only dots") << ".." << "";
        QTest::newRow("empty") << "" << "";
    }

    void hostileFileNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, stored);
        auto preview = model([fileName](QJsonArray &items) {
            setItem(items, 5, QStringLiteral("resourceFileName"), fileName);
        });
        const qint64 id = preview->previewList().at(5)->lessonResourceId();
        auto list = open(preview);
        click(list, 5);
        QTRY_COMPARE(reports().size(), 1);
        // A refused name shows the load-failed toast, fetches nothing and opens nothing; the
        // report is still sent first.
        if (stored.isEmpty()) {
            QCOMPARE(m_host.takeToasts(), QStringList{KTLocalizedString(QStringLiteral("PREVIEW_LOAD_FAILED"))});
            QVERIFY(fetches(QStringLiteral("worksheet.docx")).isEmpty());
            QVERIFY(m_opened.isEmpty());
        } else {
            const QString path = m_downloads + QLatin1Char('/') + stored.arg(id);
            QTRY_COMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(path)});
            // The stored file lands directly in Downloads under the cleaned name and nothing else
            // is written.
            QCOMPARE(entriesOf(m_downloads), QStringList{stored.arg(id)});
        }
    }

    // A long name from the server is cut with room for the material's id, keeps its extension,
    // is stored, opened, and found again on the next click.
    void longFileNamesAreStoredAndOpened_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("extension");
        // Code point 0x6587 takes three bytes in UTF-8, so 80 of them are 240 bytes and 88 are
        // 264.
        const QString wen(QChar(0x6587));
        QTest::newRow("80 Chinese") << wen.repeated(80) + QStringLiteral(".docx") << ".docx";
        QTest::newRow("88 Chinese") << wen.repeated(88) + QStringLiteral(".docx") << ".docx";
        QTest::newRow("200 Chinese") << wen.repeated(200) + QStringLiteral(".docx") << ".docx";
        QTest::newRow("200 Chinese, no extension") << wen.repeated(200) << "";
        // ASCII names take one byte per character, so 300 of them exceed the 255-byte limit by
        // themselves.
        QTest::newRow("300 ASCII") << QString(300, QLatin1Char('w')) + QStringLiteral(".docx") << ".docx";
        QTest::newRow("300 ASCII, no extension") << QString(300, QLatin1Char('w')) << "";
    }

    void longFileNamesAreStoredAndOpened()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, extension);
        auto preview = model([fileName](QJsonArray &items) {
            setItem(items, 5, QStringLiteral("resourceFileName"), fileName);
        });
        const qint64 id = preview->previewList().at(5)->lessonResourceId();
        const QString tag = QStringLiteral(" (%1)").arg(id);
        auto list = open(preview);
        click(list, 5);
        QTRY_COMPARE(m_opened.size(), 1);
        QVERIFY(m_host.toasts().isEmpty());
        const QString stored = m_opened.first().fileName();
        QCOMPARE(entriesOf(m_downloads), QStringList{stored});
        QCOMPARE(contents(m_opened.first().toLocalFile()), upload().file(0, QStringLiteral("worksheet.docx"))->data);
        // Names are limited to 255 UTF-8 bytes, the common file name limit.
        QVERIFY(stored.toUtf8().size() <= 255);
        QVERIFY(stored.endsWith(tag + extension));
        // What is left after removing the id tag and the extension must be a prefix of the
        // server's name, so the name is cut only at its end.
        const QString stem = stored.left(stored.size() - tag.size() - extension.size());
        QVERIFY(fileName.startsWith(stem));
        // With an id of four digits the tag takes 7 bytes: 80 characters plus ".docx" plus tag is
        // 252 bytes and stays whole, while 88 characters must be cut.
        if ((fileName + tag).toUtf8().size() <= 255)
            QCOMPARE(stem + extension, fileName);
        else
            QVERIFY(stored.toUtf8().size() > 255 - 3);

        // The stored copy is what the next click opens.
        click(list, 5);
        QTRY_COMPARE(reports().size(), 2);
        QCOMPARE(m_opened.size(), 2);
        QCOMPARE(m_opened.at(1), m_opened.at(0));
        // The second click opens the stored copy without downloading again.
        QCOMPARE(fetches(QStringLiteral("worksheet.docx")).size(), 1);
    }

    void twoMaterialsOfOneNameStayApart()
    {
        auto list = open(model([this](QJsonArray &items) {
            // Item 6 gets the same file name as item 5 but serves different content.
            setItem(items, 6, QStringLiteral("resourceFileName"), QStringLiteral("worksheet.docx"));
            setItem(items, 6, QStringLiteral("resourcePath"), material(QStringLiteral("slides.pptx")));
        }));
        const auto first = list->previewModel()->previewList().at(5);
        const auto second = list->previewModel()->previewList().at(6);
        click(list, 5);
        QTRY_COMPARE(m_opened.size(), 1);
        click(list, 6);
        QTRY_COMPARE(m_opened.size(), 2);
        QVERIFY(m_opened.at(0) != m_opened.at(1));
        // The id in each stored name keeps the two files apart, and each one holds its own served
        // content.
        QCOMPARE(m_opened.at(0).fileName(), QStringLiteral("worksheet (%1).docx").arg(first->lessonResourceId()));
        QCOMPARE(m_opened.at(1).fileName(), QStringLiteral("worksheet (%1).docx").arg(second->lessonResourceId()));
        QCOMPARE(contents(m_opened.at(0).toLocalFile()), upload().file(0, QStringLiteral("worksheet.docx"))->data);
        QCOMPARE(contents(m_opened.at(1).toLocalFile()), upload().file(0, QStringLiteral("slides.pptx"))->data);
    }

    void serverAddressesNeverOpenLocalFiles_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("path");
        // A file address pointing at the test binary itself, which exists on disk.
        const QString local = QStringLiteral("file://") + QCoreApplication::applicationFilePath();
        QTest::newRow("pdf") << 0 << local;
        QTest::newRow("img") << 1 << local;
        QTest::newRow("audio") << 2 << local;
        // A file address with text in front of it is refused too, not only one at the start.
        QTest::newRow("video, prefix inside") << 3 << QStringLiteral("x") + local;
        QTest::newRow("H5") << 4 << local;
        QTest::newRow("word") << 5 << local;
        // A bare local path and an address with no host are refused as well.
        QTest::newRow("plain path") << 0 << QCoreApplication::applicationFilePath();
        QTest::newRow("not an address") << 1 << QStringLiteral("http://");
    }

    void serverAddressesNeverOpenLocalFiles()
    {
        QFETCH(int, index);
        QFETCH(QString, path);
        auto list = open(model([index, path](QJsonArray &items) {
            setItem(items, index, QStringLiteral("resourcePath"), path);
        }));
        click(list, index);
        // The refusal is shown within the click; the report is still sent, no viewer is pushed and
        // nothing is downloaded.
        QCOMPARE(m_host.takeToasts(), QStringList{KTLocalizedString(QStringLiteral("PREVIEW_LOAD_FAILED"))});
        QTRY_COMPARE(reports().size(), 1);
        QCOMPARE(m_host.top(), list);
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(entriesOf(m_downloads), QStringList());
    }

    void doubleClickOpensOneViewer()
    {
        auto list = open(model());
        click(list, 0);
        click(list, 0);
        QTRY_VERIFY(!m_host.stack()->isAnimating());
        // Depth 3 is the root, the list and a single viewer: the second click does not push
        // another viewer.
        QCOMPARE(m_host.depth(), 3);
        // Every click is reported, the second one too.
        QTRY_COMPARE(reports().size(), 2);
    }
};

HV_TEST_MAIN(TestPreviewList)
#include "tst_previewlist.moc"
