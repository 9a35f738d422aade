// The final results report and the final parameters listing (see
// finalres.hpp).
#include "rietveld/finalres.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "base/listing.hpp"
#include "records/datasettings.hpp"
#include "records/phasenames.hpp"
#include "engine/calcpat.hpp"
#include "base/texthelp.hpp"
#include "platform/recio.hpp"
#include "records/background.hpp"
#include "engine/brindley.hpp"
#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "engine/reflfiles.hpp"
#include "records/rietwords.hpp"
#include "engine/summary.hpp"
#include "records/workstore.hpp"

namespace {

void line(int u, std::string_view text) { recio::writeline(u, text); }

void blank(int u, int n = 1)
{
    for (int i = 0; i < n; ++i) recio::writeline(u, "");
}

void fmt(int u, std::string_view format, const std::vector<recio::OutItem>& items)
{
    recio::writef(u, format, items);
}

const std::string kRule = " " + std::string(59, '-');
// Two blanks, then the first 30 characters of kRule, which are its leading blank and 29 dashes.
// Constants at namespace scope in one source file are initialised in order of definition, so kRule
// has to stay above this line.
const std::string kShortRule = "  " + kRule.substr(0, 30);

// Resizing works both ways: a short string is filled with blanks, and one longer than n is cut.
// The fixed-width labels and symbols below rely on both.
std::string padded(std::string s, std::size_t n)
{
    s.resize(n, ' ');
    return s;
}

// "NN name" of the results tables: the phase number in two places, a blank
// and the base name cut to 11, 15 characters in all.
std::string resultlabel(int p)
{
    // The number keeps two places so the table columns stay aligned: 7 becomes " 7", 12 stays as
    // it is, and 100 or more becomes "**".
    std::string n = std::to_string(p);
    if (n.size() < 2) n = " " + n;
    if (n.size() > 2) n = "**";
    return padded(n + " " + phasebase(p, 11), 15);
}

// A value in F8.3 that only a least-squares solution gives (an e.s.d., or
// Re and GoF, which count the refined parameters): "n/a" in its 8 columns
// while no cycle stands behind the values reported.
std::string lsfield(double value) { return esdsknown ? fmtf(value, 8, 3) : "     n/a"; }

// Why the internal standard s cannot rescale the weights, or "" when it can.
std::string standardproblem(int s, int n, double ws, double wstd)
{
    // The first failing test gives the reason, so the range test must come first. The negated
    // comparisons also reject a NaN. Together the tests keep the divisors in standardtables, 100 *
    // w[s] and 100 - wstd, above zero.
    if (s < 1 || s > n) return "phase number out of range";
    if (!(ws > 0.0)) return "its weight fraction is zero";
    if (!(wstd > 0.0 && wstd < 100.0)) return "its weight percentage must lie between 0 and 100";
    return "";
}

// Call this only when standardproblem returned an empty string. The factor f scales the standard's
// refined fraction to its weighed-in percentage, and the same factor is applied to the other
// phases. With w[s] = 0.25, another phase at 0.75 and wstd = 20, f is 20 / 25 = 0.8: the standard
// becomes 20 %, the other phase 60 %, and the amorphous content is the remaining 20 %.
void standardtables(int u, int n, const std::array<double, kMaxPhases + 1>& w, int s, double wstd)
{
    const double f = wstd / (100.0 * w[s]);
    std::array<double, kMaxPhases + 1> r{};
    for (int p = 1; p <= n; ++p) r[p] = f * w[p];
    // This equals f * w[s] algebraically; assigning it directly prints the given weight without
    // the rounding of the division and multiplication.
    r[s] = wstd / 100.0;

    blank(u, 2);
    line(u, "   Weights % riscaled by the standard ");
    blank(u);
    line(u, kShortRule);
    line(u, "    Phase           %w ");
    line(u, kShortRule);
    for (int p = 1; p <= n; ++p) fmt(u, "(2x,a,f8.3)", {resultlabel(p), 100.0 * r[p]});
    line(u, kShortRule);

    blank(u);
    // The fractions in w are taken to add up to 1, so their rescaled sum is f and 1 - f is what
    // the phases leave over. The result is negative when the refined fraction of the standard is
    // below its given weight, since f then exceeds 1.
    fmt(u, "('        Estimated Amorphous content = ',f8.2)", {100.0 * (1.0 - f)});
    blank(u);

    blank(u, 2);
    line(u, "   Weights % in the original mixture  ");
    blank(u);
    line(u, kShortRule);
    line(u, "  Phase           %w ");
    line(u, kShortRule);
    // The standard is absent from the original mixture, so its slot is reused for the amorphous
    // part. This must follow the first table, which still needs the standard's own value there. In
    // the example above before is 100 / 80 = 1.25, which turns 60 % into 75 % and the amorphous 20
    // % into 25 %, adding up to 100.
    r[s] = 1.0 - f;
    const double before = 100.0 / (100.0 - wstd); // the sample before the standard was added
    for (int p = 1; p <= n; ++p) {
        // The amorphous label is 15 characters wide, the same as resultlabel, so the weights stay
        // in one column.
        const std::string label = p == s ? "  Amorphous    " : resultlabel(p);
        fmt(u, "(2x,a,f8.3)", {label, before * 100.0 * r[p]});
    }
    line(u, kShortRule);
}

} // namespace

