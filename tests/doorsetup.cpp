// The tests run the steps with the window's door in place, as the program
// does from its start; a test that needs another door installs its own and
// puts this one back.
#include "app/windoor.hpp"

namespace {
const bool windoorinstalled = (door = windowdoor(), true);
}
