// The PDF view on a three-page handout: resident memory of the fitted view against the view
// after 30 presses of zoom-in (and after scrolling over the zoomed pages), and the time from a
// press to the view's repaint and to the last tile in sight. Never part of the tests.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_pdfzoom

#include "materials/KTPdfView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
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

// Runs the events until `done`; false after ten seconds.
template <typename Done>
bool spinUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!done())
            QThread::usleep(200);
    }
    return true;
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("handout.pdf"));
    writeHandout(path);

    // The viewer's document area in a 1280 x 800 window: 80 on each side, 60 for the title bar.
    KTPdfView view;
    view.resize(1120, 740);
    view.show();
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    spinUntil([&] { return counter.paints > 0; });
    const double bare = residentMiB();

    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None) {
        std::fprintf(stderr, "the handout cannot be read\n");
        return 1;
    }
    view.setDocument(&document, path);
    if (!spinUntil([&] { return view.isFullyRendered(); }))
        return 1;
    QThread::msleep(300);
    QCoreApplication::processEvents();
    const double fitted = residentMiB();
    const double screenMiB = view.viewport()->width() * view.viewport()->height() * view.devicePixelRatioF()
        * view.devicePixelRatioF() * 4 / (1024.0 * 1024.0);

    std::vector<double> toRepaint;
    std::vector<double> toAllTiles;
    for (int press = 0; press < 30; ++press) {
        const int paints = counter.paints;
        QElapsedTimer timer;
        timer.start();
        view.setScaleFactor(view.scaleFactor() * 1.1); // what the zoom-in button does
        spinUntil([&] { return counter.paints > paints; });
        toRepaint.push_back(timer.nsecsElapsed() / 1e6);
        if (!spinUntil([&] { return view.isFullyRendered(); }))
            return 1;
        toAllTiles.push_back(timer.nsecsElapsed() / 1e6);
    }
    QThread::msleep(300);
    QCoreApplication::processEvents();
    const double zoomed = residentMiB();

    // Across the zoomed pages, waiting at each place for what is in sight.
    double highest = zoomed;
    std::vector<double> scrollRepaint;
    QScrollBar *h = view.horizontalScrollBar();
    QScrollBar *v = view.verticalScrollBar();
    for (int step = 0; step <= 40; ++step) {
        const int paints = counter.paints;
        QElapsedTimer timer;
        timer.start();
        h->setValue(h->maximum() * (step % 5) / 4);
        v->setValue(int(qint64(v->maximum()) * step / 40));
        spinUntil([&] { return counter.paints > paints; });
        scrollRepaint.push_back(timer.nsecsElapsed() / 1e6);
        spinUntil([&] { return view.isFullyRendered(); });
        highest = std::max(highest, residentMiB());
    }

    std::printf("PDF view, three-page handout, view %dx%d (one screen of pixels: %.1f MiB)\n",
                view.viewport()->width(), view.viewport()->height(), screenMiB);
    std::printf("resident: no document %.1f MiB, fitted %.1f MiB, after 30 zoom presses %.1f MiB "
                "(+%.1f MiB), highest while scrolling the zoomed pages %.1f MiB (+%.1f MiB)\n",
                bare, fitted, zoomed, zoomed - fitted, highest, highest - fitted);
    std::printf("scale after 30 presses %.1f (page %d x %d pixels); tiles kept %.1f MiB of a %.1f MiB budget\n",
                view.scaleFactor(), view.pageRect(0).width(), view.pageRect(0).height(),
                view.tiles().bytes() / (1024.0 * 1024.0), view.tiles().budget() / (1024.0 * 1024.0));
    std::printf("zoom press to repaint: median %.1f ms, max %.1f ms; to every tile in sight: median %.1f ms, "
                "max %.1f ms\n",
                median(toRepaint), *std::max_element(toRepaint.begin(), toRepaint.end()), median(toAllTiles),
                *std::max_element(toAllTiles.begin(), toAllTiles.end()));
    std::printf("scroll step on the zoomed pages to repaint: median %.1f ms, max %.1f ms\n", median(scrollRepaint),
                *std::max_element(scrollRepaint.begin(), scrollRepaint.end()));
    view.setDocument(nullptr);
    return 0;
}
