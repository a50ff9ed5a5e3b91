/*
 * Runs the PDF viewer against a fake school server and a three-page PDF written at start.
 * initTestCase installs a response hook that fails fetches while m_failFetches is set, and a
 * folder picker that answers m_chosenFolder and counts its runs. init resets those flags and
 * drains recorded requests and toasts before each test, so every count and toast compared belongs
 * to that test alone. open and save spy on the controller's signals before acting and then wait
 * for the outcome. Remote documents come from upload slot 0, whose requests fetches() counts to
 * tell a display fetch from a save fetch.
 */
#include "MaterialsFixture.h"
#include "materials/KTPdfView.h"
#include "materials/KTPreviewPDFViewController.h"
#include "platform/KTReachability.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"

#include <QPainter>
#include <QFileDialog>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QScrollBar>
#include <QSignalSpy>

using fake::HttpRequest;
using fake::HttpResponse;

// The PDF viewer on a three-page document: counter, rotation, zoom, the two widths, and a
// saved copy.
class TestPdfViewer : public QObject {
    Q_OBJECT
    std::unique_ptr<fake::FakeSchool> m_school;
    MainWindowHost m_host;
    QTemporaryDir m_dir;
    QString m_pdfPath;
    QString m_chosenFolder; // what the folder dialog answers
    // Counts the picker's calls; init sets it back to zero before each test.
    int m_pickerRuns = 0;
    // Read by the response hook on every reply; a test can set it after opening, so only later
    // fetches fail.
    bool m_failFetches = false;

    // Address of `name` in upload slot 0 of the fake server, the slot that fetches() and the
    // saveCopy check read.
    QUrl served(const QString &name) const
    {
        return fake::UploadServer::fileUrl(m_school->upload().baseUrl(), 0, name);
    }

    // The spy exists before the push, so a documentLoaded sent during the push is still caught;
    // hence the isEmpty check before waiting. The viewer comes back only when the signal's success
    // flag equals expectLoaded, so with expectLoaded false a failed load returns the viewer and a
    // success returns null; no signal within 10 s also returns null.
    KTPreviewPDFViewController *open(const QUrl &url, const QString &name, bool expectLoaded = true)
    {
        auto *viewer = KTBaseViewController::create<KTPreviewPDFViewController>(url, name);
        QSignalSpy loaded(viewer, &KTPreviewPDFViewController::documentLoaded);
        m_host.push(viewer);
        if (loaded.isEmpty() && !loaded.wait(10000))
            return nullptr;
        if (loaded.first().first().toBool() != expectLoaded)
            return nullptr;
        return viewer;
    }

    // Saves a copy and waits for the outcome; false when none came.
    static bool save(KTPreviewPDFViewController *viewer, bool *ok, QString *path)
    {
        // Created before the click so a copySaved sent during the click is counted; argument 0 is
        // success, argument 1 the path.
        QSignalSpy saved(viewer, &KTPreviewPDFViewController::copySaved);
        viewer->downloadButton()->click();
        if (saved.isEmpty() && !saved.wait(10000))
            return false;
        *ok = saved.first().at(0).toBool();
        *path = saved.first().at(1).toString();
        return true;
    }

