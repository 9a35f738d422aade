#include "app/sibplot.hpp"

#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "base/sysdir.hpp"
#include "gui/winbusy.hpp"
#include "records/pattern.hpp"
#include "gui/palfile.hpp"
#include "gui/gwin.hpp"
#include "gui/guisvc.hpp"
#include "gui/drawhelp.hpp"
#include "platform/canvas.hpp"
#include "platform/display.hpp"
#include "platform/recio.hpp"
#include "gui/palette.hpp"
#include "plot/patplot.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

// The records of the file and a cursor over them; fixed-column fields are
// read the way formatted input reads them (blank fields are 0).
struct Reader {
    std::vector<std::string> recs;
    std::size_t next = 0;
    bool bad = false;

    std::optional<std::string> record()
    {
        if (next >= recs.size()) {
            bad = true;
            return std::nullopt;
        }
        return recs[next++];
    }

    // count values of width w, perrec to a record.
    template <class T>
    std::vector<T> group(int count, int w, int perrec)
    {
        std::vector<T> out;
        while (!bad && static_cast<int>(out.size()) < count) {
            const auto r = record();
            if (!r) break;
            for (int i = 0; i < perrec && static_cast<int>(out.size()) < count; ++i) {
                const std::size_t at = static_cast<std::size_t>(i * w);
                std::string f = at < r->size() ? r->substr(at, static_cast<std::size_t>(w)) : std::string();
                std::string s;
                for (char c : f)
                    if (c != ' ') s += c;
                if (s.empty()) {
                    out.push_back(T{});
                    continue;
                }
                char* end = nullptr;
                const double v = std::strtod(s.c_str(), &end);
                if (*end != '\0' || !std::isfinite(v)) {
                    bad = true;
                    break;
                }
                if constexpr (std::is_integral_v<T>) {
                    if (s.find_first_of(".eE") != std::string::npos || std::fabs(v) > 1e9) {
                        bad = true;
                        break;
                    }
                    out.push_back(static_cast<T>(v));
                } else {
                    out.push_back(v);
                }
            }
        }
        return out;
    }
};

std::string plotname()
{
    const std::string home(rtrim(instpaths.homedir));
    return home.empty() ? std::string("brimo.plt") : home + "brimo.plt";
}

int nint(double v) { return static_cast<int>(std::lround(v)); }

// The curves of the file through the pattern plot's transform.
void drawcurves(const Sibplot& s)
{
    const Plotxform& f = plotxform;
    const int h = graphwin.height;
    const int cols[3] = {2, 3, 8};
    const int colours[3] = {1, 2, 3};
    for (int c = 0; c < 3; ++c) {
        for (int i = s.wfirst; i < s.wlast; ++i) {
            auto x = [&](int p) { return nint((obspattern.at(p, 7) + f.xoffset) * f.xscale); };
            auto y = [&](int p) { return h - nint((obspattern.at(p, cols[c]) + f.yoffset) * f.yscale); };
            guisvc.drawline(x(i), y(i), x(i + 1), y(i + 1), plotcolours[static_cast<std::size_t>(colours[c])]);
        }
    }
}

// The colours a plot of another program mode is drawn in: the palette file
// holds one colour set for each of the family's four program modes, and the
// set of the mode is in force for the drawing. Everything it changes comes
// back with restore().
class Modecolours {
public:
    explicit Modecolours(int mode)
    {
        const int inuse = colset;
        colset = std::clamp(mode, 1, Colschemes::kSets);
        paluse();
        for (std::size_t i = 1; i <= Colschemes::kDraw; ++i) plotcolours[i] = colschemes.set[static_cast<std::size_t>(colset)].curdraw[i];
        colset = inuse;
    }
    void restore() const
    {
        for (std::size_t i = 0; i < palette_.size(); ++i) platform::canvas().setPaletteEntry(static_cast<int>(i), palette_[i]);
        winscheme = schemes_;
        plotcolours = draw_;
    }

private:
    const std::array<std::uint32_t, 256> palette_ = platform::canvas().palette();
    const decltype(winscheme) schemes_ = winscheme;
    const decltype(plotcolours) draw_ = plotcolours;
};

} // namespace

