// The PDF view on two three-page handouts, a drawn one (text and shapes) and a scanned one (one
// large photo-like picture a page). For the drawn handout: resident memory of the fitted view
// against the view after 30 presses of zoom-in (and after scrolling over the zoomed pages), and
// the time from a press to the view's repaint and to the last tile in sight. For the scanned
// one, side by side in one run: the fitted view until every tile in sight is rendered against
// one render of the whole page at the same size, each zoom press against one render of the part
// in sight, and how long leaving the view holds the interface while a page renders. Never part
// of the tests.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_pdfzoom

#include "materials/KTPdfView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Text, rules and shapes on three A4 pages, like a handout.
void writeHandout(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter p(&writer);
    for (int page = 0; page < 3; ++page) {
        if (page > 0)
            writer.newPage();
        QFont title = p.font();
        title.setPixelSize(90);
        p.setFont(title);
        p.drawText(QRect(0, 0, writer.width(), 160), Qt::AlignCenter, QStringLiteral("Unit %1: Fractions").arg(page + 1));
        QFont body = p.font();
        body.setPixelSize(42);
        p.setFont(body);
        int y = 260;
        for (int line = 0; line < 48; ++line, y += 60)
            p.drawText(120, y, QStringLiteral("%1. When the denominators are the same, add the numerators and keep "
                                              "the denominator; 3/8 + 2/8 = 5/8.").arg(line + 1));
        p.setPen(QPen(Qt::darkBlue, 6));
        p.drawRect(120, y, writer.width() - 240, 500);
        p.setBrush(QColor(200, 80, 60));
        for (int i = 0; i < 6; ++i)
            p.drawPie(160 + i * 330, y + 80, 300, 300, 0, (i + 1) * 60 * 16);
        p.setBrush(Qt::NoBrush);
    }
}

// A photo of a page as a scanner gives it: 2480 x 3508 pixels (A4 at 300 dpi) of paper shading,
// printed lines, a picture with soft colours, and grain over everything.
QImage scannedPage(int page)
{
    QImage image(2480, 3508, QImage::Format_RGB32);
    image.fill(QColor(238, 234, 224));
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient shade(0, 0, image.width(), image.height());
        shade.setColorAt(0, QColor(246, 243, 235));
        shade.setColorAt(1, QColor(214, 208, 196));
        p.fillRect(image.rect(), shade);
        QFont font = p.font();
        font.setPixelSize(46);
        p.setFont(font);
        p.setPen(QColor(40, 40, 48));
        for (int line = 0; line < 30; ++line)
            p.drawText(180, 300 + line * 70, QStringLiteral("Page %1, line %2: photosynthesis turns light, water and "
                                                           "carbon dioxide into sugar.").arg(page + 1).arg(line + 1));
        QRadialGradient sky(QPointF(1240, 2900), 1300);
        sky.setColorAt(0, QColor(250, 200, 120));
        sky.setColorAt(0.5, QColor(90, 140, 200));
        sky.setColorAt(1, QColor(30, 60, 110));
        p.fillRect(QRect(180, 2450, 2120, 900), sky);
        p.setBrush(QColor(40, 110, 60));
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 7; ++i)
            p.drawEllipse(QPointF(320 + i * 300, 3200 - (i % 3) * 60), 220, 160);
    }
    QRandomGenerator grain(7 + page);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int d = int(grain.bounded(3)) - 1;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                           std::clamp(qBlue(c) + d, 0, 255));
        }
    }
    return image;
}

void writeScan(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    QPainter p(&writer);
    for (int page = 0; page < 3; ++page) {
        if (page > 0)
            writer.newPage();
        p.drawImage(QRect(0, 0, writer.width(), writer.height()), scannedPage(page));
    }
}

// Runs the events until `done`; false after a minute.
template <typename Done>
bool spinUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!done())
            QThread::usleep(200);
    }
    return true;
}

// Runs the events until no tile has come for `quietMs` (the tiles ahead of the view included).
void settle(const KTPdfView &view, int quietMs = 200)
{
    QElapsedTimer quiet;
    quiet.start();
    int count = view.tiles().count();
    qint64 bytes = view.tiles().bytes();
    while (quiet.elapsed() < quietMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
        if (view.tiles().count() != count || view.tiles().bytes() != bytes) {
            count = view.tiles().count();
            bytes = view.tiles().bytes();
            quiet.restart();
        }
    }
}

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The view at the size of the viewer's document area in a 1280 x 800 window (80 on each side,
// 60 for the title bar), shown and painted once, its paints counted.
struct ShownView {
    PaintCounter counter;
    KTPdfView view;

