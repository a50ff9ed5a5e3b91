#include <FrameImage/FrameImage.h>

#include <QtTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

// Off screen Qt has no OpenGL and converts frames on the processor itself, with the standard
// definition matrix: the reference for frames that say nothing of their colours.
class TestFrameImage : public QObject {
    Q_OBJECT

    static QVideoFrame noiseFrame(QVideoFrameFormat::PixelFormat pf, QSize size, quint32 seed)
    {
        QVideoFrame frame{QVideoFrameFormat(size, pf)};
        if (!frame.map(QVideoFrame::WriteOnly))
            return {};
        for (int plane = 0; plane < frame.planeCount(); ++plane) {
            uchar *bits = frame.bits(plane);
            for (int i = 0; i < frame.mappedBytes(plane); ++i) {
                seed = seed * 1103515245u + 12345u;
                bits[i] = uchar(seed >> 16);
            }
        }
        frame.unmap();
        return frame;
    }

    // The bytes of one plane row by row, each row `stride` bytes apart (the padding between
    // rows filled with a byte no picture should show) and the last one only as long as a row's
    // picture needs, in an allocation of exactly that size, so that a read past it is caught.
    struct Plane {
        std::unique_ptr<uchar[]> bytes;
        qsizetype size = 0;
        int stride = 0;
    };
    static Plane copyPlane(const QVideoFrame &mapped, int plane, qsizetype rowBytes, int rows, int padding,
                           qsizetype shortBy)
    {
        Plane out;
        out.stride = int(rowBytes) + padding;
        out.size = qsizetype(out.stride) * (rows - 1) + rowBytes - shortBy;
        out.bytes.reset(new uchar[out.size]);
        memset(out.bytes.get(), 0xA5, out.size);
        for (int row = 0; row < rows; ++row) {
            const qsizetype at = qsizetype(row) * out.stride;
            memcpy(out.bytes.get() + at, mapped.bits(plane) + qsizetype(row) * mapped.bytesPerLine(plane),
                   std::min(rowBytes, out.size - at));
        }
        return out;
    }

    // The bytes each row of each plane of an even-sized picture holds, and its rows.
    static QList<QPair<qsizetype, int>> planeRows(QVideoFrameFormat::PixelFormat pf, QSize size)
    {
        using F = QVideoFrameFormat;
        const int w = size.width();
        const int h = size.height();
        switch (pf) {
        case F::Format_YUV420P:
        case F::Format_YV12:
            return {{w, h}, {w / 2, h / 2}, {w / 2, h / 2}};
        case F::Format_NV12:
        case F::Format_NV21:
            return {{w, h}, {w, h / 2}};
        case F::Format_YUYV:
        case F::Format_UYVY:
        case F::Format_Y16:
            return {{2 * w, h}};
        case F::Format_Y8:
            return {{w, h}};
        default:
            return {{4 * w, h}};
        }
    }

    // The largest difference of a colour channel, and of alpha where the frame has one.
    static int worstDifference(const QImage &a, const QImage &b, bool alpha)
    {
        int worst = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q)), alpha ? std::abs(qAlpha(p) - qAlpha(q)) : 0});
            }
        }
        return worst;
    }

    static const QList<QPair<const char *, QVideoFrameFormat::PixelFormat>> &yuvFormats()
    {
        static const QList<QPair<const char *, QVideoFrameFormat::PixelFormat>> formats{
            {"I420", QVideoFrameFormat::Format_YUV420P}, {"YV12", QVideoFrameFormat::Format_YV12},
            {"NV12", QVideoFrameFormat::Format_NV12},    {"NV21", QVideoFrameFormat::Format_NV21},
            {"YUYV", QVideoFrameFormat::Format_YUYV},    {"UYVY", QVideoFrameFormat::Format_UYVY},
        };
        return formats;
    }

