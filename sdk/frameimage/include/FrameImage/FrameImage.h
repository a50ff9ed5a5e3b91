#pragma once

#include <QImage>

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
// image when the frame cannot be read.
QImage toImage(const QVideoFrame &frame);

} // namespace FrameImage
