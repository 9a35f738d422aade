// Reading the pattern file: counts (and sigmas) on the 2-theta grid, the
// replacement of empty counts and the absorption correction.
#include "datain/patread.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <numbers>
#include <sstream>
#include <vector>

#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "records/projopts.hpp"
#include "platform/recio.hpp"
#include "records/background.hpp"
#include "records/params.hpp"

Patlowest patlowest;

namespace {

void report(const std::string& text, int severity = 1)
{
    msgbuf = padto(text, 200);
    msgreport(-1, text, severity);
}

std::string shortnum(double v)
{
    std::ostringstream s;
    s << std::setprecision(10) << v;
    return s.str();
}

std::string degrees(long ticks) { return shortnum(double(ticks) / 1e5); }

std::string rangline()
{
    return "\"rang " + shortnum(tthrange.min) + " " + shortnum(tthrange.max) + " " + shortnum(tthrange.step) +
           "\"";
}

// 2-theta values are carried as integers in 1e-5 degree so that the grid
// does not drift over 10000 steps.
long tick(double degrees) { return std::lround(degrees * 1e5); }

struct Grid {
    long t = 0, dt = 0, tmax = 0, tcut = 0;
    double smallest = 1e8; // smallest count above 0.0001
    bool done = false;     // the grid is full: further values are ignored
};

// The lines of the values of the last read: one line, or the lines a
// list-directed read ran over.
std::string linesread(long before, long after)
{
    if (after <= before + 1) return "line " + std::to_string(after);
    return "lines " + std::to_string(before + 1) + " to " + std::to_string(after);
}

// Whether a count (or sigma) read is one the pattern can hold: a finite
// number of single precision, as the structure file stores it.
bool storable(double v) { return std::fabs(v) <= std::numeric_limits<float>::max(); }

// A word of the record that spells a number without a finite value ("nan",
// "Inf", "-infinity"), which the reader takes for the end of the counts; ""
// when there is none.
std::string nonfinite(const std::string& record)
{
    std::string word;
    for (std::size_t i = 0; i <= record.size(); ++i) {
        if (i < record.size() && std::string_view(" \t,/").find(record[i]) == std::string_view::npos) {
            word += record[i];
            continue;
        }
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        if (!word.empty() && *end == '\0' && !std::isfinite(v)) return word;
        word.clear();
    }
    return "";
}

void refusecount(const std::string& file, const std::string& where, const std::string& value)
{
    report("Pattern file " + file + ", " + where + ": the count " + value +
           " is not a finite number of single precision (at most 3.4e38)");
}

// Takes one value (and its sigma): 0 go on, -1 too many counts.
int takevalue(Grid& g, double count, double sigma)
{
    if (obspattern.npts >= kMaxPatPoints) {
        report("Too many counts ");
        return -1;
    }
    g.t += g.dt;
    if (g.t > g.tmax) {
        g.done = true;
        return 0;
    }
    if (g.t < g.tcut) return 0;
    const int i = ++obspattern.npts;
    obspattern.at(i, 1) = double(g.t);
    obspattern.at(i, 7) = double(g.t);
    obspattern.at(i, 2) = count;
    for (int c = 3; c <= 5; ++c) obspattern.at(i, c) = 0.0;
    obspattern.at(i, 6) = sigma;
    if (count > 1e-4 && count < g.smallest) g.smallest = count;
    return 0;
}

void readpattern(const std::string& file, const std::string& format, int percount, int readmode,
                 int caption, double lowcut, bool withsig, int& status)
{
    const int unit = datasettings.patunit;
    const bool fromfile = unit != unitnos.project;
    if (fromfile) {
        const auto res = recio::openunit(unit, file, recio::Status::old, recio::Form::formatted);
        if (!res.ok()) {
            const std::string name(rtrim(file));
            listline(openline(res.code, name));
            report(opentext("the pattern file", name, res.code));
            status = -1;
            return;
        }
    }
    auto finish = [&] {
        if (fromfile) recio::closeunit(unit);
    };
    std::string skipped;
    if (caption == 1) recio::readline(unit, skipped);
    if (readmode == 1) recio::readline(unit, skipped);

    Grid g;
    g.t = tick(tthrange.min - tthrange.step);
    g.dt = tick(tthrange.step);
    g.tmax = tick(tthrange.max);
    g.tcut = tick(lowcut);
    obspattern.npts = 0;

    const int type = projopts[kOptFileType];
    const int n = std::clamp(percount, 1, 10);
    // values per count: the 2-theta of type 1, the count, its sigma
    const int lead = type == 1 ? 1 : 0;
    const int width = lead + 1 + (withsig ? 1 : 0);
    const std::string fmt = type == 0 ? std::string(rtrim(format)) : "*";
    std::vector<double> vals(std::size_t(n * width));
    std::vector<recio::InItem> items;
    for (auto& v : vals) items.push_back(&v);

    // The 2-theta column of type 1 is not used for the grid, but the first
    // and last angles read are compared with the grid positions given them.
    // The angles read stay in degrees: a column value of 1e30 has no tick.
    const std::string rang = rangline();
    double firstread = 0, lastread = 0;
    long firstgrid = 0, lastgrid = 0;
    bool anyread = false;
    const std::string shown(rtrim(fromfile ? file : recio::unitname(unit)));
    recio::IoResult res;
    for (;;) {
        std::fill(vals.begin(), vals.end(), 0.0);
        const long before = recio::recordsread(unit);
        res = recio::readf(unit, fmt, items);
        const int complete = std::min(n, res.items / width);
        for (int k = 0; k < complete && !g.done; ++k) {
            const double* v = &vals[std::size_t(k * width)];
            const int wrong = !storable(v[lead]) ? lead : withsig && !storable(v[lead + 1]) ? lead + 1 : -1;
            if (wrong >= 0) {
                refusecount(shown, linesread(before, recio::recordsread(unit)), shortnum(v[wrong]));
                status = -1;
                finish();
                return;
            }
            if (takevalue(g, v[lead], withsig ? v[lead + 1] : 0.0) != 0) {
                status = -1;
                finish();
                return;
            }
            if (!g.done && type == 1) {
                lastread = v[0];
                lastgrid = g.t;
                if (!anyread) firstread = lastread, firstgrid = lastgrid;
                anyread = true;
            }
        }
        if (g.done) break;
        if (res.cls == recio::IoClass::eof || res.cls == recio::IoClass::conversion) break;
        if (!res.ok()) {
            report("Read error on channel " + fmti(unit, 2) + " code =" + fmti(res.code, 5));
            report("Counts expected");
            status = -1;
            finish();
            return;
        }
        if (readmode == 1) {
            const auto skip = recio::readline(unit, skipped);
            if (!skip.ok()) break;
        }
    }

    if (const std::string word = res.cls == recio::IoClass::conversion ? nonfinite(recio::lastrecord(unit)) : "";
        !word.empty() && !g.done && g.t + g.dt <= g.tmax) {
        refusecount(shown, "line " + std::to_string(recio::recordsread(unit)), word);
        status = -1;
        finish();
        return;
    }
    if (obspattern.npts == 0 && g.t == tick(tthrange.min - tthrange.step) && res.cls == recio::IoClass::conversion) {
        // Not one value: the first line read is text.
        const long line = recio::recordsread(unit);
        std::string text = "Pattern file " + shown + ": line " + std::to_string(line) + " \"" +
                           std::string(rtrim(recio::lastrecord(unit))) + "\" is not numbers";
        if (caption != 1) text += "; if it is a caption, tick \"Caption line\" on the Pattern page (directive jump)";
        report(text);
        status = -1;
        finish();
        return;
    }
    if (anyread) {
        const double half = 0.5 * double(g.dt) / 1e5;
        auto off = [&](double read, long grid) { return !(std::abs(read - double(grid) / 1e5) <= half); };
        const bool firstoff = off(firstread, firstgrid);
        if (firstoff || off(lastread, lastgrid)) {
            const double r = firstoff ? firstread : lastread;
            const long t = firstoff ? firstgrid : lastgrid;
            report("Pattern file " + shown + ": 2-theta " + shortnum(r) + " read where the grid of " + rang +
                       " places " + degrees(t) + "; the 2-theta column is not used",
                   2);
        }
    }
    if (!g.done && g.t + g.dt <= g.tmax) {
        // The counts end before the grid: a value that is not a number, or
        // the end of the file.
        std::string where = "the end of the file";
        if (res.cls != recio::IoClass::eof)
            where = "record " + std::to_string(recio::recordsread(unit)) + " \"" +
                    std::string(rtrim(recio::lastrecord(unit))) + "\"";
        report("Pattern file " + shown + ": the counts end at " + where + " at 2-theta " + degrees(g.t) +
                   "; the grid of " + rang + " asks for counts up to " + degrees(g.tmax),
               2);
    }

    const int npts = obspattern.npts;
    if (g.smallest >= 1e8) {
        // every count empty: nothing to take the place of the zeros
        report("No positive counts in the pattern file");
        status = -1;
        finish();
        return;
    }
    patlowest.count = 1e7;
    patlowest.tth = 0.0;
    for (int i = 1; i <= npts; ++i) {
        obspattern.at(i, 1) /= 1e5;
        obspattern.at(i, 7) = obspattern.at(i, 7) / 1e5 - 2.0 * patzero;
        if (obspattern.at(i, 2) <= 1e-4) obspattern.at(i, 2) = g.smallest;
        if (obspattern.at(i, 2) < patlowest.count) {
            patlowest.count = obspattern.at(i, 2);
            patlowest.tth = obspattern.at(i, 1);
        }
    }
    if (npts > 0) {
        // The polynomial background starts as the constant lowest count,
        // with its reference angle there; without a reference angle the
        // polynomial's variable 2-theta / reference - 1 has no value.
        globpars[1] = patlowest.count;
        bkgmode.reftth = patlowest.tth;
    }

    // Absorption of the sample: the counts are divided by the transmission
    // of the geometry (sigmas scale with them).
    const double mut = datasettings.mut;
    if (datasettings.debye == 1 || datasettings.bbtrans == 1) {
        for (int i = 1; i <= npts; ++i) {
            const double theta = obspattern.at(i, 7) * std::numbers::pi / 360.0;
            const double s2 = std::sin(theta) * std::sin(theta);
            double a;
            if (datasettings.debye == 1)
                a = std::exp((1.7133 - 0.0368 * s2) * mut - (0.0927 + 0.375 * s2) * mut * mut);
            else
                a = std::cos(theta) * std::exp(mut / std::cos(theta));
            obspattern.at(i, 2) *= a;
            obspattern.at(i, 6) *= a;
        }
    }
    if (npts > 0) {
        tthrange.max = obspattern.at(npts, 1);
        tthrange.min = obspattern.at(1, 1);
    }
    finish();
}

} // namespace

void rdpattern(const std::string& file, const std::string& format, int percount, int readmode,
               int caption, double lowcut, int& status)
{
    readpattern(file, format, percount, readmode, caption, lowcut, false, status);
}

void rdpatsig(const std::string& file, const std::string& format, int percount, int readmode,
              int caption, double lowcut, int& status)
{
    readpattern(file, format, percount, readmode, caption, lowcut, true, status);
}