private slots:
    void sameAsQt_data()
    {
        QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("alpha");
        // Qt's own conversion of odd-sized YUV pictures leaves the last column and row unset
        // (and overruns its image for packed ones): those sizes are checked below instead.
        for (const auto &[name, pf] : yuvFormats()) {
            QTest::addRow("%s 64x48", name) << pf << QSize(64, 48) << false;
            QTest::addRow("%s 38x22", name) << pf << QSize(38, 22) << false;
        }
    }

    void sameAsQt()
    {
        QFETCH(QVideoFrameFormat::PixelFormat, format);
        QFETCH(QSize, size);
        const QVideoFrame frame = noiseFrame(format, size, 7);
        QVERIFY(frame.isValid());
        const QImage ours = FrameImage::toImage(frame);
        const QImage qt = frame.toImage();
        QVERIFY(!qt.isNull());
        QCOMPARE(ours.size(), size);
        const int off = worstDifference(ours, qt, false);
        QVERIFY2(off <= 2, qPrintable(QStringLiteral("off by %1").arg(off)));
    }

    // Odd sizes: the last column and row take the chroma of the pair they end.
    void oddSizes_data()
    {
        QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");
        for (const auto &[name, pf] : yuvFormats())
            QTest::addRow("%s", name) << pf;
    }

    void oddSizes()
    {
        QFETCH(QVideoFrameFormat::PixelFormat, format);
        // Standard definition red, in every pixel.
        const uchar y = 81, u = 90, v = 240;
        QVideoFrame frame{QVideoFrameFormat(QSize(37, 21), format)};
        QVERIFY(frame.map(QVideoFrame::WriteOnly));
        auto bytes = [](std::initializer_list<uchar> b) {
            QByteArray out;
            for (uchar c : b)
                out.append(char(c));
            return out;
        };
        auto fill = [&](int plane, const QByteArray &pattern) {
            for (int i = 0; i < frame.mappedBytes(plane); ++i)
                frame.bits(plane)[i] = uchar(pattern.at(i % pattern.size()));
        };
        switch (format) {
        case QVideoFrameFormat::Format_YUV420P:
            fill(0, bytes({y})), fill(1, bytes({u})), fill(2, bytes({v}));
            break;
        case QVideoFrameFormat::Format_YV12:
            fill(0, bytes({y})), fill(1, bytes({v})), fill(2, bytes({u}));
            break;
        case QVideoFrameFormat::Format_NV12:
            fill(0, bytes({y})), fill(1, bytes({u, v}));
            break;
        case QVideoFrameFormat::Format_NV21:
            fill(0, bytes({y})), fill(1, bytes({v, u}));
            break;
        case QVideoFrameFormat::Format_YUYV:
            fill(0, bytes({y, u, y, v}));
            break;
        default:
            fill(0, bytes({u, y, v, y}));
            break;
        }
        frame.unmap();
        const QImage image = FrameImage::toImage(frame);
        QCOMPARE(image.size(), QSize(37, 21));
        for (const QPoint at : {QPoint(0, 0), QPoint(36, 0), QPoint(0, 20), QPoint(36, 20), QPoint(35, 19)}) {
            const QColor got = image.pixelColor(at);
            QVERIFY2(got.red() >= 253 && got.green() <= 2 && got.blue() <= 2,
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(got.name()).arg(at.x()).arg(at.y())));
        }
    }

    // Colours of a known value under each matrix and range a frame may declare.
    void knownColours_data()
    {
        QTest::addColumn<QVideoFrameFormat::ColorSpace>("space");
        QTest::addColumn<QVideoFrameFormat::ColorRange>("range");
        QTest::addColumn<QList<int>>("yuv");
        QTest::addColumn<QColor>("expected");
        const auto sd = QVideoFrameFormat::ColorSpace_BT601;
        const auto hd = QVideoFrameFormat::ColorSpace_BT709;
        const auto unsaid = QVideoFrameFormat::ColorSpace_Undefined;
        const auto video = QVideoFrameFormat::ColorRange_Video;
        const auto full = QVideoFrameFormat::ColorRange_Full;
        QTest::newRow("video white") << sd << video << QList<int>{235, 128, 128} << QColor(255, 255, 255);
        QTest::newRow("video black") << hd << video << QList<int>{16, 128, 128} << QColor(0, 0, 0);
        QTest::newRow("below black") << sd << video << QList<int>{0, 128, 128} << QColor(0, 0, 0);
        QTest::newRow("above white") << hd << video << QList<int>{255, 128, 128} << QColor(255, 255, 255);
        QTest::newRow("SD red") << sd << video << QList<int>{81, 90, 240} << QColor(255, 0, 0);
        QTest::newRow("SD green") << sd << video << QList<int>{145, 54, 34} << QColor(0, 255, 0);
        QTest::newRow("HD red") << hd << video << QList<int>{63, 102, 240} << QColor(255, 0, 0);
        QTest::newRow("HD blue") << hd << video << QList<int>{32, 240, 118} << QColor(0, 0, 255);
        QTest::newRow("unsaid is SD") << unsaid << video << QList<int>{81, 90, 240} << QColor(255, 0, 0);
        QTest::newRow("full white") << sd << full << QList<int>{255, 128, 128} << QColor(255, 255, 255);
        QTest::newRow("full grey") << hd << full << QList<int>{128, 128, 128} << QColor(128, 128, 128);
        QTest::newRow("full SD red") << sd << full << QList<int>{76, 85, 255} << QColor(255, 0, 0);
    }

    void knownColours()
    {
        QFETCH(QVideoFrameFormat::ColorSpace, space);
        QFETCH(QVideoFrameFormat::ColorRange, range);
        QFETCH(QList<int>, yuv);
        QFETCH(QColor, expected);
        QVideoFrameFormat format(QSize(4, 2), QVideoFrameFormat::Format_YUV420P);
        format.setColorSpace(space);
        format.setColorRange(range);
        QVideoFrame frame(format);
        QVERIFY(frame.map(QVideoFrame::WriteOnly));
        for (int plane = 0; plane < 3; ++plane)
            memset(frame.bits(plane), yuv.at(plane), frame.mappedBytes(plane));
        frame.unmap();
        const QImage image = FrameImage::toImage(frame);
        QCOMPARE(image.size(), QSize(4, 2));
        const QColor got = image.pixelColor(3, 1);
        QVERIFY2(std::abs(got.red() - expected.red()) <= 2 && std::abs(got.green() - expected.green()) <= 2
                     && std::abs(got.blue() - expected.blue()) <= 2,
                 qPrintable(got.name()));
    }

    // Grey frames, which Qt shows as a grey picture.
    void grey()
    {
        QVideoFrame y8{QVideoFrameFormat(QSize(3, 2), QVideoFrameFormat::Format_Y8)};
        QVERIFY(y8.map(QVideoFrame::WriteOnly));
        memset(y8.bits(0), 235, y8.mappedBytes(0));
        y8.unmap();
        QCOMPARE(FrameImage::toImage(y8).pixel(2, 1), qRgb(255, 255, 255));

        QVideoFrame y16{QVideoFrameFormat(QSize(3, 2), QVideoFrameFormat::Format_Y16)};
        QVERIFY(y16.map(QVideoFrame::WriteOnly));
        auto *samples = reinterpret_cast<quint16 *>(y16.bits(0));
        for (int i = 0; i < y16.mappedBytes(0) / 2; ++i)
            samples[i] = 16 << 8;
        y16.unmap();
        QCOMPARE(FrameImage::toImage(y16).pixel(2, 1), qRgb(0, 0, 0));
    }

    void nothingToShow()
    {
        QVERIFY(FrameImage::toImage(QVideoFrame()).isNull());
    }

    // RGB frames against the bytes themselves, in the order each format names its channels
    // (XRGB and ARGB are left to Qt, the others are copied here).
    void rgbLayouts_data()
    {
        QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QSize>("size");
        const QList<std::tuple<const char *, QVideoFrameFormat::PixelFormat>> rgb{
            {"XRGB", QVideoFrameFormat::Format_XRGB8888},
            {"ARGB", QVideoFrameFormat::Format_ARGB8888},
            {"BGRA", QVideoFrameFormat::Format_BGRA8888},
            {"RGBX", QVideoFrameFormat::Format_RGBX8888},
        };
        for (const auto &[name, pf] : rgb) {
            QTest::addRow("%s 64x48", name) << pf << QByteArray(name) << QSize(64, 48);
            QTest::addRow("%s 37x21", name) << pf << QByteArray(name) << QSize(37, 21);
        }
    }

    void rgbLayouts()
    {
        QFETCH(QVideoFrameFormat::PixelFormat, format);
        QFETCH(QByteArray, order);
        QFETCH(QSize, size);
        QVideoFrame frame = noiseFrame(format, size, 11);
        QVERIFY(frame.isValid());
        const QImage image = FrameImage::toImage(frame);
        QCOMPARE(image.size(), size);
        QVERIFY(frame.map(QVideoFrame::ReadOnly));
        const int a = order.indexOf('A');
        for (int y = 0; y < size.height(); ++y) {
            const uchar *row = frame.bits(0) + y * frame.bytesPerLine(0);
            for (int x = 0; x < size.width(); ++x) {
                const uchar *px = row + 4 * x;
                const QRgb got = image.pixel(x, y);
                const int alpha = a < 0 ? 255 : px[a];
                // Qt may keep an alpha picture premultiplied: compare premultiplied.
                const QRgb want = qPremultiply(qRgba(px[order.indexOf('R')], px[order.indexOf('G')],
                                                     px[order.indexOf('B')], alpha));
                const QRgb have = qPremultiply(a < 0 ? (got | 0xFF000000u) : got);
                const int off = std::max({std::abs(qRed(want) - qRed(have)), std::abs(qGreen(want) - qGreen(have)),
                                          std::abs(qBlue(want) - qBlue(have)), std::abs(qAlpha(want) - qAlpha(have))});
                if (off > 1)
                    QFAIL(qPrintable(
                        QStringLiteral("%1,%2: %3 for %4").arg(x).arg(y).arg(have, 8, 16).arg(want, 8, 16)));
            }
        }
        frame.unmap();
    }

    // Planes as players hand them over: rows further apart than a row's picture needs, the last
    // row no longer than the picture needs, are read as they are; a plane one byte short of
    // that, or rows closer together than a row's picture, give no picture and are not read past
    // their end.
    void planesOfTheirOwnLayout_data()
    {
        QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");
        QTest::addColumn<int>("padding");
        QTest::addColumn<int>("shortPlane"); // -1: none
        QTest::addColumn<bool>("picture");
        using F = QVideoFrameFormat;
        const QList<QPair<const char *, F::PixelFormat>> formats{
            {"I420", F::Format_YUV420P}, {"YV12", F::Format_YV12}, {"NV12", F::Format_NV12},
            {"NV21", F::Format_NV21},    {"YUYV", F::Format_YUYV}, {"UYVY", F::Format_UYVY},
            {"Y8", F::Format_Y8},        {"Y16", F::Format_Y16},   {"BGRA", F::Format_BGRA8888},
            {"RGBX", F::Format_RGBX8888},
        };
        for (const auto &[name, pf] : formats) {
            QTest::addRow("%s tight", name) << pf << 0 << -1 << true;
            QTest::addRow("%s padded", name) << pf << 29 << -1 << true;
            const int planes = int(planeRows(pf, QSize(38, 22)).size());
            for (int plane = 0; plane < planes; ++plane)
                QTest::addRow("%s plane %d short", name, plane) << pf << 29 << plane << false;
            QTest::addRow("%s rows overlap", name) << pf << -1 << -1 << false;
        }
    }

    void planesOfTheirOwnLayout()
    {
        QFETCH(QVideoFrameFormat::PixelFormat, format);
        QFETCH(int, padding);
        QFETCH(int, shortPlane);
        QFETCH(bool, picture);
        const QSize size(38, 22);
        QVideoFrame frame = noiseFrame(format, size, 5);
        QVERIFY(frame.isValid());
        const QImage reference = FrameImage::toImage(frame);
        QCOMPARE(reference.size(), size);
        QVERIFY(frame.map(QVideoFrame::ReadOnly));
        FrameImage::Planes planes;
        planes.format = frame.surfaceFormat();
        const auto rows = planeRows(format, size);
        QCOMPARE(int(rows.size()), frame.planeCount());
        std::vector<Plane> copies;
        for (int i = 0; i < int(rows.size()); ++i)
            copies.push_back(copyPlane(frame, i, rows.at(i).first, rows.at(i).second, std::max(padding, 0),
                                       i == shortPlane ? 1 : 0));
        frame.unmap();
        planes.count = int(copies.size());
        for (int i = 0; i < planes.count; ++i) {
            planes.bits[i] = copies[i].bytes.get();
            planes.bytesPerLine[i] = copies[i].stride + std::min(padding, 0);
            planes.bytes[i] = copies[i].size;
        }
        const QImage image = FrameImage::fromPlanes(planes);
        if (!picture) {
            QVERIFY(image.isNull());
            return;
        }
        QCOMPARE(image, reference);
    }

    // A picture too wide for an image to hold is no picture, not a write through a null one.
    void pictureThatCannotBeAllocated_data()
    {
        QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");
        QTest::newRow("planar") << QVideoFrameFormat::Format_YUV420P;
        QTest::newRow("packed") << QVideoFrameFormat::Format_YUYV;
        QTest::newRow("grey") << QVideoFrameFormat::Format_Y8;
    }

    void pictureThatCannotBeAllocated()
    {
        QFETCH(QVideoFrameFormat::PixelFormat, format);
        // Past the widest line of 32-bit pixels an image can address.
        const QSize size(std::numeric_limits<int>::max() / 32 + 1, 2);
        QVERIFY(QImage(size, QImage::Format_RGB32).isNull());
        // The frame's bytes are allocated but never touched, so they cost no memory.
        const QVideoFrame frame{QVideoFrameFormat(size, format)};
        QVERIFY(frame.isValid());
        QVERIFY(FrameImage::toImage(frame).isNull());
    }
};

QTEST_MAIN(TestFrameImage)
#include "tst_frameimage.moc"
