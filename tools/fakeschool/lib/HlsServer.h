#pragma once

#include "HttpServer.h"
#include "SchoolData.h"
#include "StreamMedia.h"

namespace fake {

// The HLS streaming server. Live playlists (and their segments) answer 200 only while
// the lesson says so; everything else is 404, the one status the client must tell apart.
//   /Brightcap/<lessonId>_540P/playlist.m3u8   the default playlist (Lesson::liveStream); the
//                                               live-streaming SDK plays the lesson's room from it
//   /live/<lessonId>/playlist.m3u8              a lesson's own "hls" (Lesson::ownStreamLive)
//   /vod/<lessonId>_<n>/playlist.m3u8           recording n of a lesson (always there)
//   /vod/<lessonId>_<n>.mp4                     the same recording as one mp4 file
// A live playlist is a window of three segments that moves on every 2 s, looping over the
// media's segments (with a discontinuity where the loop starts again).
class HlsServer : public HttpServer {
    Q_OBJECT
public:
    explicit HlsServer(SchoolData &data, QObject *parent = nullptr);

    static QString defaultPlaylistPath(qint64 lessonId);
    static QString ownStreamPath(qint64 lessonId);
    static QString recordingPath(qint64 lessonId, int n);
    static QString recordingFilePath(qint64 lessonId, int n);

    // Replaces the media behind every stream (the constructor loads StreamMedia::load()).
    void setMedia(const StreamMedia &media) { m_media = media; }
    const StreamMedia &media() const { return m_media; }

    // `loop` is the number of distinct segments (0: one empty segment repeated).
    static QByteArray livePlaylist(qint64 sequence, int loop = 0);
    static QByteArray recordingPlaylist(int segments = 3);
    // One MPEG-TS segment of null packets: well-formed, and empty of pictures.
    static QByteArray segment();

private:
    HttpResponse playlist(const QByteArray &body) const;
    HttpResponse segmentReply(qint64 n) const;
    HttpResponse recordingFile(const HttpRequest &req) const;

    SchoolData &m_data;
    StreamMedia m_media;
    qint64 m_started = 0; // msecs since epoch; the live playlists move on from it
};

} // namespace fake
