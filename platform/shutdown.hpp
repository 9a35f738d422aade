#pragma once
// End of the platform layer before the process exits: the window layer posts
// its quit and joins its UI thread. Called once, by the main program, after
// the run's stop and before the stop text is written.

namespace platform {

void shutdown();

} // namespace platform