void reportunit(int unit)
{
    // Units 70 and 90 are opened as scratch files on first use; an open one keeps its contents,
    // and any other unit number is left alone.
    if ((unit == 70 || unit == 90) && !recio::isconnected(unit))
        recio::openunit(unit, "", recio::Status::scratch, recio::Form::formatted);
}

std::string phasebase(int p, int width)
{
    const std::string& full = phasefiles.name[p];
    // Both buffers are as long as the full name, so either part has room even if it takes up the
    // whole of it.
    std::string dir(full.size(), ' '), name(full.size(), ' ');
    splitpath(full, dir, name);
    std::string base(rtrim(name));
    const std::size_t first = base.find_first_not_of(' ');
    // An all-blank name must be caught here, because substr throws when its start is npos.
    base = first == std::string::npos ? std::string() : base.substr(first);
    // The cut is at the first dot, not the last: "mix.v2.dat" gives "mix", and a name that begins
    // with a dot gives only blanks.
    const std::size_t dot = base.find('.');
    if (dot != std::string::npos) base.resize(dot);
    if (int(base.size()) > width) base.resize(std::size_t(width));
    return padded(base, std::size_t(width));
}

void finalresults(int unit)
{
    reportunit(unit);
    // Only unit 70 restarts from its beginning; on another unit the report continues at the
    // current position.
    if (unit == 70) recio::rewindunit(unit);
    const int u = unit;
    const int n = nphasework.nphase;
    const bool two = wavecount.count == 2;

    blank(u);
    line(u, std::string(20, ' ') + " VARDEL FINAL RESULTS ");
    blank(u);
    fmt(u, "(4x,' Rp =',f8.3,8x,' Rwp =',f8.3)", {rfacs[rfac::rp], rfacs[rfac::rwp]});
    fmt(u, "(4x,' Re =',a,8x,' GoF =',a)", {lsfield(rfacs[rfac::re]), lsfield(rfacs[rfac::gof])});
    // A doubled apostrophe inside a quoted format literal prints as one, so the labels read Rp'
    // and Rwp'.
    fmt(u, "(4x,' Rp''=',f8.3,8x,' Rwp''=',f8.3)", {rfacs[rfac::rpnet], rfacs[rfac::rwpnet]});
    fmt(u, "(4x,' Re''=',a)", {lsfield(rfacs[rfac::renet])});
    blank(u, 2);

    line(u, kRule);
    if (two)
        line(u, "   Phase           %w      e.s.d(%w)     R(F) alpha1/alpha2 ");
    else
        line(u, "  Phase           %w      e.s.d(%w)          R(F) ");
    line(u, kRule);
    for (int p = 1; p <= n; ++p) {
        // The e.s.d. is ready-made text of 8 columns, so the formats below take it with "a" rather
        // than f8.3. Fractions and their e.s.d.s are held on a scale of 0 to 1 and printed as
        // percentages.
        const std::string esd = lsfield(100.0 * phwesd[p]);
        if (two)
            fmt(u, "(a,f8.3,a,12x,2f8.2)", {resultlabel(p), 100.0 * wfraction[p], esd, rfphase.rf1[p], rfphase.rf2[p]});
        else
            fmt(u, "(a,f8.3,a,12x,f8.2)", {resultlabel(p), 100.0 * wfraction[p], esd, rfphase.rf1[p]});
    }
    line(u, kRule);
    if (!esdsknown) line(u, "   n/a: no refinement cycle has run on these values yet");

    if (brindley > 0) {
        blank(u, 2);
        line(u, "   Weights % after Brindley absorption correction ");
        blank(u);
        line(u, kRule);
        line(u, "   Phase           %w      e.s.d(%w)      tau ");
        line(u, kRule);
        for (int p = 1; p <= n; ++p)
            fmt(u, "(a,f8.3,a,6x,f8.3)",
                {resultlabel(p), 100.0 * brindleyw.w[p], lsfield(100.0 * brindleyesd[p]), brindleytau[p]});
        line(u, kRule);
    }

    const int s = datasettings.stdphase;
    if (s > 0) {
        std::array<double, kMaxPhases + 1> w{};
        for (int p = 1; p <= n; ++p) w[p] = brindley != 0 ? brindleyw.w[p] : wfraction[p];
        const double wstd = datasettings.stdweight;
        // The weight is read only when s is within the phases in use. The 0.0 passed otherwise
        // never shows up as a reason, since standardproblem reports the range first.
        const std::string why = standardproblem(s, n, s <= n ? w[s] : 0.0, wstd);
        if (why.empty()) {
            standardtables(u, n, w, s, wstd);
        } else {
            blank(u, 2);
            line(u, "   Internal standard not used: " + why);
        }
    }
}