    ShownView()
    {
        view.resize(1120, 740);
        view.show();
        view.viewport()->installEventFilter(&counter);
        spinUntil([this] { return counter.paints > 0; });
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

double highest(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// Milliseconds `work` takes, the median of three runs: the yardsticks vary more from one run to
// the next than the view's renders do.
template <typename Work>
double medianOfThree(Work work)
{
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(msSince(timer));
    }
    return median(times);
}

// Device pixels of `page` as the view draws it now.
QSize devicePage(const KTPdfView &view, int page)
{
    const QSizeF points = view.document()->pagePointSize(page);
    const qreal scale = view.scaleFactor() * view.devicePixelRatioF();
    return QSize(int(std::lround(points.width() * scale)), int(std::lround(points.height() * scale)));
}

// One render of the library of what is in sight of each page, as a program that draws only
// the view's part of the page would do it: the yardstick of a zoom press.
void renderInSight(const KTPdfView &view, QPdfDocument &document)
{
    const QRect visible(QPoint(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value()),
                        view.viewport()->size());
    const qreal dpr = view.devicePixelRatioF();
    for (int page = 0; page < view.pageCount(); ++page) {
        const QRect r = view.pageRect(page);
        const QRect seen = visible & r;
        if (seen.isEmpty())
            continue;
        const QSize device = devicePage(view, page);
        const QRect clip = QRect(int(std::floor((seen.left() - r.left()) * dpr)),
                                 int(std::floor((seen.top() - r.top()) * dpr)), int(std::ceil(seen.width() * dpr)),
                                 int(std::ceil(seen.height() * dpr)))
            & QRect(QPoint(0, 0), device);
        // Qt 6.4 draws a clip of n pixels at (n - 1)/n of the scale asked for.
        QPdfDocumentRenderOptions options;
        options.setScaledSize(QSize(int(std::lround(device.width() * qreal(clip.width()) / (clip.width() - 1))),
                                    int(std::lround(device.height() * qreal(clip.height()) / (clip.height() - 1)))));
        options.setScaledClipRect(clip);
        const QImage image = document.render(page, clip.size(), options);
        if (image.isNull())
            std::fprintf(stderr, "the part in sight cannot be rendered\n");
    }
}

struct DrawnFigures {
    double bare = 0, fitted = 0, zoomed = 0, highest = 0;
    std::vector<double> toRepaint, toAllTiles, scrollRepaint;
    qreal scale = 0;
    QSize page;
    double keptMiB = 0, budgetMiB = 0, screenMiB = 0;
};

bool measureDrawn(const QString &path, DrawnFigures &f)
{
    ShownView shown;
    KTPdfView &view = shown.view;
    const PaintCounter &counter = shown.counter;
    f.bare = residentMiB();

    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None) {
        std::fprintf(stderr, "the handout cannot be read\n");
        return false;
    }
    view.setDocument(&document, path);
    if (!spinUntil([&] { return view.isFullyRendered(); }))
        return false;
    QThread::msleep(300);
    QCoreApplication::processEvents();
    f.fitted = residentMiB();
    f.screenMiB = view.viewport()->width() * view.viewport()->height() * view.devicePixelRatioF()
        * view.devicePixelRatioF() * 4 / (1024.0 * 1024.0);

    for (int press = 0; press < 30; ++press) {
        const int paints = counter.paints;
        QElapsedTimer timer;
        timer.start();
        view.setScaleFactor(view.scaleFactor() * 1.1); // what the zoom-in button does
        spinUntil([&] { return counter.paints > paints; });
        f.toRepaint.push_back(msSince(timer));
        if (!spinUntil([&] { return view.isFullyRendered(); }))
            return false;
        f.toAllTiles.push_back(msSince(timer));
    }
    QThread::msleep(300);
    QCoreApplication::processEvents();
    f.zoomed = residentMiB();

    // Across the zoomed pages, waiting at each place for what is in sight.
    f.highest = f.zoomed;
    QScrollBar *h = view.horizontalScrollBar();
    QScrollBar *v = view.verticalScrollBar();
    for (int step = 0; step <= 40; ++step) {
        const int paints = counter.paints;
        QElapsedTimer timer;
        timer.start();
        h->setValue(h->maximum() * (step % 5) / 4);
        v->setValue(int(qint64(v->maximum()) * step / 40));
        spinUntil([&] { return counter.paints > paints; });
        f.scrollRepaint.push_back(msSince(timer));
        spinUntil([&] { return view.isFullyRendered(); });
        f.highest = std::max(f.highest, residentMiB());
    }
    f.scale = view.scaleFactor();
    f.page = view.pageRect(0).size();
    f.keptMiB = view.tiles().bytes() / (1024.0 * 1024.0);
    f.budgetMiB = view.tiles().budget() / (1024.0 * 1024.0);
    view.setDocument(nullptr);
    return true;
}

struct ScannedFigures {
    double fileMiB = 0;
    std::vector<double> wholePage, fitted; // side by side, a pair a round
    std::vector<double> toRepaint, toAllTiles, inSight;
    std::vector<double> leaving;
};

bool measureScanned(const QString &path, ScannedFigures &f)
{
    f.fileMiB = QFileInfo(path).size() / (1024.0 * 1024.0);
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None) {
        std::fprintf(stderr, "the scanned handout cannot be read\n");
        return false;
    }
    // The yardstick renders from a document of its own, as the view's renderer does.
    QPdfDocument yardstick;
    yardstick.load(path);

