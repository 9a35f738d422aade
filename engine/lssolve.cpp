// Solution, e.s.d.s, correlation matrix, convergence and restore (see
// lssolve.hpp).
#include "engine/lssolve.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "base/cmdfile.hpp"
#include "base/routinehead.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "records/datasettings.hpp"
#include "engine/lsgroups.hpp"
#include "engine/lsservices.hpp"
#include "engine/lsstate.hpp"
#include "engine/lu.hpp"
#include "platform/recio.hpp"
#include "engine/lsphasecell.hpp"
#include "records/params.hpp"
#include "records/results.hpp"
#include "records/workstore.hpp"
#include "store/bsfile.hpp"

// Turns the normal equations into parameter shifts, new values, e.s.d.s and correlations, and
// holds the two steps that may follow a cycle. lssolve leaves its inverse in lssol, from which
// lscorr and the correlation file are made, and its results in phpars. convtest reads the shifts
// from there and clears the refine flags at convergence. restorecycle instead puts the previous
// values back and recomputes what depends on them. Both work through tables that the solution
// shares, so they belong to the cycle solved last.
LsSolution lssol;

namespace {

// Indices start at 1 and columns are contiguous, with kMaxLsParams as the column stride whatever n
// is. ludecomp and lusolve get the same stride, and a pointer to row 1 of a column can serve as a
// vector.
double& at(LsMatrix& m, int i, int j)
{
    return m[std::size_t(i - 1) + std::size_t(kMaxLsParams) * std::size_t(j - 1)];
}

// Damping factor of a row. Zero takes the cell factor: zero and the cell
// lengths both move every peak, and the Gauss-Newton step moves them together
// (a shorter cell is largely offset by a smaller zero). Applying half of the
// cell step but a tenth of the zero step leaves the peaks where neither
// wanted them, and from a start a few peak widths off the damped step no
// longer lowers chi-square.
double dampof(const LsRow& r)
{
    if (r.p == 0) {
        if (r.place <= 36) return dampfac.bkg;
        return r.place == globslot::zero ? dampfac.cell : dampfac.general;
    }
    if (r.place <= 6) return dampfac.cell;
    if (r.place >= 51 && r.place <= 2050) return dampfac.atoms;
    return dampfac.general;
}

std::string fmte(double v, int w, int d)
{
    std::string s(std::size_t(w), ' ');
    std::string fmt = "(e" + std::to_string(w) + "." + std::to_string(d) + ")";
    recio::writestr(s, fmt, {v});
    return s;
}

// Ends the run in error after a singular system: end line, structure file
// written back, exit status 1.
[[noreturn]] void singularend()
{
    listline("");
    listline("");
    listline(" Vardel ends in error");
    bsfflush();
    recio::stopwith("ERROR");
}

// Prints the system as it stands at the failure. After the diagonal test sol and scaled hold the
// unscaled right side and matrix; after ludecomp they hold the scaled right side and whatever the
// factorisation left.
void singular(int n)
{
    msgreport(0, "Singular least squares matrix ", 2);
    NormalEq& q = normaleq;
    for (int i = 1; i <= n; ++i) recio::writef(6, "*", {"bmat", i, lssol.sol[i], q.rhs[i]});
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) recio::writef(6, "*", {"amat", i, j, at(lssol.scaled, i, j), q(i, j)});
    singularend();
}

void corrwrite(const std::string& line)
{
    recio::writeline(kCorrUnit, rtrim(line));
}

const std::string kCorrRule = "1" + std::string(78, '+');

// Unit 99's own file, "fort.99", in the folder of the structure file: no
// other list of the project goes there.
std::string corrname()
{
    // A structure file named without a folder gives plain "fort.99", relative to the working
    // directory.
    const std::string bsf = recio::trimname(jobfiles[1]);
    const std::size_t slash = bsf.rfind('/');
    return (slash == std::string::npos ? std::string() : bsf.substr(0, slash + 1)) + "fort.99";
}

// Whether the file is absent or holds a correlation matrix that a run wrote
// (its banner and heading): anything else is the user's and stays.
bool corrreplaceable(const std::string& name)
{
    const std::string found = recio::resolvename(name);
    std::error_code ec;
    if (!std::filesystem::exists(found, ec)) return true;
    std::ifstream in(found);
    std::string line;
    // The first line must be the banner rule, and the heading must come within the eight lines
    // after it. Trailing blanks are ignored on both.
    if (!std::getline(in, line) || rtrim(line) != kCorrRule) return false;
    for (int i = 0; i < 8 && std::getline(in, line); ++i)
        if (rtrim(line) == " CORRELATION MATRIX") return true;
    return false;
}

