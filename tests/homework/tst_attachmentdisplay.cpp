/*
 * Drives KTAttachmentDisplay::display with url, type and name maps against a fake school server
 * and a hosted main window. Each test then checks which viewer was pushed on the host's stack, or
 * which file URL reached the desktop opener. initTestCase points downloads at a test folder and
 * swaps the workspace opener for a recorder that fills m_opened. Before each test, init resets
 * that list, the stack, toasts, reachability and the Downloads folder, so every test starts at
 * root depth 1 with an empty folder.
 */
#include "../materials/MaterialsFixture.h"
#include "../timetable/SchoolFixture.h"
#include "homework/KTAttachmentDisplay.h"
#include "materials/KTFileDownloader.h"
#include "materials/KTPreviewImageViewController.h"
#include "materials/KTPreviewPDFViewController.h"
#include "materials/KTPreviewVideoViewController.h"
#include "platform/KTReachability.h"
#include "platform/KTWorkspace.h"
#include "shell/KTBundle.h"

#include <QTemporaryDir>

// A clicked picture or attachment of a question opens in its viewer, or with the desktop's
// application from the Downloads folder.
class TestAttachmentDisplay : public QObject {
    Q_OBJECT

    SchoolFixture m_fixture;
    MainWindowHost m_host;
    QString m_downloads;
    // URLs handed to the desktop opener, in call order.
    QList<QUrl> m_opened;
    QTemporaryDir m_local;

    QString served(const QString &name) const
    {
        return fake::UploadServer::fileUrl(m_fixture.school->upload().baseUrl(), 0, name).toString();
    }

