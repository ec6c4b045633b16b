// Work on workers that would hold up the game's first frame waits until that frame is shown.
//
// Opening a large shared module (the video module and its codecs) holds the dynamic loader's
// lock for tens of milliseconds; the GL driver's first shader build on the main thread takes
// that lock too, so a module opened during the first frame delays the frame by as long. The
// game arms the gate before its first frame and the frame loop opens it once that frame is
// presented (or the loop ends). Unarmed, as in tests that drive a scene themselves, nothing
// ever waits.
#pragma once

namespace plat::FirstFrameGate {

// Work asking from now on waits until Open.
void Arm();
// Lets waiting work go on; later waits return at once.
void Open();
// Waits until the gate is open or unarmed, at most `maxSeconds`; true unless the time ran out.
bool Wait(double maxSeconds);
// Whether the gate is armed (opened or not).
bool Armed();
// Back to unarmed and open (for tests that arm it).
void Disarm();

} // namespace plat::FirstFrameGate
