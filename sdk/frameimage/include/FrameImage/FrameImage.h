#pragma once

#include <QImage>
#include <QVideoFrameFormat>

class QVideoFrame;

// Video frames as images, converted on the processor.
//
// QVideoFrame::toImage() converts with the graphics card: its first call on a thread starts
// OpenGL (the driver, or a software renderer of about 60 MiB where there is no card) and keeps
// it for the life of the thread, so the first video shown left the client that much larger for
// good. The formats media players and cameras hand over are converted here instead; any other
// goes to Qt.
namespace FrameImage {

// The frame's picture: YUV and grey frames as RGB32, RGB frames in their own layout; a null
// image when the frame cannot be read or its picture cannot be allocated.
QImage toImage(const QVideoFrame &frame);

// The planes of a picture as a mapped frame hands them over: each plane's first byte, the bytes
// from one row to the next, and how many bytes may be read.
struct Planes {
    QVideoFrameFormat format; // pixel format, size, colour space and range
    int count = 0;
    const uchar *bits[4] = {};
    int bytesPerLine[4] = {};
    qsizetype bytes[4] = {};
};

// As toImage() for the formats converted here, from planes of any stride; a null image for a
// plane shorter than the format's size needs, and for the formats left to Qt.
QImage fromPlanes(const Planes &planes);

} // namespace FrameImage
