#include "base/sysdir.hpp"

#include "base/runctl.hpp"
#include "gui/files.hpp"
#include "gui/gwin.hpp"
#include "gui/drawhelp.hpp"

#include <array>
#include <filesystem>
#include <system_error>

void selwindow(int state)
{
    if (grafopen == 0 || state == busystate) return;
    const std::array<int, 4> clip = cliprect; // the caller's clip comes back afterwards
    setclip(0, 0, graphwin.width, graphwin.height);
    if (state == 1) {
        Graphs(1, 80, "", 0, 0);
        waitflagoff();
    } else {
        Graphs(0, 80, "", 0, 0);
        waitflagon();
    }
    busystate = state;
    setclip(clip[0], clip[1], clip[2], clip[3]);
    gupdate();
}

void chdirto(std::string_view dir)
{
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::path(std::string(dir)), ec);
}

void curdir(std::string& name)
{
    std::error_code ec;
    name = std::filesystem::current_path(ec).string();
}

void drivelist(std::vector<std::string>& items, int& count)
{
    items.assign(1, "  /");
    count = 1;
}

void helpbrowser(std::string_view address) { showurl(address); }
