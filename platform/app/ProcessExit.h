// The end of the game's process once everything it keeps is on disk.
//
// Tearing down the window, the GL driver (its threads and compiled shaders), the audio device
// and the heap costs a whole process 25-50 ms at every quit, and the system takes all of it
// back at once when the process ends. EndWithoutTeardown writes out what is buffered (the
// log's held repeats, stdio) and ends the process without running destructors or exit
// handlers. The caller first saves, and waits for the child processes it started.
//
// Under the address sanitizer it returns instead, and the caller ends as usual, so that the
// leak check still sees the full teardown.
#pragma once

namespace plat::ProcessExit {

// Whether EndWithoutTeardown ends the process in this build.
bool SkipsTeardown();

// Ends the process with `status` at once; returns only when SkipsTeardown is false.
void EndWithoutTeardown(int status);

} // namespace plat::ProcessExit
