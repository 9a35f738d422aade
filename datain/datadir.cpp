// The DATA directive reader and the completion of directive file names.

#include "datain/datadir.hpp"

#include "base/cmdfile.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "base/text.hpp"
#include "base/texthelp.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "records/projopts.hpp"
#include "records/background.hpp"
#include "records/params.hpp"
#include "records/results.hpp"
#include "store/anomtable.hpp"
#include "store/bsfile.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

// Turns the directive lines of the DATA command into the shared settings a job runs with: range,
// wavelengths, background, radiation and the files of the phases. The reader first resets those
// settings to defaults, then lets the directives overwrite them line by line, while phase,
// parameter and reflection file names gather in local lists. Once the lines are read, the lists
// are checked and parameter, reflection and standard files are tied to phases by root name, the
// file name without directory and extension. An error is reported, sets status to -1 and ends the
// reading, with the settings left as far as they had been changed.
constexpr int kLineLen = Cmdlist::kDirLen;

// Numbers of one directive's value text.
struct Numbers {
    // Zero-filled, so the directive reader may pick up the first number before it has tested the
    // count.
    std::array<double, kMaxNumbers> r{};
    std::array<int, kMaxNumbers> i{};
    int count = 0;
    // Stays true for an empty value text, so a missing value has to be caught by the count test of
    // the directive itself.
    bool ok = true;
};

// Empty text returns at once with a count of 0 and ok true; a negative status from the number
// reader is the sign of unreadable text.
Numbers numbersof(std::string_view text)
{
    Numbers n;
    std::string work(text);
    if (work.empty()) return n;
    int st = 0;
    getnumbers(work, static_cast<int>(work.size()), n.r, n.i, n.count, st);
    n.ok = st >= 0;
    return n;
}

std::string lowered(std::string s)
{
    lowcase(s, static_cast<int>(s.size()));
    return s;
}

// Severity 1 goes with the errors that end the reading with status -1, severity 2 with notices
// after which the job goes on.
void report(std::string_view text, int severity)
{
    msgbuf = padto(text, 200);
    msgreport(-1, text, severity);
}

// Appends a name to one of the directive's file lists of kMaxPhases names.
bool appendname(std::vector<std::string>& list, const std::string& name, const char* what)
{
    // The phase tables are filled from index 1 up to kMaxPhases, so a longer list would run past
    // them. The caller turns the false result into status -1.
    if (static_cast<int>(list.size()) >= kMaxPhases) {
        report(std::string("Too many ") + what + " (at most " + std::to_string(kMaxPhases) +
                   "): " + name,
               1);
        return false;
    }
    list.push_back(name);
    return true;
}

// A reflection file waiting to be matched to its phase. The first word is 0 and the other three
// are the integers of the directive; on a match the four replace the phase's default words as a
// block.
struct ExtFile {
    std::string name;
    std::array<int, 4> words{};
};

// Directory and extension do not count, but letter case does: "/a/quartz.pha" and "/b/quartz.par"
// belong together, "Quartz.par" does not.
bool sameroot(const std::string& a, const std::string& b) { return fileroot(a) == fileroot(b); }

// A directive word and the value it sets.
struct Switchword {
    std::string_view word;
    // Null for a word that is accepted but changes nothing.
    int* target;
    int value;
};

} // namespace

// True when nothing stands before the first dot of the last path part, as in "/data/" or
// "/data/.pha". Such names have an empty root and would all match one another.
bool rootless(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    const std::string part = slash == std::string::npos ? name : name.substr(slash + 1);
    return part.empty() || part[0] == '.';
}

// Cuts at the first dot, not the last: "/data/si.1.pha" gives "si", so "si.1.pha" and "si.2.pha"
// share a root.
std::string fileroot(std::string_view name)
{
    std::string n(rtrim(name));
    const std::size_t slash = n.rfind('/');
    std::string part = slash == std::string::npos ? n : n.substr(slash + 1);
    const std::size_t dot = part.find('.');
    if (dot != std::string::npos) part.resize(dot);
    return part;
}

