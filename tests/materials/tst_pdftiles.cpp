#include "MaterialsFixture.h"
#include "materials/KTPdfView.h"
#include "materials/KTPreviewPDFViewController.h"
#include "platform/KTReachability.h"
#include "shell/KTButton.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QWindow>

// The PDF view draws what is in sight from small tiles rendered off the interface thread: the
// page's marks land where the page has them at every zoom and turn, the tiles stay small and
// within their budget at any zoom and on a screen of any pixel ratio, a zoom shows the stretched
// tiles at once and keeps the middle of the view in place, a tile rendered for an earlier zoom,
// turn or document is never shown, a scanned page is rendered once for all its tiles in sight,
// and leaving never waits for a render. CTest runs it again at the scales 1.25, 1.5 and 2.
class TestPdfTiles : public QObject {
    Q_OBJECT
    MainWindowHost m_host;
    QTemporaryDir m_dir;
    QString m_boxPath;   // two A4 pages, a black box on the first
    QString m_blackPath; // one A4 page, all black
    QString m_scanPath;  // two A4 pages, each one large grainy picture; the box on the first
    static constexpr QRectF kBox{100, 200, 50, 80}; // points on the upright first page
    static constexpr QSizeF kA4{595, 842};
    static constexpr qreal kScanDpi = 144;

    // Renders of the library, counted for each page, and renders held open on request.
    QMutex m_rendersMutex;
    QList<int> m_renders; // the page of each render
    QSemaphore m_release;
    std::atomic<bool> m_holdRenders{false};
    std::atomic<bool> m_heldOpen{false};

    int renders()
    {
        QMutexLocker lock(&m_rendersMutex);
        return int(m_renders.size());
    }

    QList<int> takeRenders()
    {
        QMutexLocker lock(&m_rendersMutex);
        return std::exchange(m_renders, {});
    }

