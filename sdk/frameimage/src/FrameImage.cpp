#include <FrameImage/FrameImage.h>

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <algorithm>
#include <cmath>

namespace {

// Fixed-point factors (16 fractional bits) of one YUV-to-RGB matrix and range.
struct Matrix {
    int yOffset;
    int y, rv, gu, gv, bu;
};

Matrix matrixFor(const QVideoFrameFormat &format)
{
    // Kr and Kb of the colour space; pictures that do not say are taken as standard definition.
    const bool hd = format.colorSpace() == QVideoFrameFormat::ColorSpace_BT709;
    const double kr = hd ? 0.2126 : 0.299;
    const double kb = hd ? 0.0722 : 0.114;
    const double kg = 1.0 - kr - kb;
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    const double ys = full ? 1.0 : 255.0 / 219.0;
    const double cs = full ? 1.0 : 255.0 / 224.0;
    auto fixed = [](double v) { return int(std::lround(v * 65536.0)); };
    return {full ? 0 : 16,
            fixed(ys),
            fixed(cs * 2 * (1 - kr)),
            fixed(cs * 2 * kb * (1 - kb) / kg),
            fixed(cs * 2 * kr * (1 - kr) / kg),
            fixed(cs * 2 * (1 - kb))};
}

inline uchar clampByte(int v)
{
    return uchar(std::clamp(v, 0, 255));
}

// The chroma terms of one sample, shared by the two pixels of a pair.
struct ChromaTerms {
    int r, g, b;
};

inline ChromaTerms terms(const Matrix &m, int u, int v)
{
    u -= 128;
    v -= 128;
    return {m.rv * v, -m.gu * u - m.gv * v, m.bu * u};
}

inline QRgb rgb(const Matrix &m, int y, const ChromaTerms &t)
{
    const int yy = m.y * (y - m.yOffset) + 32768;
    return qRgb(clampByte((yy + t.r) >> 16), clampByte((yy + t.g) >> 16), clampByte((yy + t.b) >> 16));
}

inline QRgb rgb(const Matrix &m, int y, int u, int v)
{
    return rgb(m, y, terms(m, u, v));
}

using FrameImage::Planes;

// Whether a plane holds `rows` rows of `rowBytes` bytes: a frame whose planes are shorter than its
// size says is not read past its end.
bool holds(const Planes &f, int plane, qint64 rowBytes, qint64 rows)
{
    if (plane >= f.count || rows < 1)
        return false;
    const qint64 stride = f.bytesPerLine[plane];
    return f.bits[plane] && stride >= rowBytes && f.bytes[plane] >= stride * (rows - 1) + rowBytes;
}

// The picture the converters write into; null when it cannot be allocated (a width past what
// QImage can address, or no memory), which they hand back instead of writing through it.
QImage rgb32(const Planes &f)
{
    return QImage(f.format.frameWidth(), f.format.frameHeight(), QImage::Format_RGB32);
}

// Where the chroma samples of a pixel lie: the planes (U and V, or the one interleaved plane),
// the step between horizontal neighbours and the rows of luma sharing one chroma row.
struct Chroma {
    int uPlane;
    int uOffset;
    int vPlane;
    int vOffset;
    int step;    // bytes between horizontally neighbouring chroma samples
    int rowsPer; // luma rows per chroma row
};

QImage convertPlanar(const Planes &f, const Chroma &c, const Matrix &m)
{
    const int w = f.format.frameWidth();
    const int h = f.format.frameHeight();
    const qint64 chromaRowBytes = qint64((w + 1) / 2 - 1) * c.step + 1;
    // An odd last luma row may have no chroma row of its own (Qt's own frames round down): it
    // takes the last there is. A plane's last row needs only the picture's bytes, not a whole
    // stride.
    auto chromaRows = [&](int plane, qint64 rowBytes) -> qint64 {
        if (plane >= f.count || f.bytesPerLine[plane] < rowBytes || f.bytes[plane] < rowBytes)
            return 0;
        return (f.bytes[plane] - rowBytes) / f.bytesPerLine[plane] + 1;
    };
    const qint64 rows = std::min(chromaRows(c.uPlane, chromaRowBytes + c.uOffset),
                                 chromaRows(c.vPlane, chromaRowBytes + c.vOffset));
    if (!holds(f, 0, w, h) || rows < std::max(1, h / c.rowsPer) || !holds(f, c.uPlane, chromaRowBytes + c.uOffset, rows)
        || !holds(f, c.vPlane, chromaRowBytes + c.vOffset, rows))
        return {};
    QImage image = rgb32(f);
    if (image.isNull())
        return {};
    const uchar *yPlane = f.bits[0];
    const qsizetype yStride = f.bytesPerLine[0];
    for (int row = 0; row < h; ++row) {
        const uchar *y = yPlane + row * yStride;
        const qint64 chromaRow = std::min<qint64>(row / c.rowsPer, rows - 1);
        const uchar *u = f.bits[c.uPlane] + c.uOffset + chromaRow * f.bytesPerLine[c.uPlane];
        const uchar *v = f.bits[c.vPlane] + c.vOffset + chromaRow * f.bytesPerLine[c.vPlane];
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(row));
        for (int x = 0; x < w; x += 2) {
            const int ci = (x >> 1) * c.step;
            const ChromaTerms t = terms(m, u[ci], v[ci]);
            out[x] = rgb(m, y[x], t);
            if (x + 1 < w)
                out[x + 1] = rgb(m, y[x + 1], t);
        }
    }
    return image;
}