// Turns backslashes into slashes and puts the job directory before a relative path that has both a
// directory and a dot. With the job directory "/home/job/", "run\a.pha" becomes
// "/home/job/run/a.pha"; a plain "a.pha" gets no directory here.
void normpath(std::string& name)
{
    std::string n = blankstripped(name);
    for (char& c : n)
        if (c == '\\') c = '/';
    const bool hasdir = n.find('/') != std::string::npos;
    // The search starts at the second character, so the leading dot of "./a" does not count, while
    // the one in "./a.pha" does.
    const bool hasdot = n.size() > 1 && n.find('.', 1) != std::string::npos;
    if (hasdir && hasdot && n[0] != '/') {
        std::string dir(rtrim(instpaths.jobdir));
        while (!dir.empty() && dir.back() == '/') dir.pop_back();
        n = dir + "/" + n;
    }
    name = n;
}

// Resets every phase slot, not just those in use, because the number of phases is known only after
// the directives are read. It must run before the first directive, or it would wipe what that
// directive set.
void datadefaults()
{
    for (int p = 1; p <= kMaxPhases; ++p) {
        phasesets.profiletype[p] = profiletype::pearson7;
        phasesets.intmodel[p] = 0;
        phasesets.fwhmmin[p] = 0.001;
        phasesets.fwhmmax[p] = 2.0;
        phasesets.mixmin[p] = 0.95;
        phasesets.mixmax[p] = 20.0;
        for (int k = 1; k <= 6; ++k) phasesets.cellvar[p][k] = 10.0;
        phasesets.phrecord[p].fill(0.0);
        phasesets.phrecord[p][phrec::m0] = 1.5;
        phasesets.phrecord[p][phrec::w] = 0.1;
        phasesets.phrecord[p][phrec::scale] = 1.0;
        phasesets.npoplanes[p] = 0;
        for (auto& plane : phasesets.poplane[p]) plane.fill(0);
        phasesets.po[p].fill(0.0);
        phasesets.po[p][poval::po1] = phasesets.po[p][poval::po2] = phasesets.po[p][poval::po3] = 1.0;
        phasesets.extwords[p] = {0, 1, 0, 1};
        phasefiles.name[p].clear();
        phasefiles.param[p].clear();
        phasefiles.ext[p].clear();
        phasefiles.nrefl[p] = 0;
    }
    phasefiles.count = 0;
    phasefiles.nparam = 0;
    phasefiles.next = 0;

    // A negative start and end mean that no range was given. The range directive accepts no
    // negative start, so the test after the reading can tell the two cases apart.
    tthrange.min = -0.01;
    tthrange.max = -0.01;
    tthrange.step = 0;
    // The count becomes 2 only through the three-number wavelength directive; the later checks
    // look at the second wavelength only then.
    wavecount = WaveCount{0, 0.0, 0.0, 0.0};
    patzero = 0;

    DataSettings& d = datasettings;
    const double mut = d.mut; // kept as last set
    // Assigning a fresh structure clears all fields together, which is why mut is saved before and
    // put back after.
    d = DataSettings{};
    d.mut = mut;
    d.patfile = std::string(rtrim(jobfiles[10]));
    d.patformat.clear();

    weightscheme = 2;
    // The same code the "poly" directive sets, so that word matters only after an earlier "inte"
    // or "cheb".
    bkgmode.code = 1;
    bkgmode.polydegree = 4;
    bkgmode.chebdegree = 4;
    bkgmode.scale = 1.0;
    bkgpoints.count = 0;
    globpars.fill(0.0);
    reductlimit = 1.0;
}

