#pragma once
// How the ground pieces of the platform reach the pieces above them without
// including them: each piece above installs its routine here when the program
// starts (at static initialisation, before anything is decided or polled).

namespace platform {

using Hook = void (*)();

// display.cpp: run once when the display is decided headless (the script
// player reads VARDEL_SCRIPT, so that a bad line stops the run at once).
void onheadless(Hook h);
// display.cpp: run by setdisplay(), each piece forgetting what it kept of
// the display before (the input queue, the script, the font choice).
void ondisplayreset(Hook h);
// input.cpp: what an empty poll or wait does in headless mode (the script
// player takes its next step).
void onemptyinput(Hook h);

} // namespace platform
