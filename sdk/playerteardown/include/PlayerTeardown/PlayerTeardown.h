#pragma once

#include <functional>

class QMediaPlayer;

// Ends media players without waiting on their network reads.
//
// With the GStreamer backend every way Qt offers to let go of a player (stop(), a new source,
// and the destructor letting go of its outputs) rewinds it first. A live stream's playlist
// refresh holds the HLS demuxer while it downloads, and the demuxer takes a rewind only after
// that download is over: a server slow to answer held the window until the download timed out.
// Shutting the player's pipeline down first cancels the downloads; what Qt does afterwards
// finds nothing left to wait for.
namespace PlayerTeardown {

// Runs `setup` (the calls that give `player` its outputs and its source), noting the media
// pipeline built for the player meanwhile.
void track(QMediaPlayer *player, const std::function<void()> &setup);
// Shuts the noted pipeline down, then deletes the player. The video output is let go here, so
// the view holding it may go next.
void end(QMediaPlayer *player);

} // namespace PlayerTeardown
