// Reading, checking and merging the reflections of external-intensity files.
#include "datain/extint.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <unordered_set>

#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "datain/datastep.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "datain/reflgen.hpp"
#include "platform/recio.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"
#include "store/spacegroup.hpp"
#include "store/symlist.hpp"

// Turns files of measured reflections into rows of the reflection table, phase by phase.
// readextphases picks the phases and calls rdextint for each; that checks the directive words,
// opens the file and loads the phase's cell and symmetry, on which rdextrefl relies to filter,
// reduce and merge. The reflections travel in extblocks, where a negative F marks one already
// represented by an equivalent, and rdreflblk copies the non-negative ones to refltab. The phases
// must be taken in rising order, because the first resets the row count and the last sorts the
// whole table.
Extblocks extblocks;
// Rows of refltab filled so far by the external phases. It carries over from one rdreflblk call to
// the next, so each phase is appended behind the one before.
int extrows = 0;

namespace {

// Puts the message in msgbuf, padded to 200 characters, as well as reporting it. It does not touch
// any status; a caller that gives up sets -1 itself.
void report(const std::string& text, int severity = 1)
{
    msgbuf = padto(text, 200);
    msgreport(-1, text, severity);
}

std::string trimmed(const std::string& s) { return std::string(rtrim(s)); }

// (sin theta / lambda1)^2 of a 2-theta in degrees.
double s2oftth(double tth)
{
    // Dividing by 360 instead of 180 converts to radians and halves the angle in one go. With
    // lambda1 = 1.0, a 2-theta of 60 gives sin 30 = 0.5 and a result of 0.25.
    const double s = std::sin(tth * std::numbers::pi / 360.0) / wavecount.lambda1;
    return s * s;
}

// The format text of a first line: from the first "(" to its matching ")".
// Returns false for a "(" that is never closed; format stays empty when the
// line holds no "(".
bool formatofline(const std::string& line, std::string& format)
{
    format.clear();
    // The search stops at column 80, so a format whose last ")" lies beyond it counts as never
    // closed.
    const std::string head = line.substr(0, std::min<std::size_t>(80, line.size()));
    const std::size_t open = head.find('(');
    if (open == std::string::npos) return true;
    // The depth lets groups nest: "(2(3I4,F8.2)) text" reaches depth 2, returns to 0 at the second
    // ")" and yields "(2(3I4,F8.2))".
    int depth = 0;
    for (std::size_t i = open; i < head.size(); ++i) {
        if (head[i] == '(') ++depth;
        else if (head[i] == ')' && --depth == 0) {
            format = head.substr(open, i - open + 1);
            return true;
        }
    }
    return false;
}

constexpr std::string_view kExtFile = "the external-intensity file";

// Opens an external-intensity file on unit and reads its format line (a
// first line without "(" is data and is read again). Returns what failed,
// for the user; the system's code goes to the listing.
std::string openextfile(int unit, const std::string& file, std::string& format)
{
    recio::IoResult res = recio::openunit(unit, file, recio::Status::old, recio::Form::formatted);
    if (!res.ok()) {
        listline(openline(res.code, file));
        return opentext(kExtFile, file, res.code);
    }
    std::string first;
    res = recio::readline(unit, first);
    if (res.cls == recio::IoClass::eof) return "The external-intensity file " + file + " is empty: reflections expected";
    if (res.ok() && !formatofline(first, format))
        return "The format on the first line of the external-intensity file " + file + " opens \"(\" but never closes it";
    if (res.ok() && format.empty()) res = recio::rewindunit(unit);
    if (res.ok()) return "";
    listline(" *** error ***  read error, code =" + fmti(res.code, 5) + " file is " + file);
    return readtext(kExtFile, file, res.code);
}

// Absence analysis thresholds 0.5, 1.0, ..., 5.0 times sigma.
constexpr int kThresholds = 10;

} // namespace