    QString writePdf(const QString &name, int pages, const std::function<void(QPainter &)> &draw)
    {
        const QString path = m_dir.filePath(name);
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72); // painter units are points
        QPainter painter(&writer);
        draw(painter);
        for (int page = 1; page < pages; ++page)
            writer.newPage();
        painter.end();
        return path;
    }

    // Two pages as a scanner gives them, one picture a page at 144 dpi: light grain all over,
    // and the box in black on the first, on whole pixels of the picture.
    QString writeScan(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        QPainter painter(&writer);
        const qreal f = kScanDpi / 72.0;
        for (int page = 0; page < 2; ++page) {
            QImage scan(qRound(kA4.width() * f), qRound(kA4.height() * f), QImage::Format_RGB32);
            QRandomGenerator grain(page + 1);
            for (int y = 0; y < scan.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(scan.scanLine(y));
                for (int x = 0; x < scan.width(); ++x) {
                    const int g = 225 + int(grain.bounded(30));
                    line[x] = qRgb(g, g - 4, g - 10);
                }
            }
            if (page == 0) {
                QPainter p(&scan);
                p.fillRect(QRectF(kBox.topLeft() * f, kBox.size() * f), Qt::black);
            } else {
                writer.newPage();
            }
            painter.drawImage(QRectF(QPointF(0, 0), kA4), scan);
        }
        painter.end();
        return path;
    }

    KTPreviewPDFViewController *open(const QString &path)
    {
        auto *viewer = KTBaseViewController::create<KTPreviewPDFViewController>(QUrl::fromLocalFile(path),
                                                                                QStringLiteral("box.pdf"));
        QSignalSpy loaded(viewer, &KTPreviewPDFViewController::documentLoaded);
        m_host.push(viewer);
        if (loaded.isEmpty() && !loaded.wait(10000))
            return nullptr;
        return loaded.first().first().toBool() ? viewer : nullptr;
    }

    // Where the box is in the view now, after the first page's turn.
    static QRectF boxInView(const KTPdfView *view)
    {
        const QRectF b = kBox;
        QRectF turned = b;
        QSizeF page = kA4;
        switch (view->pageRotation(0)) {
        case 90:
            turned = QRectF(kA4.height() - b.bottom(), b.left(), b.height(), b.width());
            page.transpose();
            break;
        case 180:
            turned = QRectF(kA4.width() - b.right(), kA4.height() - b.bottom(), b.width(), b.height());
            break;
        case 270:
            turned = QRectF(b.top(), kA4.width() - b.right(), b.height(), b.width());
            page.transpose();
            break;
        }
        const QRect r = view->pageRect(0);
        const qreal fx = r.width() / page.width();
        const qreal fy = r.height() / page.height();
        return QRectF(r.left() + turned.left() * fx - view->horizontalScrollBar()->value(),
                      r.top() + turned.top() * fy - view->verticalScrollBar()->value(), turned.width() * fx,
                      turned.height() * fy);
    }

    // Scrolls `corner` of the box to the middle of the view (as near as the bars go).
    static QPointF middleOf(const KTPdfView *view)
    {
        return QPointF(view->viewport()->width() / 2.0, view->viewport()->height() / 2.0);
    }

    static void bringToMiddle(KTPdfView *view, bool topLeft)
    {
        const QRectF box = boxInView(view);
        const QPointF corner = topLeft ? box.topLeft() : box.bottomRight();
        const QPointF shift = corner - middleOf(view);
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + qRound(shift.x()));
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + qRound(shift.y()));
    }

    // A grab holds device pixels; `at` is a place in the view.
    static QRgb pixelAt(const QImage &shot, const QPointF &at)
    {
        return shot.pixel((at * shot.devicePixelRatio()).toPoint());
    }
    static bool dark(const QImage &shot, const QPointF &at) { return qGray(pixelAt(shot, at)) < 60; }
    static bool light(const QImage &shot, const QPointF &at) { return qGray(pixelAt(shot, at)) > 200; }

    // The view shows black just inside the box and white just outside it, wherever that is in
    // sight; `margin` is how far inside and outside the samples lie.
    static bool boxDrawn(KTPdfView *view, qreal margin, QString *why)
    {
        const QImage shot = view->viewport()->grab().toImage();
        const QRectF box = boxInView(view);
        const QRectF sight = QRectF(QPointF(0, 0), shot.deviceIndependentSize()).adjusted(1, 1, -1, -1);
        const QRectF inside = box.adjusted(margin, margin, -margin, -margin);
        const QRectF outside = box.adjusted(-margin, -margin, margin, margin);
        int in = 0;
        int out = 0;
        for (const QPointF &p : {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight(),
                                 inside.center()}) {
            if (!sight.contains(p))
                continue;
            ++in;
            if (!dark(shot, p)) {
                *why = QStringLiteral("not black inside the box at %1,%2").arg(p.x()).arg(p.y());
                return false;
            }
        }
        for (const QPointF &p : {outside.topLeft(), outside.topRight(), outside.bottomLeft(), outside.bottomRight(),
                                 QPointF(outside.center().x(), outside.top()), QPointF(outside.left(), outside.center().y()),
                                 QPointF(outside.center().x(), outside.bottom()), QPointF(outside.right(), outside.center().y())}) {
            if (!sight.contains(p))
                continue;
            ++out;
            if (!light(shot, p)) {
                *why = QStringLiteral("not white outside the box at %1,%2").arg(p.x()).arg(p.y());
                return false;
            }
        }
        if (in == 0 || out == 0) {
            *why = QStringLiteral("the box's edge is not in sight");
            return false;
        }
        return true;
    }

    // Every tile is one of the current scale and turn.
    static bool onlyCurrentTiles(const KTPdfView *view)
    {
        bool current = true;
        view->tiles().forEach([&](const KTPdfTileKey &key, const QImage &) {
            current = current && key.scale == view->scaleFactor() * view->devicePixelRatioF()
                && key.rotation == view->pageRotation(key.page);
        });
        return current;
    }

    // Device bytes of one screen of the view.
    static qint64 screenBytes(const KTPdfView *view)
    {
        const qreal dpr = view->devicePixelRatioF();
        return qint64(qCeil(view->viewport()->width() * dpr)) * qCeil(view->viewport()->height() * dpr) * 4;
    }

    // The pages the view shows some of now.
    static QList<int> pagesInSight(const KTPdfView *view)
    {
        const QRect visible(QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()),
                            view->viewport()->size());
        QList<int> pages;
        for (int page = 0; page < view->pageCount(); ++page) {
            if (view->pageRect(page).intersects(visible))
                pages.append(page);
        }
        return pages;
    }

    void moveWindowTo(QScreen *screen)
    {
        QWidget *window = m_host.window->mainWindow();
        window->windowHandle()->setScreen(screen);
    }