void corrrefused(const std::string& why)
{
    // With this set, corropen returns early in later cycles, which keeps the warning to one.
    lssol.corrlost = true;
    msgreport(-1, why + ": the correlation matrix is not written", 2);
}

// False when the file cannot be opened or belongs to somebody else: the
// run goes on without it, with one warning.
bool corropen()
{
    // The unit is asked as well as the flag, so one that has been disconnected goes through the
    // name check and the opening again.
    if (lssol.corropen && recio::isconnected(kCorrUnit)) return true;
    if (lssol.corrlost) return false;
    const std::string name = corrname();
    if (!corrreplaceable(name)) {
        corrrefused("File " + name + " exists and was not written by Vardel");
        return false;
    }
    const recio::IoResult r = recio::openunit(kCorrUnit, name, recio::Status::unknown, recio::Form::formatted);
    if (!r.ok()) {
        corrrefused("Open error, code =" + fmti(r.code, 5) + " file is " + name);
        return false;
    }
    lssol.corropen = true;
    for (const std::string& line : routinehead("VARDEL   : Rietveld Routine", 1)) corrwrite(line);
    corrwrite("");
    corrwrite(" CORRELATION MATRIX ");
    return true;
}

void corrmatrix(int n)
{
    NormalEq& q = normaleq;
    if (!corropen()) return;
    corrwrite("");
    corrwrite("  Cycle # " + fmti(cyclecount, 6));
    corrwrite("");
    auto name5 = [&](int r) { return parnames[std::size_t(parnameindex(q.rows[r].p, q.rows[r].place))].substr(0, 5); };
    // The matrix is cut into bands of columns, each listing all n rows: 30 parameters give columns
    // 1-14, 15-28 and 29-30.
    for (int b0 = 1; b0 <= n; b0 += kCorrBand) {
        const int b1 = std::min(n, b0 + kCorrBand - 1);
        std::string head(80, ' ');
        for (int j = b0; j <= b1; ++j) head.replace(std::size_t(8 + 5 * (j - b0)), 5, name5(j));
        corrwrite(head);
        for (int i = 1; i <= n; ++i) {
            std::string line(80, ' ');
            line.replace(0, 5, name5(i));
            // Correlations are printed as rounded hundredths, so 0.873 appears as 87.
            for (int j = b0; j <= b1; ++j)
                line.replace(std::size_t(6 + 5 * (j - b0)), 5, fmti(std::lround(100 * lscorr(i, j)), 5));
            corrwrite(line);
        }
        corrwrite("");
    }
}

} // namespace

// Works on the inverse of the scaled matrix; the diagonal scaling cancels in the quotient, so the
// result is also the correlation of the unscaled system. A negative product of diagonals gives a
// negative root instead of a NaN, and a zero one gives correlation 0.
double lscorr(int i, int j)
{
    const double cii = at(lssol.inv, i, i), cjj = at(lssol.inv, j, j);
    const double prod = cii * cjj;
    const double root = prod < 0 ? -std::sqrt(-prod) : std::sqrt(prod);
    if (root == 0) return 0;
    return at(lssol.inv, i, j) / root;
}

