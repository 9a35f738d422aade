#pragma once
// Between the display and the input queue inside platform/.

namespace platform {

// Empties the queue, forgets the script and the button state.
void resetinput();

} // namespace platform
