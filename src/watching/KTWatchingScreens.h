#pragma once

// The watching screens the timetable opens: the live-stream audience, the HLS stream and the
// recording of a finished lesson.
namespace KTWatchingScreens {
void registerWithTimetable();
}
