#include "MaterialsFixture.h"
#include "materials/KTPdfView.h"
#include "materials/KTPreviewPDFViewController.h"
#include "platform/KTReachability.h"
#include "shell/KTButton.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QScrollBar>
#include <QSignalSpy>

// The PDF view draws what is in sight from small tiles rendered off the interface thread: the
// page's marks land where the page has them at every zoom and turn, the tiles stay small and
// within their budget at any zoom, a zoom shows the stretched tiles at once, and a tile rendered
// for an earlier zoom, turn or document is never shown.
class TestPdfTiles : public QObject {
    Q_OBJECT
    MainWindowHost m_host;
    QTemporaryDir m_dir;
    QString m_boxPath;   // two A4 pages, a black box on the first
    QString m_blackPath; // one A4 page, all black
    static constexpr QRectF kBox{100, 200, 50, 80}; // points on the upright first page
    static constexpr QSizeF kA4{595, 842};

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
    static void bringToMiddle(KTPdfView *view, bool topLeft)
    {
        const QRectF box = boxInView(view);
        const QPointF corner = topLeft ? box.topLeft() : box.bottomRight();
        const QPointF shift = corner - QPointF(view->viewport()->width() / 2.0, view->viewport()->height() / 2.0);
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + qRound(shift.x()));
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + qRound(shift.y()));
    }

    static bool dark(const QImage &shot, const QPointF &at) { return qGray(shot.pixel(at.toPoint())) < 60; }
    static bool light(const QImage &shot, const QPointF &at) { return qGray(shot.pixel(at.toPoint())) > 200; }

    // The view shows black just inside the box and white just outside it, wherever that is in
    // sight; `margin` is how far inside and outside the samples lie.
    static bool boxDrawn(KTPdfView *view, qreal margin, QString *why)
    {
        const QImage shot = view->viewport()->grab().toImage();
        const QRectF box = boxInView(view);
        const QRectF sight = QRectF(shot.rect()).adjusted(1, 1, -1, -1);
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

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_host.start());
        KTReachability::sharedInstance().setOverride(true);
        m_boxPath = writePdf(QStringLiteral("box.pdf"), 2, [](QPainter &p) { p.fillRect(kBox, Qt::black); });
        m_blackPath = writePdf(QStringLiteral("black.pdf"), 1,
                               [](QPainter &p) { p.fillRect(QRectF(QPointF(0, 0), kA4), Qt::black); });
    }

    void cleanupTestCase() { m_host.stop(); }

    void cleanup()
    {
        KTPdfTileRenderer::holdForTesting(false);
        m_host.popToRoot();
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
        const qint64 screen = qint64(view->viewport()->width()) * view->viewport()->height() * 4;
        QVERIFY(view->tiles().budget() <= 2 * screen); // two screens of pixels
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
                & shot.rect();
            const QRectF box = boxInView(view).adjusted(-3, -3, 3, 3);
            for (int y = page.top(); y <= page.bottom(); y += 8) {
                for (int x = page.left(); x <= page.right(); x += 8) {
                    if (!box.contains(QPointF(x, y)))
                        QVERIFY2(light(shot, QPointF(x, y)), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                }
            }
        }
    }
};

HV_TEST_MAIN(TestPdfTiles)
#include "tst_pdftiles.moc"
