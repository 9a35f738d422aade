#include "gui/fonts.hpp"

#include "base/runctl.hpp"
#include "gui/gwin.hpp"

#include <algorithm>
#include <cstdio>

namespace {

// A number as (I3) of which only the last two columns are kept: both when
// the middle one is not blank, else the last alone (15 -> "15", 8 -> "8").
std::string twocols(int v)
{
    char buf[16];
    if (v > 999 || v < -99)
        std::snprintf(buf, sizeof buf, "***");
    else
        std::snprintf(buf, sizeof buf, "%3d", v);
    const std::string s(buf);
    return s[1] != ' ' ? s.substr(1, 2) : s.substr(2, 1);
}

int trimmed(const std::string& s)
{
    const std::size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? 0 : static_cast<int>(e) + 1;
}

} // namespace

std::string fontoption(std::string_view face, int flen, int height, int width)
{
    std::string t = "t'" + std::string(face.substr(0, static_cast<std::size_t>(std::clamp<int>(flen, 0, static_cast<int>(face.size())))));
    if (height > 0) {
        t += "'h" + twocols(height);
        if (width > 0) t += "w" + twocols(width) + "be";
    } else {
        t += "'w" + twocols(width) + "be";
    }
    // At least 30 characters, and never cut: a face of 32 characters keeps
    // its closing apostrophe and both sizes.
    if (t.size() < 30) t.resize(30, ' ');
    return t;
}

void fontselect(std::string_view face, int flen, int height, int width)
{
    Graphs(0, kGopFont, fontoption(face, flen, height, width), 0, 0);
}

static void selectconfigured(bool normal)
{
    if (winflag == 0) {
        Graphs(normal ? 1 : 2, kGopStdFont, "", 0, 0);
        fontcell.width = graphx[1];
        fontcell.height = graphy[1];
        return;
    }
    const std::string& face = normal ? fonttable.normface : fonttable.face[0];
    fontselect(face, trimmed(face), normal ? fonttable.normh : fonttable.fixh, normal ? fonttable.normw : fonttable.fixw);
    Graphs(0, kGopFontMetrics, "", 0, 0);
}

void normfont() { selectconfigured(true); }
void fixfont() { selectconfigured(false); }