// Needs the rows, matrix and right side of normaleq filled for n parameters. New values go to
// phpars.newval only, not into the working values, and the matrix in normaleq holds correlations
// on return.
void lssolve(int slot, int n)
{
    (void)slot;
    NormalEq& q = normaleq;
    LsSolution& s = lssol;

    for (int i = 1; i <= n; ++i) s.diag[i] = q(i, i);
    // Written as a negated comparison so that a NaN on the diagonal is caught too, before the
    // square roots below.
    for (int i = 1; i <= n; ++i)
        if (!(s.diag[i] > 0)) {
            for (int k = 1; k <= n; ++k) s.sol[k] = q.rhs[k];
            for (int j = 1; j <= n; ++j)
                for (int k = 1; k <= n; ++k) at(s.scaled, k, j) = q(k, j);
            singular(n);
        }
    // Scaling brings the diagonal to 1, so parameters of very different size can be solved
    // together. With diagonals 4 and 9 an off-diagonal 2 becomes 2/6 = 0.333, and a right side of
    // 8 in row 1 becomes 4.
    for (int i = 1; i <= n; ++i) s.sol[i] = q.rhs[i] / std::sqrt(s.diag[i]);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) at(s.scaled, i, j) = q(i, j) / std::sqrt(s.diag[i] * s.diag[j]);

    double d = 1;
    int flag = 0;
    ludecomp(s.scaled.data(), n, kMaxLsParams, s.pivot.data(), d, flag);
    if (flag < 0) singular(n);
    s.det = d;
    // This is the determinant of the scaled matrix: the factor d from ludecomp times the diagonal
    // of the factors.
    for (int i = 1; i <= n; ++i) s.det *= at(s.scaled, i, i);
    if (printlevel == 10) listline(padto("DETERMINANT = ", 13) + fmte(s.det, 12, 3));

    lusolve(s.scaled.data(), n, kMaxLsParams, s.pivot.data(), s.sol.data() + 1);
    // Each column of the inverse is the solution for a unit vector; lusolve replaces the vector in
    // place, so it is built directly in inv.
    for (int j = 1; j <= n; ++j) {
        double* c = &at(s.inv, 1, j);
        std::fill_n(c, n, 0.0);
        c[j - 1] = 1;
        lusolve(s.scaled.data(), n, kMaxLsParams, s.pivot.data(), c);
    }

    const int npts = patarrays.npts;
    // With as many parameters as points the divisor would be 0; sigma2 is then 0 and every e.s.d.
    // becomes -1, a mark that convtest has to deal with.
    const bool esdok = npts - n > 0;
    if (!esdok) msgreport(0, "Not more points than refined parameters: the e.s.d.s are set to -1", 2);
    s.sigma2 = esdok ? chisq.current / double(npts - n) : 0;

    if (printlevel == 1) {
        listline("");
        listline(std::string(12, ' ') + std::string(58, '-'));
        listline("");
        listline("  Cycle # " + fmti(cyclecount, 4));
        listline("");
        listline(std::string(8, ' ') + "Parameter        Old        Shift        New        e.s.d" + std::string(7, ' ') +
                 "Damping");
    }
    int lastphase = -1, lastatom = -1;
    for (int i = 1; i <= n; ++i) {
        const LsRow r = q.rows[i];
        // The solution belongs to the scaled system, and dividing by the root of the diagonal
        // returns it to the parameter's own units.
        const double shift = s.sol[i] / std::sqrt(s.diag[i]);
        s.sol[i] = shift;
        const double D = dampof(r);
        const double prev = phpars.prev(r.place, r.p);
        // Only the new value is damped: 10 with shift 0.4 and factor 0.5 becomes 10.2, while 0.4
        // is stored as the shift and is what convtest judges.
        const double nv = prev + D * shift;
        phpars.shift(r.place, r.p) = shift;
        phpars.newval(r.place, r.p) = nv;
        const double cii = at(s.inv, i, i);
        // Dividing by the diagonal undoes the scaling of the inverse: sigma2 2, cii 1.5 and
        // diagonal 300 give sqrt(0.01) = 0.1.
        const double esd = esdok && cii > 0 ? std::sqrt(s.sigma2 * cii / s.diag[i]) : -1.0;
        phpars.esd(r.place, r.p) = esd;
        if (printlevel == 1) {
            if (r.p != lastphase && r.p > 0) {
                listline("  Phase # " + fmti(r.p, 3));
                lastphase = r.p;
                // Forgetting the atom makes the same atom number in the next phase print its
                // heading again.
                lastatom = -1;
            }
            if (r.p > 0 && r.place >= 51 && r.place <= 2050) {
                // Atoms take five places each from 51 on: place 58 gives 7 / 5 + 1 = 2, the second
                // atom.
                const int a = (r.place - 51) / 5 + 1;
                if (a != lastatom) listline("   atom # " + fmti(a, 3));
                lastatom = a;
            }
            const std::string& name = parnames[std::size_t(parnameindex(r.p, r.place))];
            std::string line = std::string(10, ' ') + name;
            if (r.p == 0 && r.place <= 36)
                line += fmte(prev, 12, 5) + fmte(shift, 12, 5) + fmte(nv, 12, 5) + fmte(esd, 12, 5) + fmtf(D, 12, 5);
            else
                line += fmtf(prev, 12, 5) + fmtf(shift, 12, 5) + fmtf(nv, 12, 5) + fmtf(esd, 12, 5) + fmtf(D, 12, 5);
            listline(line);
        }
    }
    if (printlevel > 0) {
        corrmatrix(n);
        resultflags.corrmatrix = 1;
    }
    // The normal matrix is no longer needed here and is overwritten with the correlations; rows
    // and right side stay as they were.
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) q(i, j) = lscorr(i, j);
}

