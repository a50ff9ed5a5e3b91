#pragma once

// The C library gives each thread that allocates a heap of its own (up to eight per core) and
// keeps every one for the life of the process: each media pipeline starts fresh threads, so every
// visit of a media screen added heaps whose freed pages stayed resident. A few shared heaps do
// the same work, and what the players freed goes back when a media screen closes.
namespace KTHeap {

// Heaps allowed at most; set before the first thread starts.
constexpr int kMaxArenas = 2;

// Bounds the number of heaps (a no-op outside the GNU C library).
void limitArenas();
// Time after the last call to giveBackFreed() when the heaps are trimmed.
constexpr int kSettleMs = 1000;

// Hands the free pages of every heap back to the system once what goes with a closing screen
// has gone.
void giveBackFreed();

} // namespace KTHeap