    // The dot is escaped because the path is matched as a pattern; only requests for notes.pdf in
    // slot 0 count.
    QList<HttpRequest> fetches() const { return m_school->upload().requestsTo(QStringLiteral("/files/0/notes\\.pdf")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_school = std::make_unique<fake::FakeSchool>();
        QVERIFY(m_school->start());
        QVERIFY(m_host.start());
        KTReachability::sharedInstance().setOverride(true);
        m_school->upload().setResponseHook([this](const HttpRequest &, HttpResponse &resp) {
            if (m_failFetches) {
                // A 500 with an HTML body, so the fetch gets neither success nor PDF bytes.
                resp.status = 500;
                resp.body = "<html>down</html>";
            }
        });
        // No real dialog opens while this is set; an empty m_chosenFolder acts as a cancelled
        // choice, as cancelledDialogDoesNothing shows.
        KTPreviewPDFViewController::setFolderPickerForTesting([this](QWidget *) {
            ++m_pickerRuns;
            return m_chosenFolder;
        });

        // Three A4 pages with a big page number each.
        m_pdfPath = m_dir.filePath(QStringLiteral("three.pdf"));
        QPdfWriter writer(m_pdfPath);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        for (int page = 1; page <= 3; ++page) {
            if (page > 1)
                writer.newPage();
            QFont font = painter.font();
            // A very large size so each page is mostly its own number.
            font.setPixelSize(2000);
            painter.setFont(font);
            painter.drawText(QRect(0, 0, writer.width(), writer.height()), Qt::AlignCenter, QString::number(page));
        }
        painter.end();
    }

    void cleanupTestCase()
    {
        KTPreviewPDFViewController::setFolderPickerForTesting({});
        m_host.stop();
    }

    void init()
    {
        m_failFetches = false;
        m_pickerRuns = 0;
        m_school->upload().clearRequests();
        // Drops toasts left from earlier tests so the later takeToasts comparisons see only this
        // test's.
        m_host.takeToasts();
    }

    void cleanup()
    {
        // Releases any request still held before the viewer is popped, so nothing stays pending
        // into the next test.
        m_school->upload().releaseHeld();
        m_host.popToRoot();
    }

    void counterFollowsEveryPageChange()
    {
        auto *viewer = open(QUrl::fromLocalFile(m_pdfPath), QStringLiteral("three.pdf"));
        QVERIFY(viewer);
        KTPdfView *view = viewer->pdfView();
        QCOMPARE(view->pageCount(), 3);
        QCOMPARE(viewer->pageTextField()->text(), QStringLiteral("1/3"));
        QCOMPARE(viewer->nameLabel()->text(), QStringLiteral("three.pdf"));
        // Scrolling, as the student does with the wheel or the bar.
        view->verticalScrollBar()->setValue(view->pageRect(1).top());
        QCOMPARE(viewer->pageTextField()->text(), QStringLiteral("2/3"));
        // At the bar's end the counter shows the last page.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QCOMPARE(viewer->pageTextField()->text(), QStringLiteral("3/3"));
        // Pages are counted from zero here, so page 0 shows as "1/3".
        view->goToPage(0);
        QCOMPARE(viewer->pageTextField()->text(), QStringLiteral("1/3"));
    }

    void rotateTurnsOnlyTheCurrentPage()
    {
        auto *viewer = open(QUrl::fromLocalFile(m_pdfPath), QStringLiteral("three.pdf"));
        QVERIFY(viewer);
        KTPdfView *view = viewer->pdfView();
        view->goToPage(1);
        QCOMPARE(view->currentPage(), 1);
        // Kept to check that four turns, a full circle, give back exactly this size.
        const QSize upright = view->pageRect(1).size();
        QVERIFY(upright.height() > upright.width());
        // Each press adds 90 degrees to the current page only; after 270 it wraps to 0.
        const QList<int> expected{90, 180, 270, 0};
        for (int degrees : expected) {
            viewer->rotateButton()->click();
            QCOMPARE(view->currentPage(), 1);
            QCOMPARE(view->pageRotation(1), degrees);
            QCOMPARE(view->pageRotation(0), 0);
            QCOMPARE(view->pageRotation(2), 0);
            if (degrees == 90)
                QVERIFY(view->pageRect(1).width() > view->pageRect(1).height());
        }
        QCOMPARE(view->pageRect(1).size(), upright);
    }

    void zoomAndWidths()
    {
        auto *viewer = open(QUrl::fromLocalFile(m_pdfPath), QStringLiteral("three.pdf"));
        QVERIFY(viewer);
        KTPdfView *view = viewer->pdfView();
        QWidget *content = view->parentWidget();
        // At first the view is inset 80 px at each side and 60 px from the top, fitted to its
        // width.
        QCOMPARE(view->geometry(), QRect(80, 60, content->width() - 160, content->height() - 60));
        QVERIFY(view->autoScales());
        const qreal fitted = view->scaleFactor();
        viewer->zoomInButton()->click();
        viewer->zoomInButton()->click();
        // Two presses multiply by 1.1 twice, 1.21; one press out multiplies by 0.9, giving 1.089
        // and not 1.1, so zoom in and out are not inverse.
        QVERIFY(qAbs(view->scaleFactor() - fitted * 1.21) < 1e-9);
        QVERIFY(!view->autoScales());
        viewer->zoomOutButton()->click();
        QVERIFY(qAbs(view->scaleFactor() - fitted * 1.21 * 0.9) < 1e-9);

        viewer->screenButton()->click();
        QVERIFY(viewer->bFull());
        QCOMPARE(view->geometry(), QRect(0, 60, content->width(), content->height() - 60));
        QVERIFY(view->autoScales());
        const qreal fullWidth = view->scaleFactor();
        QVERIFY(fullWidth > fitted);
        viewer->screenButton()->click();
        QVERIFY(!viewer->bFull());
        // After the first press the button alternates between full width and a 300 px inset at
        // each side; the 80 px inset is seen only before it.
        QCOMPARE(view->geometry(), QRect(300, 60, content->width() - 600, content->height() - 60));
        QVERIFY(view->scaleFactor() < fitted);
        viewer->screenButton()->click();
        QCOMPARE(view->geometry().left(), 0);
        // Coming back to full width gives the same scale as before, so fitting depends only on the
        // width.
        QVERIFY(qAbs(view->scaleFactor() - fullWidth) < 1e-9);
    }

    void remoteDocumentIsFetchedFirst()
    {
        // The shown name differs from the served file's name; the document is fetched once before
        // it is shown.
        auto *viewer = open(served(QStringLiteral("notes.pdf")), QStringLiteral("课堂讲义"));
        QVERIFY(viewer);
        QCOMPARE(viewer->pdfView()->pageCount(), 3);
        QCOMPARE(fetches().size(), 1);
        QCOMPARE(viewer->pageTextField()->text(), QStringLiteral("1/3"));
    }

    // Zoom presses while the document is still on its way change nothing: it opens fitted,
    // and zooms from there once shown.
    void zoomBeforeTheDocumentArrives()
    {
        // Keeps the notes.pdf request pending until releaseHeld, so the viewer has no document
        // meanwhile.
        m_school->upload().holdRequestsTo(QStringLiteral("/files/0/notes\\.pdf"));
        auto *viewer = KTBaseViewController::create<KTPreviewPDFViewController>(served(QStringLiteral("notes.pdf")),
                                                                                QStringLiteral("notes.pdf"));
        QSignalSpy loaded(viewer, &KTPreviewPDFViewController::documentLoaded);
        m_host.push(viewer);
        QTRY_VERIFY(viewer->zoomInButton() && fetches().size() == 1);
        KTPdfView *view = viewer->pdfView();
        // Both the button clicks and direct calls to the zoom slots, so neither way may change the
        // scale before the document is there.
        for (int i = 0; i < 120; ++i) {
            viewer->zoomInButton()->click();
            viewer->zoomInPDF();
        }
        viewer->zoomOutButton()->click();
        viewer->zoomOutPDF();
        QCOMPARE(view->pageCount(), 0); // still on its way
        QVERIFY(!viewer->zoomInButton()->isEnabled() && !viewer->zoomOutButton()->isEnabled());
        m_school->upload().releaseHeld();
        QVERIFY(loaded.wait(10000));
        QVERIFY(loaded.first().first().toBool());
        QVERIFY(view->autoScales());
        // Fitted scale is the viewport width less a margin on each side over the page width in
        // points: with a 760 px viewport and a 20 px margin, 720 / 595 ≈ 1.21.
        const qreal fitted
            = (view->viewport()->width() - 2 * KTPdfView::kMargin) / view->document()->pagePointSize(0).width();
        QVERIFY(qAbs(view->scaleFactor() - fitted) < 1e-9);
        QVERIFY(viewer->zoomInButton()->isEnabled() && viewer->zoomOutButton()->isEnabled());
        viewer->zoomInButton()->click();
        // One press from exactly fitted shows the 121 presses and two presses out before arrival
        // left no trace.
        QVERIFY(qAbs(view->scaleFactor() - fitted * 1.1) < 1e-9);
    }

    void unreadableDocuments_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("error page") << "404";
        QTest::newRow("not a PDF") << "garbage";
    }

