#include "platform/script.hpp"

#include "platform/display.hpp"
#include "platform/images.hpp"
#include "platform/input.hpp"
#include "platform/recio.hpp"

#include <filesystem>

namespace platform {

void scriptreset() {}
void loadscript(std::string_view, std::string_view) {}
void setctlresolver(Ctlresolver) {}

void scriptstep()
{
    writepng((std::filesystem::path(snapdir()) / "exhausted.png").string(), canvas().snapshot());
    recio::stopwith("HEADLESS SCRIPT EXHAUSTED");
}

} // namespace platform
