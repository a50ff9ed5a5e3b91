#pragma once

#include "HttpServer.h"
#include "SchoolData.h"

namespace fake {

// The HLS streaming server. Live playlists (and their tiny segments) answer 200 only while
// the lesson says so; everything else is 404, the one status the client must tell apart.
//   /Brightcap/<lessonId>_540P/playlist.m3u8   the default playlist (Lesson::liveStream)
//   /live/<lessonId>/playlist.m3u8              a lesson's own "hls" (Lesson::ownStreamLive)
//   /vod/<lessonId>_<n>/playlist.m3u8           recording n of a lesson (always there)
class HlsServer : public HttpServer {
    Q_OBJECT
public:
    explicit HlsServer(SchoolData &data, QObject *parent = nullptr);

    static QString defaultPlaylistPath(qint64 lessonId);
    static QString ownStreamPath(qint64 lessonId);
    static QString recordingPath(qint64 lessonId, int n);

    static QByteArray livePlaylist(qint64 sequence);
    static QByteArray recordingPlaylist();
    // One MPEG-TS segment of null packets: well-formed, and empty of pictures.
    static QByteArray segment();

private:
    HttpResponse playlist(const QByteArray &body) const;

    SchoolData &m_data;
    qint64 m_started = 0; // msecs since epoch; the live playlists move on from it
};

} // namespace fake