// Compares the undamped shifts with the reported e.s.d.s in esdc, not with the esd values that
// lssolve writes, so esdc must be up to date before the call. When the test fails the flags stay
// untouched.
bool convtest(int slot, int n)
{
    const NormalEq& q = normaleq;
    int notconv = 0;
    double S = 0, E = 0;
    for (int i = 1; i <= q.n; ++i) {
        const LsRow r = q.rows[i];
        const double shift = std::fabs(phpars.shift(r.place, r.p));
        const double esd = phpars.esdc(r.place, r.p);
        const bool bkg = r.p == 0 && r.place <= 36;
        // An e.s.d. of -1 makes the limit negative for a positive epsconv, so such a row cannot
        // pass by its shift; background rows are let through regardless.
        const bool ok = (bkg && esd < 0) || shift <= epsconv * esd;
        if (!ok) ++notconv;
        S += shift;
        E += esd;
    }
    (void)slot;
    // With three or more parameters one may miss its own limit if the sums pass. For epsconv 0.1,
    // a shift of 0.3 against an e.s.d. of 2 fails, but sums of 0.5 and 6 still satisfy 0.5 <= 0.6.
    const bool conv = notconv == 0 || (n >= 3 && notconv <= 1 && S <= epsconv * E);
    if (!conv) return false;
    const int nslots = std::min(ncycslots, kCycleSlots);
    for (int k = 1; k <= nslots; ++k) {
        for (int g = 1; g <= 4; ++g) globflags(k, g) = 0;
        for (int p = 1; p <= kMaxPhases; ++p)
            for (int place = 1; place <= parslot::nphase; ++place) refflags(k, place, p) = 0;
    }
    return true;
}

// Relies on lsgroups still describing the rejected cycle, and on prev and prevesd holding the
// state before it. Within a phase the values go back before the quantities computed from them.
void restorecycle(int slot)
{
    const bool gb = globflags(slot, globgroup::bkg) > 0, gz = globflags(slot, globgroup::zero) == 1;
    const bool ga = globflags(slot, globgroup::abs1) == 1 || globflags(slot, globgroup::abs2) == 1;
    const int nph = nphasework.nphase;
    if (gb || gz || ga) {
        // Any refined global group brings back all 39 global values; the conditions below limit
        // only the recomputation.
        for (int g = 1; g <= 39; ++g) {
            globpars[g] = phpars.prev.gl(g);
            phpars.esdc.gl(g) = phpars.prevesd.gl(g);
        }
        if (gb || gz) calcbkg(0);
        if (ga)
            for (int p = 1; p <= nph; ++p) roughness(p, setfc, setfc1);
    }
    auto back = [](int p, int from, int to) {
        for (int place = from; place <= to; ++place) {
            // parvalue returns a reference, so this writes straight into the working tables.
            parvalue(p, place) = phpars.prev(place, p);
            phpars.esdc(place, p) = phpars.prevesd(place, p);
        }
    };
    for (int p = 1; p <= nph; ++p) {
        const bool cell = lsgroups.cell[p] == 1, atoms = lsgroups.atoms[p] > 0;
        const bool planes = lsgroups.poplanes[p] > 0, fracs = lsgroups.pofracs[p] > 0;
        if (planes || fracs || cell || atoms) selphsym(p);
        if (cell) {
            back(p, 1, 6);
            // Must follow the restored cell, because it reads phcells; the reflection positions it
            // sets are then in place for the steps below.
            phasecellsetup(p);
        }
        // Three atoms, for example, cover places 51 to 65.
        if (atoms) back(p, 51, 50 + 5 * phatomcount[p]);
        if (planes) back(p, parslot::po1, parslot::po3);
        if (fracs) back(p, parslot::f02, parslot::f03);
        const int model = phasesets.intmodel[p];
        if ((cell || atoms) && phatomcount[p] > 0) {
            selphatoms(p);
            selphaux(p);
            strfactors(p, 3, ihkl, setfc, setfc1);
            // Done after strfactors, so that column 1 ends up with the stored amplitudes for this
            // model.
            if (model == 2)
                for (int r = 1; r <= nphasework.nrefl[p]; ++r) setfc(r, 1, p) = storedamp(p, r);
        }
        // Not tied to a refined group: column 1 returns to the fobsold values even if only profile
        // parameters were refined.
        if (model == 1)
            for (int r = 1; r <= nphasework.nrefl[p]; ++r) setfc(r, 1, p) = fobsold(r, p);
        // A restored cell also calls for new orientation factors when the phase has orientation
        // planes, even if none of them was refined.
        if (planes || fracs || (cell && phasesets.npoplanes[p] > 0)) pofactors(p, ihkl, setfc1);
        if (cell) lpfactor(p, ihkl, setfc, setfc1);
        if (planes || fracs || cell || atoms) maxintens(p, ihkl, setfc, setfc1);
        if (lsgroups.profile[p] == 1) back(p, parslot::asym, parslot::scale);
        // The width tensors fill the first 18 anisotropic places and the shape tensors the next
        // 18, the same split as in setlsgroups.
        if (lsgroups.anisow[p] == 1) back(p, parslot::aniso, parslot::aniso + 17);
        if (lsgroups.anisob[p] == 1) back(p, parslot::aniso + 18, parslot::aniso + 35);
    }
}