    void unreadableDocuments()
    {
        QFETCH(QString, kind);
        // missing.pdf is never served, so the fetch fails; the garbage row replaces this with a
        // local file that is not a PDF.
        QUrl url = served(QStringLiteral("missing.pdf"));
        if (kind == QLatin1String("garbage")) {
            QFile f(m_dir.filePath(QStringLiteral("garbage.pdf")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a pdf at all");
            f.close();
            url = QUrl::fromLocalFile(f.fileName());
        }
        auto *viewer = open(url, QStringLiteral("x"), false);
        QVERIFY(viewer);
        QCOMPARE(viewer->pdfView()->pageCount(), 0);
        // Nothing loaded leaves the counter empty rather than "0/0".
        QCOMPARE(viewer->pageTextField()->text(), QString());
        if (kind == QLatin1String("404"))
            QCOMPARE(m_host.takeToasts(), QStringList{KTLocalizedString(QStringLiteral("PREVIEW_LOAD_FAILED"))});
    }

    void saveCopy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // file name in the chosen folder
        QTest::newRow("name without extension") << "课堂讲义" << "课堂讲义";
        // Path parts are dropped down to the last name, so the copy cannot leave the chosen
        // folder.
        QTest::newRow("climbs out of the folder") << "../x" << "x";
        QTest::newRow("absolute") << "/tmp/notes.pdf" << "notes.pdf";
        // When the shown name leaves no usable file name, the served file's name is used.
        QTest::newRow("nothing usable: the address's name") << ".." << "notes.pdf";
    }

    void saveCopy()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QTemporaryDir parent;
        const QString folder = parent.filePath(QStringLiteral("chosen"));
        QVERIFY(QDir().mkpath(folder));
        m_chosenFolder = folder;
        auto *viewer = open(served(QStringLiteral("notes.pdf")), name);
        QVERIFY(viewer);
        bool ok = false;
        QString path;
        QVERIFY(save(viewer, &ok, &path));
        QVERIFY(ok);
        QCOMPARE(path, folder + QLatin1Char('/') + expected);
        QCOMPARE(entriesOf(folder), QStringList{expected});
        // The parent holding only the folder proves that "../x" wrote nothing outside it.
        QCOMPARE(entriesOf(parent.path()), QStringList{QStringLiteral("chosen")});
        QFile copy(path);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The copy is byte for byte the served file.
        QCOMPARE(copy.readAll(), m_school->upload().file(0, QStringLiteral("notes.pdf"))->data);
        QCOMPARE(m_host.takeToasts(), QStringList{KTLocalizedString(QStringLiteral("PDF_SAVED"))});
    }