    // Leaves "name" out only when name is null, not when it is empty. It then waits for the stack
    // to stop animating, so depth and top are settled.
    void display(const QString &url, int type, const QString &name = QString())
    {
        QVariantMap info{{QStringLiteral("url"), url}, {QStringLiteral("type"), type}};
        if (!name.isNull())
            info.insert(QStringLiteral("name"), name);
        KTAttachmentDisplay::display(info, m_host.stack());
        QTRY_VERIFY(!m_host.stack()->isAnimating());
    }

private slots:
    void initTestCase()
    {
        m_downloads = useTestDownloadsFolder();
        QVERIFY(m_fixture.start());
        QVERIFY(m_host.start());
        QVERIFY(m_local.isValid());
        // Replaces the real opener so no desktop application starts, and returning true lets
        // display treat every open as successful.
        KTWorkspace::setOpenerForTesting([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
        // Later checks on stored files read this folder, so the downloader must resolve to the
        // same path.
        QCOMPARE(KTFileDownloader::downloadsFolder(), m_downloads);
    }
    void cleanupTestCase()
    {
        KTWorkspace::setOpenerForTesting({});
        m_host.stop();
    }
    void init()
    {
        m_opened.clear();
        m_host.popToRoot();
        m_host.takeToasts();
        // Online by default; the offline tests set this to false themselves.
        KTReachability::sharedInstance().setOverride(true);
        for (const QString &entry : entriesOf(m_downloads))
            QFile::remove(m_downloads + QLatin1Char('/') + entry);
    }

    void viewersByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("viewer");
        QTest::newRow("picture") << 0 << "KTPreviewImageViewController";
        QTest::newRow("pdf") << 4 << "KTPreviewPDFViewController";
        QTest::newRow("audio") << 5 << "KTPreviewVideoViewController";
        QTest::newRow("video") << 6 << "KTPreviewVideoViewController";
        // Type 7 must push nothing, leaving only the root, so depth stays 1.
        QTest::newRow("unknown type does nothing") << 7 << "";
    }
    void viewersByType()
    {
        QFETCH(int, type);
        QFETCH(QString, viewer);
        // Every row uses the same PDF address and name, so only the type decides which viewer
        // appears.
        display(served(QStringLiteral("notes.pdf")), type, QStringLiteral("讲义 notes.pdf"));
        if (viewer.isEmpty()) {
            QCOMPARE(m_host.depth(), 1);
            return;
        }
        QCOMPARE(m_host.depth(), 2);
        QCOMPARE(QString::fromLatin1(m_host.top()->metaObject()->className()), viewer);
        // Only the PDF and media viewers expose the name, so the image row gets no name check.
        if (auto *pdf = qobject_cast<KTPreviewPDFViewController *>(m_host.top()))
            QCOMPARE(pdf->name(), QStringLiteral("讲义 notes.pdf"));
        if (auto *media = qobject_cast<KTPreviewVideoViewController *>(m_host.top())) {
            QCOMPARE(media->lessonName(), QStringLiteral("讲义 notes.pdf"));
            QCOMPARE(media->url(), served(QStringLiteral("notes.pdf")));
        }
        // Viewer types never go through the desktop opener.
        QVERIFY(m_opened.isEmpty());
    }

    void localAddressesAreDecodedFirst()
    {
        QFile file(m_local.filePath(QStringLiteral("my page.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The %20 must be decoded: the image viewer gets the local file URL of "my page.png",
        // which is the file created above.
        display(QStringLiteral("file://") + m_local.path() + QStringLiteral("/my%20page.png"), 0);
        auto *image = qobject_cast<KTPreviewImageViewController *>(m_host.top());
        QVERIFY(image);
        QCOMPARE(image->url(), QUrl::fromLocalFile(m_local.filePath(QStringLiteral("my page.png"))));

        m_host.popToRoot();
        display(QStringLiteral("file://") + m_local.path() + QStringLiteral("/my%20clip.mp3"), 5, QStringLiteral("x"));
        auto *media = qobject_cast<KTPreviewVideoViewController *>(m_host.top());
        QVERIFY(media);
        QCOMPARE(media->lessonName(), QStringLiteral("my clip.mp3"));
        QCOMPARE(media->url(), QStringLiteral("file://") + m_local.path() + QStringLiteral("/my clip.mp3"));
    }

    void localOfficeFileOpensWhereItLies()
    {
        // A local office file is opened in place. Nothing is copied into Downloads and nothing is
        // pushed.
        display(QStringLiteral("file://") + m_local.path() + QStringLiteral("/essay.docx"), 3, QStringLiteral("essay.docx"));
        QCOMPARE(m_opened, (QList<QUrl>{QUrl::fromLocalFile(m_local.path() + QStringLiteral("/essay.docx"))}));
        QVERIFY(entriesOf(m_downloads).isEmpty());
        QCOMPARE(m_host.depth(), 1);
    }

    void officeFileInDownloadsOpensWithoutNetwork()
    {
        QFile kept(m_downloads + QStringLiteral("/scores.xlsx"));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("older copy");
        kept.close();
        // Offline with a kept copy, the opener receives the Downloads file and no network toast
        // appears.
        KTReachability::sharedInstance().setOverride(false);
        m_fixture.rest().clearRequests();
        display(served(QStringLiteral("scores.xlsx")), 2, QStringLiteral("scores.xlsx"));
        QCOMPARE(m_opened, (QList<QUrl>{QUrl::fromLocalFile(m_downloads + QStringLiteral("/scores.xlsx"))}));
        QVERIFY(m_host.toasts().isEmpty());
    }

    void officeFileIsFetchedUnderAPlainName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "slides.pptx" << "slides.pptx";
        // The "../.." part is dropped, so the file lands in Downloads as "slides.pptx" and is the
        // folder's only entry.
        QTest::newRow("a path in the name stays inside Downloads") << "../../slides.pptx" << "slides.pptx";
    }
    void officeFileIsFetchedUnderAPlainName()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        display(served(QStringLiteral("slides.pptx")), 1, name);
        // The fetch completes asynchronously, so QTRY waits for the opener call.
        QTRY_COMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first(), QUrl::fromLocalFile(m_downloads + QLatin1Char('/') + stored));
        QCOMPARE(entriesOf(m_downloads), QStringList{stored});
    }

    void officeFileOffline()
    {
        KTReachability::sharedInstance().setOverride(false);
        display(served(QStringLiteral("slides.pptx")), 1, QStringLiteral("slides.pptx"));
        // Offline with no kept copy, exactly one NETWORK_ABNORMAL toast is shown and nothing
        // opens.
        QCOMPARE(m_host.toasts(), QStringList{KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL"))});
        QVERIFY(m_opened.isEmpty());
    }

    void anErrorPageIsNeverStoredNorOpened()
    {
        display(served(QStringLiteral("missing.docx")), 3, QStringLiteral("missing.docx"));
        // A request for missing.docx must end in the PREVIEW_DOWNLOAD_FAILED toast, with no file
        // written to Downloads and nothing opened.
        QTRY_COMPARE(m_host.toasts(), QStringList{KTLocalizedString(QStringLiteral("PREVIEW_DOWNLOAD_FAILED"))});
        QVERIFY(m_opened.isEmpty());
        QVERIFY(entriesOf(m_downloads).isEmpty());
    }
};

HV_TEST_MAIN(TestAttachmentDisplay)
#include "tst_attachmentdisplay.moc"
