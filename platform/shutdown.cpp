#include "platform/shutdown.hpp"

namespace platform {

// No window thread exists in this layer yet: nothing to end.
void shutdown() {}

} // namespace platform