// Packed 4:2:2: two pixels in four bytes, at the given offsets of Y0, U, Y1 and V.
QImage convertPacked(const Planes &f, int y0, int u, int y1, int v, const Matrix &m)
{
    const int w = f.format.frameWidth();
    const int h = f.format.frameHeight();
    if (!holds(f, 0, (qint64(w) + 1) / 2 * 4, h))
        return {};
    QImage image = rgb32(f);
    if (image.isNull())
        return {};
    for (int row = 0; row < h; ++row) {
        const uchar *in = f.bits[0] + qsizetype(row) * f.bytesPerLine[0];
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(row));
        for (int x = 0; x < w; x += 2, in += 4) {
            const ChromaTerms t = terms(m, in[u], in[v]);
            out[x] = rgb(m, in[y0], t);
            if (x + 1 < w)
                out[x + 1] = rgb(m, in[y1], t);
        }
    }
    return image;
}

QImage convertGray(const Planes &f, int bytesPerPixel, const Matrix &m)
{
    const int w = f.format.frameWidth();
    const int h = f.format.frameHeight();
    if (!holds(f, 0, qint64(w) * bytesPerPixel, h))
        return {};
    QImage image = rgb32(f);
    if (image.isNull())
        return {};
    // The high byte of a 16-bit sample (little-endian) is its top eight bits.
    const int high = bytesPerPixel - 1;
    for (int row = 0; row < h; ++row) {
        const uchar *in = f.bits[0] + qsizetype(row) * f.bytesPerLine[0];
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(row));
        for (int x = 0; x < w; ++x)
            out[x] = rgb(m, in[x * bytesPerPixel + high], 128, 128);
    }
    return image;
}

// An RGB frame in its own layout; a deep copy, since the mapped bytes belong to the frame.
QImage copyRgb(const Planes &f, const Matrix &)
{
    const QImage::Format format = QVideoFrameFormat::imageFormatFromPixelFormat(f.format.pixelFormat());
    const int bytesPerPixel = QImage::toPixelFormat(format).bitsPerPixel() / 8;
    const int w = f.format.frameWidth();
    const int h = f.format.frameHeight();
    if (!holds(f, 0, qint64(w) * bytesPerPixel, h))
        return {};
    // A null copy (no memory for it) is handed back as it is.
    return QImage(f.bits[0], w, h, f.bytesPerLine[0], format).copy();
}

// Converts the planes of a picture; null when they cannot be read.
using Converter = QImage (*)(const Planes &planes, const Matrix &m);

// The converter of a pixel format; none for the formats left to Qt.
Converter converterFor(QVideoFrameFormat::PixelFormat format)
{
    constexpr int sharedRows = 2; // 4:2:0 shares a chroma row between two luma rows
    using F = QVideoFrameFormat;
    switch (format) {
    case F::Format_YUV420P:
        return [](const Planes &f, const Matrix &m) { return convertPlanar(f, {1, 0, 2, 0, 1, sharedRows}, m); };
    case F::Format_YV12:
        return [](const Planes &f, const Matrix &m) { return convertPlanar(f, {2, 0, 1, 0, 1, sharedRows}, m); };
    case F::Format_YUV422P:
        return [](const Planes &f, const Matrix &m) { return convertPlanar(f, {1, 0, 2, 0, 1, 1}, m); };
    case F::Format_NV12:
        return [](const Planes &f, const Matrix &m) { return convertPlanar(f, {1, 0, 1, 1, 2, sharedRows}, m); };
    case F::Format_NV21:
        return [](const Planes &f, const Matrix &m) { return convertPlanar(f, {1, 1, 1, 0, 2, sharedRows}, m); };
    case F::Format_YUYV:
        return [](const Planes &f, const Matrix &m) { return convertPacked(f, 0, 1, 2, 3, m); };
    case F::Format_UYVY:
        return [](const Planes &f, const Matrix &m) { return convertPacked(f, 1, 0, 3, 2, m); };
    case F::Format_Y8:
        return [](const Planes &f, const Matrix &m) { return convertGray(f, 1, m); };
    case F::Format_Y16:
        return [](const Planes &f, const Matrix &m) { return convertGray(f, 2, m); };
    default:
        return F::imageFormatFromPixelFormat(format) != QImage::Format_Invalid ? copyRgb : nullptr;
    }
}

} // namespace

namespace FrameImage {

QImage toImage(const QVideoFrame &frame)
{
    if (!frame.isValid() || frame.width() <= 0 || frame.height() <= 0)
        return {};
    const Converter convert = converterFor(frame.pixelFormat());
    if (!convert)
        return frame.toImage();
    QVideoFrame mapped = frame;
    if (!mapped.map(QVideoFrame::ReadOnly))
        return {};
    Planes planes;
    planes.format = mapped.surfaceFormat();
    planes.count = std::min(mapped.planeCount(), 4);
    for (int i = 0; i < planes.count; ++i) {
        planes.bits[i] = mapped.bits(i);
        planes.bytesPerLine[i] = mapped.bytesPerLine(i);
        planes.bytes[i] = mapped.mappedBytes(i);
    }
    QImage image = convert(planes, matrixFor(planes.format));
    mapped.unmap();
    return image;
}

QImage fromPlanes(const Planes &planes)
{
    if (planes.format.frameWidth() <= 0 || planes.format.frameHeight() <= 0)
        return {};
    const Converter convert = converterFor(planes.format.pixelFormat());
    return convert ? convert(planes, matrixFor(planes.format)) : QImage();
}

} // namespace FrameImage