// Applies the same test as the loop of readextphases, so the result equals the order number of the
// last external phase. rdreflblk relies on that to know when the table is complete.
int extphasecount()
{
    int n = 0;
    for (int p = 1; p <= phasefiles.count; ++p)
        if (phasesets.intmodel[p] == 2 && !rtrim(phasefiles.ext[p]).empty()) ++n;
    return n;
}

// Reads the file already opened on the data unit into extblocks, then merges equivalents. The sign
// of countcode tells the kind of data and its size the reflections per record: 3 means three
// amplitudes, -3 three intensities. s2min and s2max bound (sin theta / lambda)^2. accepted counts
// the stored reflections, independent those left after merging. status is set to -1 on failure and
// otherwise left as it was.
void rdextrefl(double s2min, double s2max, const std::string& file, const std::string& format,
               int& accepted, int countcode, int& status, int& independent)
{
    const int unit = unitnos.datafile;
    Extblocks& eb = extblocks;
    eb.refl.clear();
    eb.equiv.clear();
    eb.file = file;
    eb.s2min = s2min;
    eb.s2max = s2max;

    // Operators of the absence test and the lattice type.
    const std::vector<int> ops = absenceops();
    const int latttype = symcodes.latticeidx - 1;
    Metric g{};
    // phasecell(1) to (6) must by now hold the reciprocal metric terms that rdextint stores there,
    // not cell lengths and angles.
    for (int i = 1; i <= 6; ++i) g[i] = phasecell(i);

    int ninput = 0, nindex = 0, ns2 = 0, nneg = 0, nabsent = 0;
    std::array<double, kThresholds + 1> thresh{};
    double largests2 = 0;
    // Any accepted index replaces the -100. The return for no accepted reflection comes before
    // these maxima are used as radices for merging.
    hklreduce.maxh = hklreduce.maxk = hklreduce.maxl = -100;
    hklreduce.maxs2 = 0;
    accepted = 0;
    independent = 0;
    datastatus(" Reading reflexions ", 0, 0);

    const bool intensities = countcode <= 0;
    const int perread = std::abs(countcode);
    const bool withsigma = eb.sigmaflag == 1;
    const int width = withsigma ? 5 : 4;
    // Line numbers count the reads (one record each for the usual layouts)
    // after the format line.
    int line = rtrim(format).empty() ? 0 : 1;

    std::array<int, kMaxExtPerRecord> hv{}, kv{}, lv{};
    std::array<double, kMaxExtPerRecord> fv{}, sv{};
    std::vector<recio::InItem> items;
    // The item list points into the arrays in file order, h k l F and perhaps sigma, so it is
    // built once and every read refills the same slots. The items per reflection must agree with
    // width.
    for (int r = 0; r < perread; ++r) {
        items.push_back(&hv[r]);
        items.push_back(&kv[r]);
        items.push_back(&lv[r]);
        items.push_back(&fv[r]);
        if (withsigma) items.push_back(&sv[r]);
    }
    const std::string fmt = rtrim(format).empty() ? std::string("*") : trimmed(format);

    bool done = false;
    while (!done) {
        // Clearing keeps values of the previous record from showing through where a read fills
        // fewer items.
        hv.fill(0);
        kv.fill(0);
        lv.fill(0);
        fv.fill(0);
        sv.fill(0);
        const recio::IoResult res = recio::readf(unit, fmt, items);
        ++line;
        // A field that cannot be converted ends the input just as the end of the file does, so
        // text after the last reflection is no error. Other failures abandon the phase.
        const bool last = res.cls == recio::IoClass::eof || res.cls == recio::IoClass::conversion;
        if (!res.ok() && !last) {
            listline(" *** error ***  read error, code =" + fmti(res.code, 5) + " line number " + fmti(line, 5));
            report(readtext(kExtFile, trimmed(file), res.code) + " (line " + std::to_string(line) + ")");
            status = -1;
            return;
        }
        // A read cut short by the end of the file keeps its whole reflections.
        const int complete = res.ok() ? perread : std::min(perread, res.items / width);
        for (int r = 0; r < complete && !done; ++r) {
            int h = hv[r], k = kv[r], l = lv[r];
            double f = fv[r];
            double sigma = withsigma ? sv[r] : 0.0;
            if (sigma < 0) {
                report("Negative value of sigma(F) in input on line " + fmti(line, 5) + ":" +
                       fmti(h, 4) + fmti(k, 4) + fmti(l, 4) + fmtf(f, 10, 3) + fmtf(sigma, 10, 3));
                status = -1;
                return;
            }
            // A zero or missing sigma becomes 1.0, since wrreflblk divides by its square. Without
            // a sigma column every reflection takes this path.
            if (sigma < 0.001) sigma = 1.0;
            // This must precede the conversion of intensities, which takes the square root of f.
            if (f < 0) {
                f = 0;
                sigma = std::max(sigma, 0.1);
                ++nneg;
            }
            // Indices 0 0 0 end the list: the rest of the record and of the file is ignored, and
            // the terminator is not counted as input.
            if (h == 0 && k == 0 && l == 0) {
                done = true;
                break;
            }
            ++ninput;
            if (std::abs(h) > kMaxExtIndex || std::abs(k) > kMaxExtIndex || std::abs(l) > kMaxExtIndex) {
                ++nindex;
                continue;
            }
            int absent = 0;
            // The absence test sees the indices as read; the reduction to unique indices comes
            // later.
            sysabsent(absent, h, k, l, lattconditions, latttype, int(ops.size()), ops);
            if (absent) {
                ++nabsent;
                if (nabsent <= 10) {
                    listline(" Syst. absent :" + fmti(h, 4) + fmti(k, 4) + fmti(l, 4) + "   Fobs =" +
                             fmtf(f, 10, 3) + "   Sigma(Fobs) =" + fmtf(sigma, 10, 3));
                } else if (nabsent == 11) {
                    listline("");
                    listline(" .... and so on ");
                }
                // Each threshold below F / sigma is counted. F = 2.6 with sigma = 1.0 adds one to
                // the entries for 0.5 to 2.5, that is t = 1 to 5.
                if (withsigma && sigma > 0)
                    for (int t = 1; t <= kThresholds; ++t)
                        if (0.5 * t * sigma < f) thresh[t] += 1;
                continue;
            }
            double s2 = 0;
            // From here on h, k and l are the unique indices, so equivalent reflections become
            // identical triples that the merging can match.
            uniquehkl(1, g, h, k, l, s2);
            if (s2 > s2max || s2 < s2min) {
                ++ns2;
                continue;
            }
            if (accepted >= kMaxExtAccepted) {
                report("More than " + std::to_string(kMaxExtAccepted) +
                       " accepted reflections in the external-intensity file " + trimmed(file));
                status = -1;
                return;
            }
            ++accepted;
            largests2 = std::max(largests2, s2);
            hklreduce.maxh = std::max(hklreduce.maxh, std::abs(h));
            hklreduce.maxk = std::max(hklreduce.maxk, std::abs(k));
            hklreduce.maxl = std::max(hklreduce.maxl, std::abs(l));
            if (intensities) {
                const double in = f;
                f = std::sqrt(in);
                sigma = in < sigma ? sigma / 2 : sigma / (2 * std::sqrt(in));
            }
            eb.refl.push_back(Extrefl{h, k, l, f, sigma, tthlambda1(s2)});
        }
        if (last) break;
    }
    eb.inputcount = ninput;
    if (ninput == 0) {
        report("No reflection read from the external-intensity file " + trimmed(file) +
               ". Reflections expected");
        status = -1;
        return;
    }
    // Reflections all outside the range, the index limit or the lattice
    // leave the phase without intensities: the scale would be 0.
    if (accepted == 0) {
        report("None of the " + std::to_string(ninput) + " reflections of the external-intensity file " +
               trimmed(file) + " lies within the range of the pattern and the index limit " +
               std::to_string(kMaxExtIndex) + ", or each is systematically absent. Reflections expected");
        status = -1;
        return;
    }

    if (nabsent > 0 && withsigma) {
        listline("");
        listline("");
        listline(std::string(10, ' ') + "Systematically absent reflections analisys");
        listline(std::string(20, ' ') + "Number and percentage");
        listline(std::string(17, ' ') + "of  F's > param * sigma(F)");
        listline("");
        listline(std::string(17, ' ') + "number    percentage  param");
        for (int t = 1; t <= kThresholds; ++t)
            listline(std::string(10, ' ') + fmti(std::lround(thresh[t]), 13) +
                     fmti(std::lround(thresh[t] * 100.0 / nabsent), 11) + "%" + fmtf(0.5 * t, 9, 2));
    }

    // Merging: the super-index of the unique indices with the largest
    // magnitudes met.
    const int m2 = 2 * hklreduce.maxl + 1;
    const int m1 = (2 * hklreduce.maxk + 1) * m2;
    // Each cell holds the serial, counted from 1, of the first reflection with that super-index; 0
    // means none has been met.
    std::vector<int> table(std::size_t(kSuperTable) + 1, 0);
    std::unordered_set<long> overflow; // super-indices beyond the direct table
    long largestsuper = 0;
    double sumsig = 0, sumpos = 0;
    int npos = 0;
    eb.equiv.assign(eb.refl.size(), 0);
    datastatus(" Merging reflexions ", 0, 0);
    int tenths = 0; // of the reflections merged, on the progress bar
    for (std::size_t i = 0; i < eb.refl.size(); ++i) {
        // The bar is redrawn when another tenth is complete, not for each reflection.
        if (const int t = int(10 * (i + 1) / eb.refl.size()); t > tenths) {
            tenths = t;
            datastatus(" Merging reflexions ", t, 10);
        }
        Extrefl& r = eb.refl[i];
        sumsig += r.sigma;
        if (r.sigma > 0) {
            sumpos += r.sigma;
            ++npos;
        }
        const long super = long(r.h) * m1 + long(r.k) * m2 + r.l;
        largestsuper = std::max(largestsuper, super);
        bool equivalent = false;
        if (super <= kSuperTable) {
            int& cell = table[std::size_t(std::max(0L, super))];
            if (cell == 0) cell = int(i) + 1;
            else {
                eb.equiv[i] = cell;
                equivalent = true;
            }
        } else if (!overflow.insert(super).second) {
            equivalent = true;
        }
        // The sign of F is the marker for a duplicate. Since zero has no usable sign, an F of
        // practically 0 becomes -1e-4.
        if (equivalent) {
            r.f = std::abs(r.f) <= 1e-5 ? -1e-4 : -std::abs(r.f);
        } else {
            ++independent;
        }
    }

    // Sigma check: sigmas that are all alike carry no weight information.
    if (eb.sigmaflag == 1 && ninput > 0) {
        const double mean = sumsig / ninput;
        double dev = 0;
        for (const Extrefl& r : eb.refl) dev += std::abs(r.sigma - mean);
        dev /= ninput;
        // Either a mean deviation below 0.01 or positive sigmas whose sum rounds to their number,
        // such as 40 sigmas of 1.0, clears the flag. wrreflblk then weights all reflections
        // equally, so this check has to come before the call.
        if (dev < 0.01 || std::lround(sumpos) == npos) eb.sigmaflag = 0;
    }

    listline("");
    const std::string pad(10, ' ');
    listline(pad + fmti(ninput, 5) + "  input reflections");
    if (ns2 > 0) listline(pad + fmti(ns2, 5) + "  rejected reflections with s**2 .gt. " + fmtf(s2max, 6, 3));
    if (nindex > 0) listline(pad + fmti(nindex, 5) + "  rejected reflections with indices .gt. 63");
    if (nneg > 0) listline(pad + fmti(nneg, 5) + "  Fo(s) negative set to 0.0");
    listline(pad + fmti(independent, 5) + "  independent input reflections");
    if (nabsent > 0) listline(pad + fmti(nabsent, 5) + "  systematically absent reflections rejected");
    listline("   " + fmti(hklreduce.maxh, 4) + fmti(hklreduce.maxk, 4) + fmti(hklreduce.maxl, 4) +
             "  maximum  h,k,l  values");
    listline(std::string(8, ' ') + fmtf(largests2, 7, 4) + "  maximum s**2 = (sin(theta)/lambda)**2");
    // The spacing is 1 / (2 s) with s = sin(theta) / lambda: a largest s**2 of 0.25 gives s = 0.5
    // and 1.0 Angstrom.
    listline(std::string(8, ' ') + fmtf(largests2 > 0 ? 0.5 / std::sqrt(largests2) : 0.0, 7, 4) +
             "  Angstrom resolution");
    listline("     " + fmti(largestsuper, 10) + "  maximum super-index ( must be less" + " then 200000 )");

    // The limits are tested after the summary, so the listing shows the counts and maxima even
    // when the phase is refused.
    if (largestsuper > kMaxSuperIndex) {
        report("Maximum values of h,k,l are too large. Reduce the 2-theta maximum of the range "
               "directive so that s**2 stays below " +
               fmtf(s2max, 7, 4));
        status = -1;
        return;
    }
    if (independent > kMaxExtIndependent) {
        report("More than " + std::to_string(kMaxExtIndependent) +
               " independent reflections in the external-intensity file " + trimmed(file));
        status = -1;
        return;
    }
    // Equal counts mean there was no duplicate and nothing to average.
    if (independent < accepted) {
        double rsym = 0;
        wrreflblk(rsym);
        listline(std::string(15, ' ') + "  Symmetry equivalent reflections merged:" + "  Rsym(F) =" +
                 fmtf(rsym, 7, 2) + "%");
    }
    recio::closeunit(unit);
}

