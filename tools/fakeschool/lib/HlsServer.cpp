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
    : HttpServer(parent), m_data(data), m_started(QDateTime::currentMSecsSinceEpoch())
{
    auto liveSequence = [this] { return (QDateTime::currentMSecsSinceEpoch() - m_started) / 1000 / kSegmentSeconds; };
    const QString segment = QStringLiteral("/seg\\d+\\.ts");

    route("GET", QStringLiteral("/Brightcap/(\\d+)_540P/playlist\\.m3u8"), [this, liveSequence](const HttpRequest &req) {
        const Lesson *l = m_data.lessonById(req.match.captured(1).toLongLong());
        return l && l->liveStream ? playlist(livePlaylist(liveSequence())) : notFound();
    });
    route("GET", QStringLiteral("/Brightcap/(\\d+)_540P") + segment, [this](const HttpRequest &req) {
        const Lesson *l = m_data.lessonById(req.match.captured(1).toLongLong());
        return l && l->liveStream ? HttpResponse::bytes(HlsServer::segment(), "video/mp2t") : notFound();
    });
    route("GET", QStringLiteral("/live/(\\d+)/playlist\\.m3u8"), [this, liveSequence](const HttpRequest &req) {
        const Lesson *l = m_data.lessonById(req.match.captured(1).toLongLong());
        return l && l->ownStreamLive ? playlist(livePlaylist(liveSequence())) : notFound();
    });
    route("GET", QStringLiteral("/live/(\\d+)") + segment, [this](const HttpRequest &req) {
        const Lesson *l = m_data.lessonById(req.match.captured(1).toLongLong());
        return l && l->ownStreamLive ? HttpResponse::bytes(HlsServer::segment(), "video/mp2t") : notFound();
    });
    route("GET", QStringLiteral("/vod/(\\d+)_\\d+/playlist\\.m3u8"), [this](const HttpRequest &req) {
        return m_data.lessonById(req.match.captured(1).toLongLong()) ? playlist(recordingPlaylist()) : notFound();
    });
    route("GET", QStringLiteral("/vod/(\\d+)_\\d+") + segment, [this](const HttpRequest &req) {
        return m_data.lessonById(req.match.captured(1).toLongLong())
            ? HttpResponse::bytes(HlsServer::segment(), "video/mp2t")
            : notFound();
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

QByteArray HlsServer::livePlaylist(qint64 sequence)
{
    QByteArray out = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + QByteArray::number(kSegmentSeconds)
        + "\n#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(sequence) + "\n";
    for (qint64 i = sequence; i < sequence + 3; ++i)
        out += "#EXTINF:" + QByteArray::number(kSegmentSeconds) + ".0,\nseg" + QByteArray::number(i) + ".ts\n";
    return out;
}

QByteArray HlsServer::recordingPlaylist()
{
    QByteArray out = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + QByteArray::number(kSegmentSeconds)
        + "\n#EXT-X-MEDIA-SEQUENCE:0\n#EXT-X-PLAYLIST-TYPE:VOD\n";
    for (int i = 0; i < 3; ++i)
        out += "#EXTINF:" + QByteArray::number(kSegmentSeconds) + ".0,\nseg" + QByteArray::number(i) + ".ts\n";
    return out + "#EXT-X-ENDLIST\n";
}

QByteArray HlsServer::segment()
{
    // Seven 188-byte packets on the null PID 0x1FFF.
    QByteArray packet(188, char(0xFF));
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

} // namespace fake