    // Fitted, three times, each beside one render of the whole first page at the same size.
    for (int round = 0; round < 3; ++round) {
        ShownView shown;
        KTPdfView &view = shown.view;
        QElapsedTimer timer;
        timer.start();
        view.setDocument(&document, path);
        if (!spinUntil([&] { return view.isFullyRendered(); }))
            return false;
        f.fitted.push_back(msSince(timer));
        settle(view);
        const QSize size = devicePage(view, 0);
        f.wholePage.push_back(medianOfThree([&] { yardstick.render(0, size); }));
        view.setDocument(nullptr);
    }

    ShownView shown;
    KTPdfView &view = shown.view;
    const PaintCounter &counter = shown.counter;
    view.setDocument(&document, path);
    if (!spinUntil([&] { return view.isFullyRendered(); }))
        return false;
    settle(view);
    for (int press = 0; press < 12; ++press) {
        const int paints = counter.paints;
        QElapsedTimer timer;
        timer.start();
        view.setScaleFactor(view.scaleFactor() * 1.1);
        spinUntil([&] { return counter.paints > paints; });
        f.toRepaint.push_back(msSince(timer));
        if (!spinUntil([&] { return view.isFullyRendered(); }))
            return false;
        f.toAllTiles.push_back(msSince(timer));
        settle(view);
        f.inSight.push_back(medianOfThree([&] { renderInSight(view, yardstick); }));
    }
    view.setDocument(nullptr);

    // Leaving while a zoomed page renders: the view and the document go as the viewer's Back
    // takes them away.
    for (int round = 0; round < 3; ++round) {
        auto opened = std::make_unique<QPdfDocument>();
        opened->load(path);
        auto leaving = std::make_unique<ShownView>();
        KTPdfView &view = leaving->view;
        view.setDocument(opened.get(), path);
        if (!spinUntil([&] { return view.isFullyRendered(); }))
            return false;
        settle(view);
        view.setScaleFactor(view.scaleFactor() * 1.1);
        QCoreApplication::processEvents();
        QThread::msleep(30); // the render of the new scale is under way
        QElapsedTimer timer;
        timer.start();
        view.closeDocument(std::move(opened));
        leaving.reset();
        f.leaving.push_back(msSince(timer));
        QThread::msleep(800);
        QCoreApplication::processEvents();
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString drawnPath = dir.filePath(QStringLiteral("handout.pdf"));
    writeHandout(drawnPath);
    const QString scanPath = dir.filePath(QStringLiteral("scan.pdf"));
    writeScan(scanPath);

    DrawnFigures d;
    if (!measureDrawn(drawnPath, d))
        return 1;
    ScannedFigures s;
    if (!measureScanned(scanPath, s))
        return 1;

    std::printf("PDF view, three-page drawn handout, view 1120x740 (one screen of pixels: %.1f MiB)\n", d.screenMiB);
    std::printf("resident: no document %.1f MiB, fitted %.1f MiB, after 30 zoom presses %.1f MiB "
                "(+%.1f MiB), highest while scrolling the zoomed pages %.1f MiB (+%.1f MiB)\n",
                d.bare, d.fitted, d.zoomed, d.zoomed - d.fitted, d.highest, d.highest - d.fitted);
    std::printf("scale after 30 presses %.1f (page %d x %d pixels); tiles kept %.1f MiB of a %.1f MiB budget\n",
                d.scale, d.page.width(), d.page.height(), d.keptMiB, d.budgetMiB);
    std::printf("zoom press to repaint: median %.1f ms, max %.1f ms; to every tile in sight: median %.1f ms, "
                "max %.1f ms\n",
                median(d.toRepaint), highest(d.toRepaint), median(d.toAllTiles), highest(d.toAllTiles));
    std::printf("scroll step on the zoomed pages to repaint: median %.1f ms, max %.1f ms\n", median(d.scrollRepaint),
                highest(d.scrollRepaint));

    std::printf("PDF view, three-page scanned handout (2480x3508 pictures, %.1f MiB), view 1120x740\n", s.fileMiB);
    std::vector<double> fittedRatio;
    for (size_t i = 0; i < s.fitted.size(); ++i)
        fittedRatio.push_back(s.fitted.at(i) / s.wholePage.at(i));
    std::printf("fitted, to every tile in sight: median %.0f ms against one render of the whole page at that size "
                "%.0f ms: %.2f times (max %.2f)\n",
                median(s.fitted), median(s.wholePage), median(fittedRatio), highest(fittedRatio));
    std::vector<double> zoomRatio;
    for (size_t i = 0; i < s.toAllTiles.size(); ++i)
        zoomRatio.push_back(s.toAllTiles.at(i) / s.inSight.at(i));
    std::printf("zoom press to repaint: median %.1f ms, max %.1f ms; to every tile in sight: median %.0f ms "
                "against one render of the part in sight %.0f ms: %.2f times (max %.2f)\n",
                median(s.toRepaint), highest(s.toRepaint), median(s.toAllTiles), median(s.inSight),
                median(zoomRatio), highest(zoomRatio));
    std::printf("leaving while a page renders held the interface: median %.1f ms, max %.1f ms\n", median(s.leaving),
                highest(s.leaving));
    return 0;
}