// Replaces each group of equivalents by its mean F, weighted by 1 / sigma^2, and returns the
// spread as rsym in percent. It needs the serials in equiv that rdextrefl assigns. Two equivalents
// of 10 and 12 with equal sigmas have the mean 11, so rsym is 100 * (1 + 1) / 22 = 9.09.
void wrreflblk(double& rsym)
{
    Extblocks& eb = extblocks;
    const std::size_t n = eb.refl.size();
    if (eb.sigmaflag != 1)
        for (Extrefl& r : eb.refl) r.sigma = 1.0;
    // Members of each group: the first reflection of its kind (the head)
    // and every reflection whose equivalence serial points to it.
    std::vector<std::vector<std::size_t>> members(n);
    for (std::size_t i = 0; i < n; ++i)
        if (eb.equiv[i] != 0) members[std::size_t(eb.equiv[i] - 1)].push_back(i);
    double num = 0, den = 0;
    for (std::size_t head = 0; head < n; ++head) {
        // A reflection without equivalents has an empty list and keeps its F; it does not enter
        // rsym either.
        if (members[head].empty()) continue;
        std::vector<std::size_t>& grp = members[head];
        grp.insert(grp.begin(), head);
        double sw = 0, swf = 0;
        for (std::size_t i : grp) {
            const double w = 1.0 / (eb.refl[i].sigma * eb.refl[i].sigma);
            sw += w;
            // The later members already carry a negative F from the merging, hence the absolute
            // values here and in the sums below.
            swf += w * std::abs(eb.refl[i].f);
        }
        const double fbar = swf / sw;
        for (std::size_t i : grp) {
            num += std::abs(std::abs(eb.refl[i].f) - fbar);
            den += std::abs(eb.refl[i].f);
        }
        // The head carries the merged values; the other members keep their
        // negative F and are left out of the reflection table.
        for (std::size_t i : grp) {
            double& f = eb.refl[i].f;
            f = std::abs(f) <= 1e-5 ? -1e-4 : -std::abs(f);
        }
        // This has to follow the loop above, which made the head negative too. The positive mean
        // is what lets rdreflblk pick up one reflection per group.
        eb.refl[head].f = fbar;
        eb.refl[head].sigma = std::sqrt(1.0 / sw) / double(grp.size());
    }
    rsym = den > 0 ? 100.0 * num / den : 0.0;
}

