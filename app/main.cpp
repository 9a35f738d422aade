#include "base/runctl.hpp"
#include "platform/recio.hpp"
#include "platform/display.hpp"

#include <string>
#include <vector>

// The only place the process ends: every stop of the run arrives here as a
// recio::Stop.
int main(int argc, char** argv)
{
    recio::Stop stop{"", 1};
    try {
        mainprog(std::vector<std::string>(argv, argv + argc));
    } catch (const recio::Stop& s) {
        stop = s;
    }
    // Window layer: quit posted and UI thread joined before the stop text.
    platform::shutdown();
    recio::writestop(stop);
    return stop.status;
}