namespace {

const std::string kSeparator = padded(" " + std::string(73, '-'), 80);

// The label is 10 characters wide, matching the a10 or 10x that opens the value rows, so each
// e.s.d. stands under its value.
std::string esdrow(int count) { return "(' e.s.d. : '," + std::to_string(count) + "f10.5)"; }

// Names of phase places first..first+count-1, right-aligned in 10.
std::vector<recio::OutItem> namerow(int first, int count)
{
    std::vector<recio::OutItem> v;
    // The names are looked up with 1 as first argument whichever phase is printed; globalpart
    // passes 0 for the global names.
    for (int k = first; k < first + count; ++k) v.emplace_back(std::string_view(parnames[std::size_t(parnameindex(1, k))]));
    return v;
}

std::vector<recio::OutItem> esds(int p, int first, int count)
{
    std::vector<recio::OutItem> v;
    for (int k = first; k < first + count; ++k) v.emplace_back(phpars.esdc(k, p));
    return v;
}

void globalpart(int u)
{
    blank(u, 2);
    line(u, "  FINAL GLOBAL PARAMETERS ");
    blank(u);
    const std::string pad(5, ' ');
    bool coefficients = true;
    switch (bkgmode.code) {
    case bkgcode::points:
        line(u, pad + " Background modelled by interpolated points");
        coefficients = false;
        break;
    case bkgcode::chebyshev:
        fmt(u, "(5x,' Background modelled by a Chebyshev polynomial of degree ',i4)", {bkgmode.chebdegree});
        break;
    default:
        fmt(u, "(5x,' Background modelled by a Polynomial of order :',i4)", {bkgmode.polydegree - 1});
        break;
    }
    if (coefficients) {
        blank(u);
        line(u, "      Background Coefficients / e.s.d. :");
        const int fitted = bkgmode.nbkgterms;
        // Rows are always whole, so slots beyond the fitted terms can appear. The test stands
        // after the printing, which means the first six coefficients are listed even when nothing
        // is fitted. The last possible row starts at 31 and ends at slot 36.
        for (int k = 1; k <= 31; k += 6) {
            std::vector<recio::OutItem> names, values, sig;
            for (int b = k; b < k + 6; ++b) {
                names.emplace_back(std::string_view(parnames[std::size_t(parnameindex(0, b))]));
                values.emplace_back(globpars[std::size_t(b)]);
                sig.emplace_back(phpars.esdc.gl(b));
            }
            fmt(u, "(6a12)", names);
            fmt(u, "(6e12.3)", values);
            fmt(u, "(6e12.3)", sig);
            if (k >= fitted) break;
        }
    }
    blank(u);
    fmt(u, "('   Zero : ',f10.5)", {globpars[globslot::zero]});
    fmt(u, esdrow(1), {phpars.esdc.gl(globslot::zero)});
}

// An unknown type returns a null pointer, which phasepart tests before printing; the line is then
// left out.
const char* shapeline(int type)
{
    switch (type) {
    case profiletype::pearson7: return "  Profile Shape function : Pearson VII";
    case profiletype::gaussian: return "  Profile Shape function : Gaussian ";
    case profiletype::lorentzian: return "  Profile Shape function : Lorentian ";
    case profiletype::pseudovoigt: return "  Profile Shape function : Pseudo-Voigt ";
    default: return nullptr;
    }
}

void phasepart(int u, int p)
{
    const auto& rec = phasesets.phrecord[std::size_t(p)];
    blank(u);
    fmt(u, "(a10,i2,' - ',a15)", {"Phase # ", p, phasebase(p, 15)});
    blank(u);

    std::vector<recio::OutItem> cell{std::string_view("  Cell : ")};
    for (int k = 1; k <= 6; ++k) cell.emplace_back(phcells.cell[std::size_t(p)][std::size_t(k)]);
    fmt(u, "(a10,6f10.5)", cell);
    fmt(u, esdrow(6), esds(p, parslot::cell, 6));

    blank(u);
    if (const char* s = shapeline(phasesets.profiletype[std::size_t(p)])) line(u, s);

    for (int first : {parslot::asym, parslot::w}) {
        blank(u);
        fmt(u, "(13x,4a10)", namerow(first, 4));
        std::vector<recio::OutItem> v;
        // The phase record is offset by six from the parameter places: place k is at rec[k - 6].
        // The e.s.d.s and names take the place itself, so only this index is shifted.
        for (int k = first; k < first + 4; ++k) v.emplace_back(rec[std::size_t(k - 6)]);
        fmt(u, "(10x,4f10.5)", v);
        fmt(u, esdrow(4), esds(p, first, 4));
    }

    const int planes = phasesets.npoplanes[std::size_t(p)];
    if (planes >= 1) {
        blank(u);
        line(u, "  Preferred Orientation : ");
        blank(u);
        line(u, std::string(10, ' ') + "  Plane        G      fraction");
        blank(u);
        const auto& po = phasesets.po[std::size_t(p)];
        const double f2 = po[poval::f02], f3 = po[poval::f03];
        // These give the e.s.d. of plane 1's fraction as the root of the summed squares: 0.03 and
        // 0.04 yield 0.05.
        const double s2 = phpars.esdc(parslot::f02, p), s3 = phpars.esdc(parslot::f03, p);
        for (int k = 1; k <= std::min(planes, 3); ++k) {
            const auto& hkl = phasesets.poplane[std::size_t(p)][std::size_t(k)];
            // Plane 1 takes what the other two leave: 0.2 and 0.1 give it 0.7.
            const double fraction = k == 1 ? 1.0 - f2 - f3 : (k == 2 ? f2 : f3);
            // Rounding to the nearest integer matters here, as a plain cast would turn an index of
            // 1.9999 into 1.
            fmt(u, "(9x,3i3,2f10.5)",
                {int(std::lround(hkl[1])), int(std::lround(hkl[2])), int(std::lround(hkl[3])), po[std::size_t(k)],
                 fraction});
            // plane 1's fraction is derived: the e.s.d. of 1 - f0-2 - f0-3
            // without the covariance, none with a single plane
            const double fsig = k == 1 ? (planes == 1 ? 0.0 : std::sqrt(s2 * s2 + s3 * s3))
                                       : phpars.esdc(parslot::po3 + k - 1, p);
            fmt(u, "(' e.s.d. : ',8x,2f10.5)", {phpars.esdc(parslot::po1 + k - 1, p), fsig});
        }
    }

    const int natoms = phatomuse[std::size_t(p)];
    if (natoms > 0) {
        blank(u);
        line(u, "  Atoms : ");
        std::vector<recio::OutItem> names = namerow(parslot::atom1, 5);
        names.emplace_back(std::string_view("  Site    "));
        fmt(u, "(16x,6a10)", names);
        const auto& ph = phatoms.ph[std::size_t(p)];
        const auto& types = phcontents.ph[std::size_t(p)];
        for (int a = 1; a <= natoms; ++a) {
            const auto& at = ph.at[std::size_t(a)];
            std::string sym = "  ";
            // A type index outside 1 to ntypes leaves two blanks, so the columns keep their
            // places.
            if (at.typeidx >= 1 && at.typeidx <= types.ntypes) sym = padded(types.el[std::size_t(at.typeidx)].symbol, 2);
            fmt(u, "(11x,a2,6f10.5)", {sym, at.rec[1], at.rec[2], at.rec[3], at.rec[4], at.rec[5], at.site});
            // Five e.s.d.s stand under six values: the site column has none.
            fmt(u, "(' e.s.d. : ',3x,5f10.5)", esds(p, atomplace(a, 1), 5));
        }
    }

    const auto& sw = anisoflags.sw[std::size_t(p)];
    if (sw[anisosw::w] > 0) {
        blank(u);
        line(u, " Anisotropic FWHM : ");
        blank(u);
    }
    for (int t = anisosw::w; t <= anisosw::u; ++t) {
        if (sw[std::size_t(t)] <= 0) continue;
        // Each switch owns six consecutive places, so t = 1 starts at parslot::aniso and t = 2
        // starts six further on.
        const int first = parslot::aniso + 6 * (t - 1);
        fmt(u, "(13x,6a10)", namerow(first, 6));
        std::vector<recio::OutItem> v;
        for (int k = first; k < first + 6; ++k) v.emplace_back(rec[std::size_t(k - 6)]);
        fmt(u, "(10x,6f10.5)", v);
        fmt(u, esdrow(6), esds(p, first, 6));
        blank(u);
    }
    line(u, kSeparator);
}

} // namespace

// Unlike finalresults, this does not rewind unit 70, so the listing follows whatever the unit's
// current position comes after.
void finalparams(int unit)
{
    reportunit(unit);
    globalpart(unit);
    blank(unit, 2);
    line(unit, "  FINAL PHASE PARAMETERS ");
    blank(unit, 2);
    line(unit, kSeparator);
    for (int p = 1; p <= nphasework.nphase; ++p) phasepart(unit, p);
}