// Appends the surviving reflections of one phase to refltab behind the extrows rows present and
// stores their number in counts[phase]. order is the position among the external phases, not the
// phase number. If the table fills up, extrows and counts stay unchanged.
void rdreflblk(int phase, std::array<int, kMaxPhases + 1>& counts, int order, int& status)
{
    if (order == 1) extrows = 0;
    int added = 0;
    for (const Extrefl& r : extblocks.refl) {
        if (r.f < 0) continue;
        if (extrows + added >= Refltab::kMaxRows) {
            report("More than " + std::to_string(Refltab::kMaxRows) +
                   " external reflections in all; the reflection table is full at " +
                   trimmed(extblocks.file));
            status = -1;
            return;
        }
        // Counting first suits the table, whose rows start at 1: the first reflection of the first
        // phase goes to row 1.
        ++added;
        Reflrow row;
        row.i[1] = r.h;
        row.i[2] = r.k;
        row.i[3] = r.l;
        row.i[4] = phase;
        row.i[5] = 0;
        const int hkl[3] = {r.h, r.k, r.l};
        multiplicity(hkl, row.i[6]);
        row.r[8] = r.f;
        row.r[12] = r.tth;
        refltab.row(extrows + added) = row;
    }
    counts[phase] = added;
    extrows += added;
    // After the last external phase the rows of all phases are sorted together by 2-theta. Until
    // then nrows is not updated. The stable sort keeps reflections at equal 2-theta in phase
    // order.
    if (order >= extphasecount()) {
        refltab.nrows = extrows;
        std::stable_sort(refltab.rows.begin() + 1, refltab.rows.begin() + 1 + extrows,
                         [](const Reflrow& a, const Reflrow& b) { return a.r[12] < b.r[12]; });
    }
}

