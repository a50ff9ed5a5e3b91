#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace fake {

// The pictures and sound behind the demo school's streams, made at build time by
// make-media.cmake: MPEG-TS segments of 2 s each and a short mp4 recording. When they were
// not made the streams still answer, with segments that hold no pictures and no recording.
struct StreamMedia {
    QList<QByteArray> segments;
    QByteArray recording; // mp4, empty when missing

    bool hasPictures() const { return !segments.isEmpty(); }

    // $FAKESCHOOL_MEDIA_DIR, else the folder the build made them in.
    static QString defaultDirectory();
    static StreamMedia load(const QString &directory = defaultDirectory());
};

} // namespace fake
