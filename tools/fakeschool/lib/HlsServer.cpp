/*
 * Serves HLS playlists, MPEG-TS segments and an mp4 recording for the lessons in SchoolData. Each
 * route is a regular expression whose first capture is the lesson id. Live routes look the lesson
 * up on every request and answer 404 unless its flag is set, so changing Lesson::liveStream or
 * ownStreamLive takes effect on the next fetch. Segment bytes come from StreamMedia, or from a
 * synthetic null-packet segment when the media has no pictures. Live windows advance with
 * wall-clock time since construction.
 */
#include "HlsServer.h"

#include <QDateTime>

namespace fake {

namespace {

constexpr int kSegmentSeconds = 2;

HttpResponse notFound()
{
    return HttpResponse::bytes("not found\n", "text/plain", 404);
}

} // namespace

HlsServer::HlsServer(SchoolData &data, QObject *parent)
    : HttpServer(parent), m_data(data), m_media(StreamMedia::load()), m_started(QDateTime::currentMSecsSinceEpoch())
{
    // Counts two-second segments from construction. For example, 9.5 s later this is 9500 / 1000 /
    // 2 = 4, so the live window starts at seg4.
    auto liveSequence = [this] { return (QDateTime::currentMSecsSinceEpoch() - m_started) / 1000 / kSegmentSeconds; };
    const QString segmentPath = QStringLiteral("/seg(\\d+)\\.ts");

    route("GET", QStringLiteral("/Brightcap/(\\d+)_540P/playlist\\.m3u8"), [this, liveSequence](const HttpRequest &req) {
        const Lesson *l = m_data.lessonById(req.match.captured(1).toLongLong());
        return l && l->liveStream ? playlist(livePlaylist(liveSequence(), int(m_media.segments.size()))) : notFound();
    });
    route("GET", QStringLiteral("/Brightcap/(\\d+)_540P") + segmentPath, [this](const HttpRequest &req) {
        const Lesson *l = m_data.lessonById(req.match.captured(1).toLongLong());
        return l && l->liveStream ? segmentReply(req.match.captured(2).toLongLong()) : notFound();
    });
    route("GET", QStringLiteral("/live/(\\d+)/playlist\\.m3u8"), [this, liveSequence](const HttpRequest &req) {
        const Lesson *l = m_data.lessonById(req.match.captured(1).toLongLong());
        return l && l->ownStreamLive ? playlist(livePlaylist(liveSequence(), int(m_media.segments.size()))) : notFound();
    });
    route("GET", QStringLiteral("/live/(\\d+)") + segmentPath, [this](const HttpRequest &req) {
        const Lesson *l = m_data.lessonById(req.match.captured(1).toLongLong());
        return l && l->ownStreamLive ? segmentReply(req.match.captured(2).toLongLong()) : notFound();
    });
    // Recordings answer for any known lesson and any n. Without pictures the playlist lists three
    // synthetic segments.
    route("GET", QStringLiteral("/vod/(\\d+)_\\d+/playlist\\.m3u8"), [this](const HttpRequest &req) {
        const int segments = m_media.hasPictures() ? int(m_media.segments.size()) : 3;
        return m_data.lessonById(req.match.captured(1).toLongLong()) ? playlist(recordingPlaylist(segments)) : notFound();
    });
    // The segment number is not checked against the playlist length; segmentReply wraps it.
    route("GET", QStringLiteral("/vod/(\\d+)_\\d+") + segmentPath, [this](const HttpRequest &req) {
        return m_data.lessonById(req.match.captured(1).toLongLong()) ? segmentReply(req.match.captured(2).toLongLong())
                                                                     : notFound();
    });
    route("GET", QStringLiteral("/vod/(\\d+)_\\d+\\.mp4"), [this](const HttpRequest &req) {
        return m_data.lessonById(req.match.captured(1).toLongLong()) ? recordingFile(req) : notFound();
    });
}

QString HlsServer::defaultPlaylistPath(qint64 lessonId)
{
    return QStringLiteral("/Brightcap/%1_540P/playlist.m3u8").arg(lessonId);
}

QString HlsServer::ownStreamPath(qint64 lessonId)
{
    return QStringLiteral("/live/%1/playlist.m3u8").arg(lessonId);
}

QString HlsServer::recordingPath(qint64 lessonId, int n)
{
    return QStringLiteral("/vod/%1_%2/playlist.m3u8").arg(lessonId).arg(n);
}

QString HlsServer::recordingFilePath(qint64 lessonId, int n)
{
    return QStringLiteral("/vod/%1_%2.mp4").arg(lessonId).arg(n);
}

QByteArray HlsServer::livePlaylist(qint64 sequence, int loop)
{
    // Segment n plays media segment n % loop; the timestamps start over with every loop.
    auto loopStarts = [loop](qint64 n) { return loop > 0 && n > 0 && n % loop == 0; };
    // Counts the loops finished before the window's first segment. Sequence 7 with loop 3 gives 6
    // / 3 = 2, and in the window 7, 8, 9 only seg9 (9 % 3 == 0) gets a discontinuity tag; seg0
    // never gets one.
    const qint64 earlierLoops = loop > 0 && sequence > 0 ? (sequence - 1) / loop : 0;
    QByteArray out = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + QByteArray::number(kSegmentSeconds)
        + "\n#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(sequence) + "\n";
    if (loop > 0)
        out += "#EXT-X-DISCONTINUITY-SEQUENCE:" + QByteArray::number(earlierLoops) + "\n";
    // The window is always three segments, from sequence to sequence + 2.
    for (qint64 i = sequence; i < sequence + 3; ++i) {
        if (loopStarts(i))
            out += "#EXT-X-DISCONTINUITY\n";
        out += "#EXTINF:" + QByteArray::number(kSegmentSeconds) + ".0,\nseg" + QByteArray::number(i) + ".ts\n";
    }
    return out;
}

QByteArray HlsServer::recordingPlaylist(int segments)
{
    QByteArray out = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + QByteArray::number(kSegmentSeconds)
        + "\n#EXT-X-MEDIA-SEQUENCE:0\n#EXT-X-PLAYLIST-TYPE:VOD\n";
    for (int i = 0; i < segments; ++i)
        out += "#EXTINF:" + QByteArray::number(kSegmentSeconds) + ".0,\nseg" + QByteArray::number(i) + ".ts\n";
    // ENDLIST marks the recording as complete, so players treat it as on-demand and stop reloading
    // it.
    return out + "#EXT-X-ENDLIST\n";
}

QByteArray HlsServer::segment()
{
    // Seven 188-byte packets on the null PID 0x1FFF.
    QByteArray packet(188, char(0xFF));
    // These are the MPEG-TS header bytes. 0x47 is the sync byte, and bytes 1 and 2 carry the
    // 13-bit PID 0x1FFF with all flags clear. 0x10 means payload only with continuity counter 0.
    // The remaining 184 bytes stay 0xFF stuffing.
    packet[0] = char(0x47);
    packet[1] = char(0x1F);
    packet[2] = char(0xFF);
    packet[3] = char(0x10);
    return packet.repeated(7);
}

HttpResponse HlsServer::playlist(const QByteArray &body) const
{
    return HttpResponse::bytes(body, "application/vnd.apple.mpegurl");
}

HttpResponse HlsServer::segmentReply(qint64 n) const
{
    if (!m_media.hasPictures())
        return HttpResponse::bytes(segment(), "video/mp2t");
    // Segment n wraps around the media's list, so seg7 over three media segments plays media
    // segment 1.
    return HttpResponse::bytes(m_media.segments.at(int(n % m_media.segments.size())), "video/mp2t");
}

// Players read an mp4 in byte ranges ("Range: bytes=first-[last]") to seek in it.
HttpResponse HlsServer::recordingFile(const HttpRequest &req) const
{
    const QByteArray &file = m_media.recording;
    if (file.isEmpty())
        return notFound();
    const QByteArray range = req.header("range").trimmed();
    static const QRegularExpression byteRange(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
    const QRegularExpressionMatch m = byteRange.match(QString::fromLatin1(range));
    // A missing or unmatched Range header gets the whole file with status 200. This includes
    // multiple ranges and the suffix form "bytes=-500".
    if (range.isEmpty() || !m.hasMatch())
        return HttpResponse::bytes(file, "video/mp4").withHeader("Accept-Ranges", "bytes");
    const qint64 size = file.size();
    const qint64 first = m.captured(1).toLongLong();
    // An open or oversized end is clamped to the last byte: for a 1000-byte file, "bytes=900-5000"
    // serves bytes 900 to 999.
    const qint64 last = m.captured(2).isEmpty() ? size - 1 : qMin(m.captured(2).toLongLong(), size - 1);
    // A start past the end, or an end before the start, answers 416 and carries the full size in
    // Content-Range.
    if (first >= size || last < first)
        return HttpResponse::bytes({}, "video/mp4", 416).withHeader("Content-Range", "bytes */" + QByteArray::number(size));
    // For example, "bytes=100-199" on a 1000-byte file returns 100 bytes with "Content-Range:
    // bytes 100-199/1000".
    return HttpResponse::bytes(file.mid(first, last - first + 1), "video/mp4", 206)
        .withHeader("Accept-Ranges", "bytes")
        .withHeader("Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                                         + QByteArray::number(size));
}

} // namespace fake