bool drawplotfile()
{
    const int unit = unitnos.rewrite;
    Reader rd;
    std::string line;
    while (recio::readline(unit, line).ok()) rd.recs.push_back(line);

    Sibplot s;
    const auto scales = rd.group<double>(2, 8, 2);
    const auto counts = rd.group<int>(7, 5, 10);
    if (!rd.bad) {
        s.scale1 = scales[0];
        s.scale2 = scales[1];
        s.first = counts[0];
        s.last = counts[1];
        s.n = counts[2];
        s.wfirst = counts[3];
        s.wlast = counts[4];
        s.nrefl = counts[5];
        s.m = counts[6];
        // Every count indexes fixed storage: check it before reading on.
        const bool fits = s.first >= 1 && s.last >= s.first && s.last <= kMaxPatPoints && s.wfirst >= s.first &&
                          s.wlast >= s.wfirst && s.wlast <= s.last && s.n >= 0 && s.n <= Sibplot::kTables &&
                          s.m >= 0 && s.m <= Sibplot::kTables && s.nrefl >= 0 && s.nrefl <= Sibplot::kRefl;
        if (!fits) rd.bad = true;
    }
    for (auto& t : s.mtables)
        if (!rd.bad) t = rd.group<int>(s.m, 5, 10);
    for (auto& t : s.ntables)
        if (!rd.bad) t = rd.group<int>(s.n, 5, 10);
    if (!rd.bad) {
        const auto r = rd.group<double>(5, 10, 5);
        for (std::size_t i = 0; i < r.size() && i < 5; ++i) s.reals[i] = r[i];
    }
    if (!rd.bad) s.refl = rd.group<double>(s.nrefl, 10, 6);
    std::vector<std::array<double, 6>> points;
    for (int p = s.first; p <= s.last && !rd.bad; ++p) {
        const auto r = rd.group<double>(6, 10, 6);
        if (!rd.bad) points.push_back({r[0], r[1], r[2], r[3], r[4], r[5]});
    }
    if (!rd.bad) {
        const auto kk = rd.group<int>(1, 5, 10);
        if (!rd.bad) s.k = kk[0];
        if (s.k < 0 || s.k > Sibplot::kExtra) rd.bad = true;
    }
    for (auto& g : s.extra)
        if (!rd.bad) g = rd.group<double>(s.k, 10, 5);
    if (rd.bad) return false;

    // Everything read: store it.
    s.loaded = true;
    const int columns[6] = {1, 2, 3, 5, 7, 8};
    for (int p = s.first; p <= s.last; ++p)
        for (int c = 0; c < 6; ++c)
            obspattern.at(p, columns[c]) = points[static_cast<std::size_t>(p - s.first)][static_cast<std::size_t>(c)];
    obspattern.npts = s.last;
    obspattern.first = s.wfirst;
    obspattern.last = s.wlast;
    sibplot = std::move(s);

    // Drawn as a pattern plot of the family's plotting mode; the transform,
    // the mode and the window level come back afterwards.
    const Plotxform keptxform = plotxform;
    const int keptmode = progmode, keptlevel = winlevel;
    const Modecolours colours(4);
    progmode = 4;
    winlevel = 1;
    const Sibplot& d = sibplot;
    const double tmin = obspattern.at(d.wfirst, 7), tmax = obspattern.at(d.wlast, 7);
    double ymax = 0;
    for (int p = d.wfirst; p <= d.wlast; ++p) ymax = std::max(ymax, obspattern.at(p, 2));
    int ymode = 0;
    guisvc.plotscale(tmin, 0.0, tmax, ymax, ymode);
    guisvc.xaxis(tmin, tmax);
    guisvc.refticks(tmin, tmax);
    drawcurves(d);
    colours.restore();
    progmode = keptmode;
    winlevel = keptlevel;
    plotxform = keptxform;
    return true;
}

void sibplotfile()
{
    setclip(0, 0, graphwin.width, graphwin.height);
    const std::string name = plotname();
    const int unit = unitnos.rewrite;
    int ierr = 0;
    if (opnseq(unit, name, 0, 2, 1, ierr) != 0) {
        // The plot file is optional: its absence is no error, only a file
        // that is there and cannot be opened is worth a line.
        if (ierr != ENOENT) listline(" *** error ***  open error, code =" + fmti(ierr, 5) + " file is " + name);
    } else {
        if (!drawplotfile()) listline(" *** error ***  bad plot file " + name);
        gupdate();
        recio::closeunit(unit);
    }
    selwindow(0);
    waitflagon();
}