public:
    // A second screen with one and a half times the pixel ratio of the first.
    static void initMain()
    {
        if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen"))
            return;
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/screens.json");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(R"({"screens": [
            {"name": "one", "x": 0, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96},
            {"name": "wide", "x": 1600, "y": 0, "width": 2400, "height": 1500, "logicalDpi": 144, "logicalBaseDpi": 96}
        ]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_host.start());
        KTReachability::sharedInstance().setOverride(true);
        m_boxPath = writePdf(QStringLiteral("box.pdf"), 2, [](QPainter &p) { p.fillRect(kBox, Qt::black); });
        m_blackPath = writePdf(QStringLiteral("black.pdf"), 1,
                               [](QPainter &p) { p.fillRect(QRectF(QPointF(0, 0), kA4), Qt::black); });
        m_scanPath = writeScan(QStringLiteral("scan.pdf"));
        KTPdfTileRenderer::setRenderHookForTesting([this](int page, const QRect &) {
            {
                QMutexLocker lock(&m_rendersMutex);
                m_renders.append(page);
            }
            if (m_holdRenders) {
                m_heldOpen = true;
                // Never for ever: a test that waits for the render fails instead of hanging.
                m_release.tryAcquire(1, 15000);
                m_heldOpen = false;
            }
        });
    }

    void cleanupTestCase()
    {
        KTPdfTileRenderer::setRenderHookForTesting({});
        m_host.stop();
    }

    void cleanup()
    {
        KTPdfTileRenderer::holdForTesting(false);
        m_holdRenders = false;
        m_release.release();
        m_host.popToRoot();
        if (m_host.window->mainWindow()->screen() != QGuiApplication::primaryScreen())
            moveWindowTo(QGuiApplication::primaryScreen());
    }

    void marksLandWhereThePageHasThem_data()
    {
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("turns");
        QTest::newRow("fitted") << 0 << 0;
        QTest::newRow("7 presses") << 7 << 0;
        QTest::newRow("30 presses") << 30 << 0;
        QTest::newRow("turned, 3 presses") << 3 << 1;
        QTest::newRow("turned twice, 30 presses") << 30 << 2;
        QTest::newRow("turned three times, 12 presses") << 12 << 3;
        QTest::newRow("200 presses, where the zoom stops") << 200 << 0;
    }

    void marksLandWhereThePageHasThem()
    {
        QFETCH(int, presses);
        QFETCH(int, turns);
        auto *viewer = open(m_boxPath);
        QVERIFY(viewer);
        KTPdfView *view = viewer->pdfView();
        for (int i = 0; i < turns; ++i)
            viewer->rotateButton()->click();
        QCOMPARE(view->pageRotation(0), turns * 90);
        for (int i = 0; i < presses; ++i)
            viewer->zoomInButton()->click();
        // Both corners, which lie at other places within their tiles.
        for (bool topLeft : {true, false}) {
            bringToMiddle(view, topLeft);
            QTRY_VERIFY(view->isFullyRendered());
            QString why;
            QVERIFY2(boxDrawn(view, 3, &why), qPrintable(why));
        }
    }

    // However far the student zooms, no tile is larger than a tile's side and the tiles kept
    // stay within about two screens of pixels, also while scrolling over the zoomed pages.
    void largeZoomKeepsTilesBounded()
    {
        auto *viewer = open(m_boxPath);
        QVERIFY(viewer);
        KTPdfView *view = viewer->pdfView();
        qreal expected = view->scaleFactor();
        for (int i = 0; i < 30; ++i) {
            viewer->zoomInButton()->click();
            expected *= 1.1;
        }
        QVERIFY(qFuzzyCompare(view->scaleFactor(), expected)); // no cap on the zoom
        QVERIFY(view->pageRect(0).width() > 15000);
        QVERIFY(view->tiles().budget() <= 2 * screenBytes(view)); // two screens of pixels
        QScrollBar *h = view->horizontalScrollBar();
        QScrollBar *v = view->verticalScrollBar();
        const QList<QPointF> stops{{0, 0}, {0.5, 0.1}, {1, 0.3}, {0.2, 0.45}, {0.7, 0.6}, {0, 1}, {0.5, 0.5}};
        for (const QPointF &stop : stops) {
            h->setValue(int(h->maximum() * stop.x()));
            v->setValue(int(v->maximum() * stop.y()));
            QTRY_VERIFY(view->isFullyRendered());
            QVERIFY(view->tiles().count() > 0);
            QVERIFY(view->tiles().bytes() <= view->tiles().budget());
            view->tiles().forEach([](const KTPdfTileKey &, const QImage &image) {
                QVERIFY(image.width() <= KTPdfView::kTileSize && image.height() <= KTPdfView::kTileSize);
            });
        }
    }

    // A press repaints at once with the tiles of the scale before, stretched, before the tiles
    // of the new scale have been rendered.
    void zoomShowsStretchedTilesAtOnce()
    {
        auto *viewer = open(m_boxPath);
        QVERIFY(viewer);
        KTPdfView *view = viewer->pdfView();
        viewer->zoomInButton()->click();
        bringToMiddle(view, true);
        QTRY_VERIFY(view->isFullyRendered());
        KTPdfTileRenderer::holdForTesting(true);
        viewer->zoomInButton()->click();
        QString why;
        QVERIFY2(boxDrawn(view, 4, &why), qPrintable(why));
        QVERIFY(!view->isFullyRendered());
        KTPdfTileRenderer::holdForTesting(false);
        QTRY_VERIFY(view->isFullyRendered());
        QVERIFY2(boxDrawn(view, 3, &why), qPrintable(why));
    }

    // A tile already on its way when the zoom, the turn or the document changes arrives later
    // and is dropped.
    void staleTilesAreDropped_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("zoom") << "zoom";
        QTest::newRow("turn") << "turn";
        QTest::newRow("other document") << "document";
    }

    void staleTilesAreDropped()
    {
        QFETCH(QString, change);
        KTPdfTileRenderer::holdForTesting(true);
        auto *viewer = open(m_blackPath);
        QVERIFY(viewer);
        KTPdfView *view = viewer->pdfView();
        QTRY_COMPARE(KTPdfTileRenderer::heldForTesting(), 1); // a black tile is on its way
        QPdfDocument other;
        if (change == QLatin1String("zoom")) {
            viewer->zoomInButton()->click();
        } else if (change == QLatin1String("turn")) {
            viewer->rotateButton()->click();
        } else {
            QCOMPARE(other.load(m_boxPath), QPdfDocument::Error::None);
            view->setDocument(&other, m_boxPath);
        }
        // Only the tile of before goes through and reaches the view.
        QVERIFY(view->grab().size().isValid());
        KTPdfTileRenderer::passOneForTesting();
        QTRY_COMPARE(KTPdfTileRenderer::heldForTesting(), 1);
        QCoreApplication::sendPostedEvents(view, QEvent::MetaCall);
        QCOMPARE(view->tiles().count(), 0);

        KTPdfTileRenderer::holdForTesting(false);
        QTRY_VERIFY(view->isFullyRendered());
        QVERIFY(view->tiles().count() > 0);
        QVERIFY(onlyCurrentTiles(view));
        if (change == QLatin1String("document")) {
            bringToMiddle(view, true);
            QTRY_VERIFY(view->isFullyRendered());
            QString why;
            QVERIFY2(boxDrawn(view, 3, &why), qPrintable(why));
            // Nothing black beside the box.
            const QImage shot = view->viewport()->grab().toImage();
            const QRect page = view->pageRect(0).translated(-view->horizontalScrollBar()->value(),
                                                            -view->verticalScrollBar()->value())
                & QRect(QPoint(0, 0), shot.deviceIndependentSize().toSize());
            const QRectF box = boxInView(view).adjusted(-3, -3, 3, 3);
            for (int y = page.top(); y <= page.bottom(); y += 8) {
                for (int x = page.left(); x <= page.right(); x += 8) {
                    if (!box.contains(QPointF(x, y)))
                        QVERIFY2(light(shot, QPointF(x, y)), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                }
            }
        }
    }

    // A press keeps the spot at the middle of the view in place, across and down.
    void zoomKeepsTheMiddle()
    {
        auto *viewer = open(m_boxPath);
        QVERIFY(viewer);
        KTPdfView *view = viewer->pdfView();
        for (int i = 0; i < 10; ++i)
            viewer->zoomInButton()->click();
        const QPointF shift = boxInView(view).center() - middleOf(view);
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + qRound(shift.x()));
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + qRound(shift.y()));
        QVERIFY((boxInView(view).center() - middleOf(view)).manhattanLength() < 2);
        for (KTButton *button : {viewer->zoomInButton(), viewer->zoomInButton(), viewer->zoomOutButton()}) {
            button->click();
            const QPointF off = boxInView(view).center() - middleOf(view);
            QVERIFY2(qAbs(off.x()) <= 1.5 && qAbs(off.y()) <= 1.5,
                     qPrintable(QStringLiteral("the middle moved by %1,%2").arg(off.x()).arg(off.y())));
        }
    }

    // A scanned page costs its decoding at every render of the library: each page in sight is
    // rendered once for all its tiles (and those just around), whatever the zoom or turn.
    void scannedPageRenderedOnceForWhatIsInSight_data()
    {
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("turns");
        QTest::addColumn<bool>("between"); // the view scrolled to where two pages meet
        QTest::newRow("opened") << 0 << 0 << false;
        QTest::newRow("zoomed") << 6 << 0 << false;
        QTest::newRow("zoomed far") << 25 << 0 << false;
        QTest::newRow("turned") << 3 << 1 << false;
        QTest::newRow("two pages in sight") << 2 << 0 << true;
    }

    void scannedPageRenderedOnceForWhatIsInSight()
    {
        QFETCH(int, presses);
        QFETCH(int, turns);
        QFETCH(bool, between);
        takeRenders();
        auto *viewer = open(m_scanPath);
        QVERIFY(viewer);
        KTPdfView *view = viewer->pdfView();
        QTRY_VERIFY(view->isFullyRendered());
        for (int i = 0; i < turns; ++i)
            viewer->rotateButton()->click();
        for (int i = 1; i < presses; ++i)
            viewer->zoomInButton()->click();
        if (between) {
            QScrollBar *v = view->verticalScrollBar();
            v->setValue(view->pageRect(1).top() - view->viewport()->height() / 2);
        }
        if (presses > 0) {
            QTRY_VERIFY(view->isFullyRendered());
            takeRenders();
            viewer->zoomInButton()->click(); // at a scale not rendered before
        }
        QTRY_VERIFY(view->isFullyRendered());
        const QList<int> rendered = takeRenders();
        const QList<int> inSight = pagesInSight(view);
        if (between)
            QCOMPARE(inSight.size(), 2);
        // A page just out of sight may be rendered once for the tiles around the view.
        for (int page = 0; page < view->pageCount(); ++page) {
            const auto times = rendered.count(page);
            QVERIFY2(inSight.contains(page) ? times == 1 : times <= 1,
                     qPrintable(QStringLiteral("page %1 rendered %2 times").arg(page + 1).arg(times)));
        }
        if (view->pageRotation(0) == 0) {
            // The library smooths a picture drawn larger: its edges blur over a pixel of it.
            const qreal scanPixel = 72 / kScanDpi * view->pageRect(0).width() / kA4.width();
            QString why;
            bringToMiddle(view, true);
            QTRY_VERIFY(view->isFullyRendered());
            QVERIFY2(boxDrawn(view, 3 + scanPixel, &why), qPrintable(why));
        }
    }

    // Moved to a screen of another pixel ratio, which brings no resize, the view works its
    // budget out for that screen and settles there; and again when moved back.
    void budgetFollowsTheScreen()
    {
        QScreen *first = m_host.window->mainWindow()->screen();
        QScreen *other = nullptr;
        for (QScreen *screen : QGuiApplication::screens()) {
            if (screen->devicePixelRatio() != first->devicePixelRatio())
                other = screen;
        }
        if (!other)
            QSKIP("no screen of another pixel ratio");
        auto *viewer = open(m_boxPath);
        QVERIFY(viewer);
        KTPdfView *view = viewer->pdfView();
        for (int i = 0; i < 8; ++i)
            viewer->zoomInButton()->click();
        bringToMiddle(view, true);
        QTRY_VERIFY(view->isFullyRendered());
        for (QScreen *screen : {other, first}) {
            moveWindowTo(screen);
            QTRY_COMPARE(view->devicePixelRatioF(), screen->devicePixelRatio());
            QTRY_VERIFY(view->isFullyRendered());
            QVERIFY(view->tiles().budget() >= 2 * screenBytes(view));
            QVERIFY(view->tiles().bytes() <= view->tiles().budget());
            QString why;
            QVERIFY2(boxDrawn(view, 3, &why), qPrintable(why));
        }
    }

    // Tiles in sight at the last paint stay whatever the budget: dropping them would only have
    // the next paint ask for them again, without end.
    void tilesInSightOutlastTheBudget()
    {
        KTPdfTileCache cache;
        QImage tile(KTPdfView::kTileSize, KTPdfView::kTileSize, QImage::Format_RGB32);
        tile.fill(Qt::white);
        cache.setBudget(2 * tile.sizeInBytes());
        const auto key = [](int column) { return KTPdfTileKey{0, 0, 1.0, column, 0}; };
        cache.setPinned({key(0), key(1), key(2)});
        for (int column = 0; column < 4; ++column)
            cache.insert(key(column), tile, {});
        QCOMPARE(cache.count(), 3);
        QVERIFY(cache.contains(key(0)) && cache.contains(key(1)) && cache.contains(key(2)));
        cache.setPinned({key(2)});
        cache.trim({});
        QCOMPARE(cache.count(), 2);
        QVERIFY(cache.contains(key(2)));
        QVERIFY(cache.bytes() <= cache.budget());
    }

    // Leaving while a page renders returns at once, whichever way the viewer goes: the renderer
    // finishes that render by itself, then closes the document the viewer showed, off the
    // interface thread, and goes.
    void leavingDoesNotWaitForARender_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Back") << "back";
        QTest::newRow("sign-out: the window hidden and replaced") << "sign-out";
        QTest::newRow("the window deleted as it is") << "deleted";
    }
    void leavingDoesNotWaitForARender()
    {
        QFETCH(QString, way);
        QPointer<KTPreviewPDFViewController> viewer = open(m_scanPath);
        QVERIFY(viewer);
        QTRY_VERIFY(viewer->pdfView()->isFullyRendered());
        auto closed = std::make_shared<std::atomic<bool>>(false);
        auto closedHere = std::make_shared<std::atomic<bool>>(false);
        connect(viewer->document(), &QObject::destroyed, this, [closed, closedHere] {
            *closedHere = QThread::currentThread() == QCoreApplication::instance()->thread();
            *closed = true;
        }, Qt::DirectConnection);
        m_release.tryAcquire(m_release.available());
        m_holdRenders = true;
        viewer->zoomInButton()->click();
        QTRY_VERIFY(m_heldOpen); // a render of the new scale is held open
        if (way == QLatin1String("back")) {
            m_host.popToRoot();
            QTRY_VERIFY(!viewer);
        } else {
            std::unique_ptr<KTMainWindowController> old = std::move(m_host.window);
            if (way == QLatin1String("sign-out")) {
                old->tearDownScreens();
                old->hideWindow();
            }
            QVERIFY(m_host.start());
            old.reset();
            QVERIFY(!viewer);
        }
        QVERIFY2(m_heldOpen, "leaving waited for the render");
        QVERIFY2(!*closed, "the document was closed on the interface thread");
        m_holdRenders = false;
        m_release.release();
        QTRY_VERIFY(*closed);
        QVERIFY(!*closedHere);
        QTRY_COMPARE(KTPdfTileRenderer::aliveForTesting(), 0);
    }
};

HV_TEST_MAIN(TestPdfTiles)
#include "tst_pdftiles.moc"