// The reference arguments are copies of the shared settings, filled by the finish step on every
// way out, errors included. Status is 0 on success and -1 after an error.
void rddatadir(std::string& patfile, std::string& patformat, int& percount, int& readmode,
               int& caption, double& lowcut, int& status)
{
    status = 0;
    const ClickWait clickwait; // the messages of the directives wait for a click
    datadefaults();
    DataSettings& d = datasettings;

    // The order of the phase directives fixes the phase numbers: the first name becomes phase 1.
    std::vector<std::string> phases, parfiles;
    std::vector<ExtFile> extfiles;
    bool patfollows = false;
    bool formatgiven = false, typegiven = false;

    auto finish = [&] {
        patfile = d.patfile;
        patformat = d.patformat;
        percount = d.percount;
        readmode = d.readmode;
        caption = d.caption;
        lowcut = d.lowcut;
    };

    // The directives that set one word, and those taken without effect.
    const Switchword switches[] = {
        {"sigm", &d.sigma, 1},        {"noan", &d.anomalous, 0},  {"neut", &d.neutron, 1},
        {"nopr", nullptr, 0},         {"jump", &d.caption, 1},    {"poly", &bkgmode.code, 1},
        {"inte", &bkgmode.code, 2},   {"cheb", &bkgmode.code, 3}, {"x-ra", nullptr, 0},
        {"outf", &d.sfacfile, -1},
    };

    // A command position out of range counts as no directives, and the reading then ends with the
    // message that no phases were supplied.
    const int pos = cmdlist.dispos;
    const int ndir = pos >= 1 && pos <= Cmdlist::kMaxCommands ? cmdlist.dircount.at(pos) : 0;
    for (int k = 1; k <= ndir; ++k) {
        cmdlist.dircursor += 1;
        const std::string asread = padto(cmdlist.dirline(cmdlist.dircursor), kLineLen);
        std::string word, rest;
        splitfirst(asread, word, rest);
        word = lowered(word);
        // Four letters decide, so "wave" and "wavelength" are the same directive; a shorter word
        // is filled up with blanks.
        const std::string w4 = padto(word, 4);

        // Quotes the line as it was typed, not the lowered word. It does not leave the reader by
        // itself, so each use has to return.
        auto fail = [&] {
            report("Error in DATA directive : " + std::string(rtrim(asread)), 1);
            status = -1;
            finish();
        };

        const Switchword* sw = std::find_if(std::begin(switches), std::end(switches),
                                            [&](const Switchword& s) { return s.word == w4; });
        if (sw != std::end(switches)) {
            // The last word wins: "cheb" followed by "poly" leaves background code 1.
            if (sw->target) *sw->target = sw->value;
        } else if (w4 == "form") {
            // The format text runs from the first "(" to the end of the line.
            const std::string line(rtrim(asread));
            // Searched in the whole line, so a bracket written right against the directive word is
            // found too.
            const std::size_t paren = line.find('(');
            if (paren == std::string::npos) return fail();
            d.patformat = line.substr(paren);
            formatgiven = true;
        } else if (w4 == "sync") {
            d.synchrotron = 1;
            // Applies to all slots, since phases may be named before or after this line.
            for (int p = 1; p <= kMaxPhases; ++p) {
                phasesets.phrecord[p][phrec::w] = 0.001;
                phasesets.fwhmmax[p] = 1.0;
            }
        } else if (w4 == "phas" || w4 == "para") {
            if (rest.empty()) return fail();
            std::string name = rest;
            normpath(name);
            if (w4 == "phas" ? !appendname(phases, name, "phase files")
                             : !appendname(parfiles, name, "parameter files")) {
                // The full list has already been reported, so going through fail would give a
                // second message.
                status = -1;
                return finish();
            }
        } else if (w4 == "refl" || w4 == "stan") {
            std::string name, values;
            splitfirst(rest, name, values);
            if (name.empty()) return fail();
            const Numbers n = numbersof(values);
            // A reflection file needs exactly three numbers after its name, a standard file
            // exactly one.
            if (!n.ok || n.count != (w4 == "refl" ? 3 : 1)) return fail();
            normpath(name);
            if (w4 == "refl") {
                if (extfiles.size() >= static_cast<std::size_t>(kMaxPhases)) {
                    report("Too many reflection files (at most " + std::to_string(kMaxPhases) +
                               "): " + name,
                           1);
                    status = -1;
                    return finish();
                }
                extfiles.push_back(ExtFile{name, {0, n.i[0], n.i[1], n.i[2]}});
            } else {
                // A second standard directive replaces the first. Phase 0 means not matched yet;
                // the match by root name comes after the last line.
                d.stdfile = name;
                d.stdphase = 0;
                d.stdweight = n.r[0];
            }
        } else if (w4 == "patt") {
            if (rest.empty()) return fail();
            std::string name = rest;
            // A word beginning with "foll" in place of a name means the pattern is read from the
            // project unit instead of a data file, so it must not be treated as a path.
            patfollows = lowered(padto(name, 4)) == "foll";
            if (!patfollows) normpath(name);
            d.patfile = name;
        } else {
            // From here on the value text must be numbers, even for a word
            // that is not a directive.
            const Numbers n = numbersof(rest);
            if (!n.ok) return fail();
            const bool one = n.count == 1;
            const double v = n.r[0];
            const int iv = n.i[0];
            if (w4 == "rang") {
                if (n.count != 3) return fail();
                // 2-theta lies between 0 and 180 degrees, and one step
                // stays inside the range.
                if (!(n.r[2] > 0 && n.r[0] >= 0 && n.r[1] > n.r[0] && n.r[1] <= 180 &&
                      n.r[2] <= n.r[1] - n.r[0]))
                    return fail();
                // The pattern reader carries 2-theta in 1e-5 degree ticks: a
                // step below half a tick would put every count at one angle.
                if (std::lround(n.r[2] * 1e5) < 1) return fail();
                // "rang 10 80 0.02" passes: the step fits in the 70 degrees and makes 2000 ticks.
                // A step of 0.000004 would round to 0 ticks and is refused.
                tthrange.min = n.r[0];
                tthrange.max = n.r[1];
                tthrange.step = n.r[2];
            } else if (padto(word, 5) == "filet") {
                if (!one || iv < 0) return fail();
                projopts[kOptFileType] = iv;
                typegiven = true;
                if (iv == 3) d.readmode = 1;
            } else if (w4 == "thlo") {
                if (!one) return fail();
                d.lowcut = v;
            } else if (w4 == "dega") {
                // The term count of the chosen background series: without
                // a preliminary step to model the background, a Chebyshev
                // series of no terms would leave the background at 0.
                if (!one || iv < 1 || iv > kMaxBkgCoef || v != iv) return fail();
                // Both series get the count, because the word choosing between them may come on a
                // later line. A fractional count such as 4.5 is refused.
                bkgmode.polydegree = iv;
                bkgmode.chebdegree = iv;
            } else if (w4 == "zero") {
                // v is the zero error in degrees 2-theta; the corrected
                // 2-theta 2-theta - 2 * patzero then equals 2-theta - v.
                if (!one) return fail();
                d.zeroflag = 1;
                // The half value is stored twice and the two must agree. "zero 0.04" stores 0.02,
                // and twice that takes 0.04 off 2-theta.
                globpars[globslot::zero] = v / 2;
                patzero = v / 2;
            } else if (w4 == "polf") {
                if (!one) return fail();
                d.polfrac = v;
            } else if (w4 == "polc") {
                if (!one || iv < 0 || iv > 2 || v != iv) return fail();
                d.polcode = iv;
            } else if (w4 == "wave") {
                if (n.count == 1) {
                    wavecount.lambda1 = v;
                } else if (n.count == 3) {
                    // The third number is the ratio, kept within 0 to 1. The sign of the
                    // wavelengths is tested only after all directives are read.
                    if (n.r[2] < 0 || n.r[2] > 1) return fail();
                    wavecount.lambda1 = n.r[0];
                    wavecount.lambda2 = n.r[1];
                    wavecount.ratio = n.r[2];
                    wavecount.count = 2;
                } else {
                    return fail();
                }
                d.wavegiven = 1;
            } else if (w4 == "prin") {
                if (!one) return fail();
                d.printlevel = iv;
            } else if (w4 == "reco") {
                if (!one || iv < 1 || iv > 10) return fail();
                d.percount = iv;
            } else if (w4 == "deby" || w4 == "guin" || w4 == "bbtr") {
                if (!one) return fail();
                // The three words share this one value; "guin" sets nothing else, the other two
                // also raise their own flag.
                d.mut = v;
                if (w4 == "deby") d.debye = 1;
                if (w4 == "bbtr") d.bbtrans = 1;
            } else if (w4 == "abso") {
                if (n.count != 2) return fail();
                // The roughness correction divides by 1 - a1 (1 - a2).
                if (std::fabs(n.r[0] * (1.0 - n.r[1]) - 1.0) < 1e-9) return fail();
                // An input of 2 and 0.5 does not get here: 2 x (1 - 0.5) is 1, which would make
                // the divisor 0.
                globpars[globslot::abs1] = n.r[0];
                globpars[globslot::abs2] = n.r[1];
                d.absorb = 1;
            } else {
                // Not a directive: the reading ends here, the remaining
                // lines of the command are passed over.
                report("Unknown DATA directive, the directives end here: " +
                           std::string(rtrim(asread)),
                       2);
                cmdlist.dircursor += ndir - k;
                break;
            }
        }
    }

    // A format without a file type is read with the format: the type of an
    // earlier project must not outlive it.
    if (formatgiven && !typegiven) projopts[kOptFileType] = 0;

    // The cut cannot lie below the start of the range: with a range from 10, a cut of 5 becomes 10
    // and one of 15 stays.
    d.lowcut = std::max(d.lowcut, tthrange.min);
    // Done after the loop, so polarisation values are cleared wherever they stood among the
    // directives.
    if (d.neutron == 1 || d.synchrotron == 1) {
        d.polfrac = 0;
        d.polcode = 0;
    }

    // For faults of the directives taken together, where no single line can be quoted.
    auto error = [&](const std::string& text) {
        report(text, 1);
        status = -1;
        finish();
    };

    if (phases.empty()) return error("No Phases supplied! ");
    // Parameter and reflection files are optional, so fewer than the phases is accepted.
    if (parfiles.size() > phases.size()) return error("Too many Paramaters Files");
    if (extfiles.size() > phases.size()) return error("Too many Reflections Files");

    phasefiles.count = static_cast<int>(phases.size());
    for (int p = 1; p <= phasefiles.count; ++p) phasefiles.name[p] = phases[p - 1];

    // Matching by root name.
    std::vector<std::string> tocheck = phases;
    // The pattern file is left out, as it is not matched to a phase by its root.
    tocheck.insert(tocheck.end(), parfiles.begin(), parfiles.end());
    for (const auto& e : extfiles) tocheck.push_back(e.name);
    if (!d.stdfile.empty()) tocheck.push_back(d.stdfile);
    for (const auto& name : tocheck)
        if (rootless(name)) return error(name + " - The full path is required");

    // Counts matches, not files: one parameter file whose root fits two phases is given to both
    // and counts as 2.
    int matched = 0;
    for (const auto& par : parfiles) {
        bool any = false;
        for (int p = 1; p <= phasefiles.count; ++p)
            if (sameroot(par, phasefiles.name[p])) {
                phasefiles.param[p] = par;
                ++matched;
                any = true;
            }
        if (!any) report("Parameter file matches no phase and is not used: " + par, 2);
    }
    phasefiles.nparam = matched;

    matched = 0;
    for (const auto& ext : extfiles) {
        bool any = false;
        for (int p = 1; p <= phasefiles.count; ++p)
            if (sameroot(ext.name, phasefiles.name[p])) {
                phasefiles.ext[p] = ext.name;
                phasesets.extwords[p] = ext.words;
                // Replaces the default model 0, so only phases with a matched reflection file get
                // 2.
                phasesets.intmodel[p] = 2;
                ++matched;
                any = true;
            }
        if (!any) report("Reflection file matches no phase and is not used: " + ext.name, 2);
    }
    phasefiles.next = matched;

    if (!d.stdfile.empty()) {
        // Runs through all phases, so if several share the root the last one is taken.
        for (int p = 1; p <= phasefiles.count; ++p)
            if (sameroot(d.stdfile, phasefiles.name[p])) d.stdphase = p;
        if (d.stdphase == 0)
            report("Standard file matches no phase and is not used: " + d.stdfile, 2);
    }

    // File type 0 stands for reading by format, which cannot work without the format text.
    if (projopts[kOptFileType] == 0 && rtrim(d.patformat).empty())
        return error("Information about format of pattern file is required!)");
    if (d.synchrotron == 1 && d.neutron == 1) return error("Ambiguous radiation (neutron/syncrothron)");
    if (tthrange.min < 0 && tthrange.max < 0) return error("Range directive has not been supplied ");
    if (d.wavegiven == 0) return error("Wavelength directive has not been supplied ");
    // X-ray anomalous-scattering terms are tabulated over this range only
    // (a wavelength that is not positive has its own message below).
    if (d.neutron != 1)
        for (double lambda : {wavecount.lambda1, wavecount.count == 2 ? wavecount.lambda2 : wavecount.lambda1})
            if (lambda > 0 && (lambda < kAnomLambdaMin || lambda > kAnomLambdaMax))
                return error("Error in DATA directive : wavelength" + fmtf(lambda, 9, 5) +
                             " A outside the X-ray range 0.1 - 3.0 A");

    d.patunit = patfollows ? unitnos.project : unitnos.datafile;
    if (bsfbuf.ready == 1) bsfflush();

    // Written as "not greater than 0" so that a value that is not a number is refused as well as
    // zero and negative ones.
    if (!(wavecount.lambda1 > 0) || (wavecount.count == 2 && !(wavecount.lambda2 > 0)))
        return error("No wavelength or a negative value supplied");
    finish();
}
