// Closing descriptors away from the screens. The last close of a file that has lost its last
// name frees its blocks, and on a disk that discards freed blocks at once that takes about as
// long as writing the file did: tens of milliseconds for a large dictionary, which a screen
// waiting on it would show. Such descriptors are closed on a thread of their own.
#pragma once

namespace platform {

// Closes `descriptor` on the closing thread, or at once where that thread cannot run (it
// could not be started, or this is a child process forked since). A descriptor given here is
// never used again by its giver.
void close_in_background(int descriptor);

}  // namespace platform
