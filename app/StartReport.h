#pragma once

// For the start-up benchmark (bench/): with HARBORVALE_REPORT_START set, prints
// "harborvale-start: entrance|main <resident KiB>" once the first window has painted its
// screen (the sign-in, or the timetable), then "harborvale-idle: entrance|main <resident KiB>"
// once that screen has painted at rest (the timetable with its first day loaded), and quits.
// Does nothing otherwise.
void reportStartWhenShown();