// Takes one phase from its directive words to its rows in the table. Words and file are checked
// before any cell or symmetry is loaded, so a bad directive leaves those untouched.
void rdextint(int phase, std::array<int, kMaxPhases + 1>& counts, int order, int& status)
{
    listline("");
    listline("   *** Information about External Intensities file ***");
    listline(std::string(20, ' ') + " for phase #" + fmti(phase, 4));

    const std::string file = trimmed(phasefiles.ext[phase]);
    const auto& w = phasesets.extwords[phase];
    const int r1 = w[1], r2 = w[2], r3 = w[3];
    if (r1 != 1 && r1 != 2) {
        report("The first number of the refl directive of " + file +
               " must be 1 (amplitudes) or 2 (intensities), not " + std::to_string(r1));
        status = -1;
        return;
    }
    if (r2 != 0 && r2 != 1) {
        report("The second number of the refl directive of " + file +
               " must be 0 (no sigma) or 1 (sigma given), not " + std::to_string(r2));
        status = -1;
        return;
    }
    if (r3 < 1 || r3 > kMaxExtPerRecord) {
        report("The reflections per record of the refl directive of " + file + " must be 1 to " +
               std::to_string(kMaxExtPerRecord) + ", not " + std::to_string(r3));
        status = -1;
        return;
    }
    // Must be set before rdextrefl, which takes the record layout from it and may clear it
    // afterwards for the merging.
    extblocks.sigmaflag = r2;
    // Words 2 1 4 mean intensities with sigma, four per record, and give -4; words 1 0 4 give 4.
    const int countcode = r3 * (r1 == 2 ? -1 : r1);

    const int unit = unitnos.datafile;
    std::string format;
    const std::string failure = openextfile(unit, file, format);
    if (!failure.empty()) {
        report(failure);
        recio::closeunit(unit);
        status = -1;
        return;
    }

    const double s2min = s2oftth(tthrange.min);
    // One extra degree keeps reflections that lie just above the end of the range.
    const double s2max = s2oftth(tthrange.max + 1.0);
    reductlimit = s2max; // the reduction limit uniquehkl reads

    // The phase's cell and symmetry; reciprocal cosines that the crystal
    // family fixes are set to exactly zero.
    ldcell(phase);
    int n = phase;
    ldsym(n);
    // recipcell works on the current cell: its entries 1 to 6 must hold the direct cell before the
    // call, and 7 to 12 hold the reciprocal one after it.
    for (int i = 1; i <= 6; ++i) curcell(i) = phasecell(6 + i);
    for (int i = 1; i <= 6; ++i) phcells.cell[phase][i] = phasecell(6 + i);
    recipcell();
    auto& rc = phcells.recip[phase];
    for (int i = 1; i <= 6; ++i) rc[i] = curcell(6 + i);
    phfamily[phase] = symops.family;
    switch (symops.family) {
    case 2:
        rc[4] = rc[6] = 0;
        break;
    case 3:
    case 4:
    case 6:
        rc[4] = rc[5] = rc[6] = 0;
        break;
    case 5:
        rc[4] = rc[5] = 0;
        break;
    default:
        break;
    }
    // The exact zeros go back to the current cell so that it agrees with the phase's copy.
    for (int i = 1; i <= 6; ++i) curcell(6 + i) = rc[i];
    // These are the coefficients of hh, kk, ll, hk, hl and kl in s**2 = 1 / (4 d^2). A reciprocal
    // length of 0.2 gives 0.04 / 4 = 0.01, so reflection 2 0 0 has s**2 = 0.04 and d = 2.5. They
    // overwrite phasecell(1) to (6) and must be in place before rdextrefl copies them.
    phasecell(1) = rc[1] * rc[1] / 4;
    phasecell(2) = rc[2] * rc[2] / 4;
    phasecell(3) = rc[3] * rc[3] / 4;
    phasecell(4) = rc[1] * rc[2] * rc[6] / 2;
    phasecell(5) = rc[1] * rc[3] * rc[5] / 2;
    phasecell(6) = rc[2] * rc[3] * rc[4] / 2;

    int accepted = 0, independent = 0;
    rdextrefl(s2min, s2max, file, format, accepted, countcode, status, independent);
    // rdextrefl can return early with the file still open, so the unit is closed before status is
    // examined.
    recio::closeunit(unit);
    if (status < 0) return;
    rdreflblk(phase, counts, order, status);
}

// Returns the number of external phases handled, including the one that failed if status is
// negative. With no such phase it returns 0 and leaves status alone.
int readextphases(std::array<int, kMaxPhases + 1>& counts, int& status)
{
    for (int p = 1; p <= phasefiles.count; ++p)
        if (phasesets.intmodel[p] != 2 && !rtrim(phasefiles.ext[p]).empty())
            report("Phase " + std::to_string(p) + " has the Le Bail model: the external intensities of " +
                       trimmed(phasefiles.ext[p]) + " are ignored",
                   2);
    int order = 0;
    for (int p = 1; p <= phasefiles.count; ++p) {
        // order advances for the phases that pass this test, so with phases 2 and 5 external they
        // get orders 1 and 2.
        if (phasesets.intmodel[p] != 2 || rtrim(phasefiles.ext[p]).empty()) continue;
        status = 0;
        rdextint(p, counts, ++order, status);
        if (status < 0) return order;
    }
    return order;
}
