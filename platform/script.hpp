#pragma once
// The script player of the headless display (inside platform/).

namespace platform {

// Takes the next script step at an empty poll: queues its input, or runs its
// checks, or lets a wait advance the virtual clock. After the last step it
// writes exhausted.png and stops the run ("HEADLESS SCRIPT EXHAUSTED").
void scriptstep();
void scriptreset();
// Reads VARDEL_SCRIPT once (a bad line stops the run, naming the line).
void scriptstart();

} // namespace platform