    void existingFileIsLeftAlone()
    {
        QTemporaryDir folder;
        m_chosenFolder = folder.path();
        // A file already named as the copy would be; the save must fail and keep its contents.
        QFile mine(folder.filePath(QStringLiteral("notes.pdf")));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
        mine.close();
        auto *viewer = open(served(QStringLiteral("notes.pdf")), QStringLiteral("notes.pdf"));
        QVERIFY(viewer);
        bool ok = true;
        QString path;
        QVERIFY(save(viewer, &ok, &path));
        QVERIFY(!ok);
        // No second fetch: the clash is found before any transfer starts.
        QCOMPARE(fetches().size(), 1); // only the document shown
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("mine"));
        QCOMPARE(m_host.takeToasts(), QStringList{KTLocalizedString(QStringLiteral("PDF_SAVE_EXISTS"))});
    }

    void failedTransferSavesNothing()
    {
        QTemporaryDir folder;
        m_chosenFolder = folder.path();
        auto *viewer = open(served(QStringLiteral("notes.pdf")), QStringLiteral("notes.pdf"));
        QVERIFY(viewer);
        // Set after open so the display fetch succeeded; the save's own fetch, the second, gets
        // the 500.
        m_failFetches = true;
        bool ok = true;
        QString path;
        QVERIFY(save(viewer, &ok, &path));
        QVERIFY(!ok);
        QCOMPARE(fetches().size(), 2);
        // A failed transfer leaves no partial file behind.
        QCOMPARE(entriesOf(folder.path()), QStringList());
        QCOMPARE(m_host.takeToasts(), QStringList{KTLocalizedString(QStringLiteral("PDF_SAVE_FAILED"))});
    }

    void cancelledDialogDoesNothing()
    {
        // An empty answer: the picker runs once and then nothing is fetched, signalled or toasted.
        m_chosenFolder.clear();
        auto *viewer = open(served(QStringLiteral("notes.pdf")), QStringLiteral("notes.pdf"));
        QVERIFY(viewer);
        QSignalSpy saved(viewer, &KTPreviewPDFViewController::copySaved);
        viewer->downloadButton()->click();
        QCOMPARE(m_pickerRuns, 1);
        QCOMPARE(saved.size(), 0);
        QCOMPARE(fetches().size(), 1);
        QCOMPARE(m_host.takeToasts(), QStringList());
    }

    // The desktop's folder dialog leaves the viewer running under it; its answer saves the
    // copy, or nothing once the viewer has left meanwhile.
    void desktopFolderDialog_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::newRow("answered") << false;
        QTest::newRow("viewer left meanwhile") << true;
    }
    void desktopFolderDialog()
    {
        QFETCH(bool, leave);
        // With no picker set, the real folder dialog opens under the viewer.
        KTPreviewPDFViewController::setFolderPickerForTesting({});
        QTemporaryDir folder;
        QPointer<KTPreviewPDFViewController> viewer = open(QUrl::fromLocalFile(m_pdfPath), QStringLiteral("three"));
        QVERIFY(viewer);
        QSignalSpy saved(viewer.data(), &KTPreviewPDFViewController::copySaved);
        viewer->downloadButton()->click();
        QPointer<QFileDialog> dialog = m_host.window->mainWindow()->findChild<QFileDialog *>();
        // The picker is put back at once, so later tests get it again even if a check below ends
        // this test early.
        KTPreviewPDFViewController::setFolderPickerForTesting([this](QWidget *) {
            ++m_pickerRuns;
            return m_chosenFolder;
        });
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(saved.size(), 0);
        if (leave) {
            m_host.popToRoot();
            QTRY_VERIFY(!viewer);
        }
        dialog->setDirectory(folder.path());
        // Called through QDialog, where accept is public; the call still reaches the file dialog's
        // own accept.
        static_cast<QDialog *>(dialog.data())->accept();
        QTRY_VERIFY(!dialog);
        if (leave) {
            // With the viewer gone, the answer writes nothing and raises no toast.
            QVERIFY(hvtest::waitPastTimers(0));
            QCOMPARE(entriesOf(folder.path()), QStringList());
            QCOMPARE(m_host.takeToasts(), QStringList());
        } else {
            QTRY_COMPARE(saved.size(), 1);
            QVERIFY(saved.first().at(0).toBool());
            // The copy takes the shown name "three" as it stands, with no extension added.
            QCOMPARE(entriesOf(folder.path()), QStringList{QStringLiteral("three")});
        }
    }

    void localDocumentIsCopied()
    {
        QTemporaryDir folder;
        m_chosenFolder = folder.path();
        auto *viewer = open(QUrl::fromLocalFile(m_pdfPath), QStringLiteral("three"));
        QVERIFY(viewer);
        bool ok = false;
        QString path;
        QVERIFY(save(viewer, &ok, &path));
        QVERIFY(ok);
        QCOMPARE(entriesOf(folder.path()), QStringList{QStringLiteral("three")});
        QPdfDocument copy;
        // A copy of a local document is a whole PDF that loads with all three pages.
        QCOMPARE(copy.load(path), QPdfDocument::Error::None);
        QCOMPARE(copy.pageCount(), 3);
    }
};

HV_TEST_MAIN(TestPdfViewer)
#include "tst_pdfviewer.moc"
