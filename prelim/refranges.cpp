// Choice of the reference reflections and ranges, and the window of a range
// (see refranges.hpp).
#include "prelim/refranges.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "base/listing.hpp"
#include "base/messages.hpp"
#include "records/datasettings.hpp"
#include "engine/engineabort.hpp"
#include "engine/sortrefl.hpp"
#include "platform/recio.hpp"
#include "prelim/prelimstore.hpp"
#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "records/reftable.hpp"
#include "records/workstore.hpp"

// Picks, for each phase, a group of neighbouring reflections that can be fitted on its own, and
// the pattern window around it. setrefranges filters the reflections by refrlimit, sorts them by
// 2-theta through sortbuf, measures the gaps between neighbours, and lets the passes of Search
// claim groups, strictest first. A claim goes through assign, which fills prelimtable and
// refranges and calls refwindow for the points. The range number in prelimtable is the shared
// progress mark: once it is nonzero, later passes leave that phase alone. prelimcopy and the
// full-pattern limits in patarrays must be set beforehand.
double refrlimit(int nrefl)
{
    const int nph = nphasework.nphase;
    // Tested before the list length, so this single-phase case gets the lowest limit however many
    // reflections there are.
    if (nph == 1 && datasettings.synchrotron == 1 && phasesets.intmodel[1] != 2) return 1.0;
    // Long lists are thinned harder: 1800 reflections need 1.05, or 1.03 with synchrotron data,
    // 900 need 1.03, and 500 need 1.0001.
    if (nrefl > 1500) return datasettings.synchrotron == 1 ? 1.03 : 1.05;
    if (nrefl > 500) return 1.03;
    return 1.0001;
}

// A phase with intmodel 2 takes its strength from the stored amplitudes; the others use column 1
// of setfc.
double refvalue(int p, int j, const Array3<double>& setfc)
{
    return phasesets.intmodel[std::size_t(p)] == 2 ? storedfobs(p, j) : setfc(j, 1, p);
}

// A row takes eight consecutive places from 1, so row 3 fills 17 to 24. Place 6 holds the 2-theta,
// which setrefranges names as the sort column, and integers are stored as reals until they are
// read back.
void refsortrow(int row, int p, int j, const Array3<int>& ihkl, const Array3<double>& setfc, double value)
{
    const int w = (row - 1) * 8;
    for (int k = 1; k <= 4; ++k) sortbuf[std::size_t(w + k)] = ihkl(j, k, p);
    sortbuf[std::size_t(w + 5)] = p;
    sortbuf[std::size_t(w + 6)] = setfc(j, 2, p);
    sortbuf[std::size_t(w + 7)] = setfc(j, 7, p);
    sortbuf[std::size_t(w + 8)] = value;
}

// Turns the interval from x - left to x + right into point numbers, cut to the pattern's ends, and
// records its lowest point. It relies on equally spaced points, because the numbers come from
// dividing by the step.
void refwindow(int p, double x, double left, double right)
{
    const double zero = globpars[globslot::zero];
    const double lo0 = patarrays.tthmin - 2.0 * zero;
    const double hi0 = patarrays.tthmax - 2.0 * zero;
    const double step = patarrays.step;
    const int npts = patarrays.npts;
    const double lo = std::max(x - left, lo0);
    const double hi = std::min(x + right, hi0);
    const double q = (lo - lo0) / step;
    const int t = int(q);
    // Takes the first point at or above lo. From 10 in steps of 0.5, lo 12.0 gives q = 4 and point
    // 5, while lo 12.2 gives q = 4.4 and point 6, at 12.5.
    int first = (double(t) == q) ? t + 1 : t + 2;
    // Takes the last point at or below hi: in the same grid 13.7 gives 7 + 1 = 8, which lies at
    // 13.5.
    int last = int((hi - lo0) / step) + 1;
    // The inner max keeps the clamp bounds in order when the pattern is empty.
    first = std::clamp(first, 1, std::max(npts, 1));
    last = std::clamp(last, 1, std::max(npts, 1));
    // The comparison is strict, so the first of several equally low points supplies the background
    // 2-theta.
    int low = first;
    for (int i = first + 1; i <= last; ++i)
        if (prelimcopy.counts[std::size_t(i)] < prelimcopy.counts[std::size_t(low)]) low = i;
    auto& rec = prelimtable.col.at(p);
    rec[rangecol::bkglevel] = prelimcopy.counts[std::size_t(low)];
    prelimtable.extra.at(p)[rangeextra::bkgtth] = prelimcopy.tth[std::size_t(low)];
    rec[rangecol::ptfirst] = first;
    rec[rangecol::ptlast] = last;
}

namespace {

// Working copy of the sorted reference reflections (1..n).
struct RefRow {
    int h = 0, k = 0, l = 0, mult = 0, phase = 0;
    double tth = 0, r = 0, value = 0;
};

// Callers pass n + 2 because positions count from 1. The elements start at zero, and a failed
// allocation is listed under the table's name before the stop.
template <class T>
void allocwork(std::vector<T>& v, std::size_t n, const char* name)
{
    try {
        v.assign(n, T{});
    } catch (const std::bad_alloc&) {
        listline(" " + std::string(name) + " Allocation error");
        recio::stopwith("");
    }
}

// State of one search over the sorted list. A group is a pair of positions a to b in that list;
// since neighbours there are neighbours in angle, a group is also an unbroken stretch of the
// pattern.
struct Search {
    int n = 0, nph = 0;
    std::vector<RefRow> row;                  // 1..n
    std::vector<double> d1, d2, dd, wth;      // 1..n
    std::vector<int> order, nty;              // order[1..n]: positions by decreasing weight
    // pass5 skips this group, so it does not choose again the one just claimed.
    int lasta = 0, lastb = 0;                 // the group taken last
    double thr = 0;

    bool hasrange(int q) const { return rangeno(q) != 0; }
    int remaining() const
    {
        int c = 0;
        for (int q = 1; q <= nph; ++q)
            if (!hasrange(q)) ++c;
        return c;
    }
    // a group is refused when it holds a reflection of another phase that
    // has no range yet
    bool refused(int q, int a, int b) const
    {
        for (int j = a; j <= b; ++j) {
            const int ph = row[std::size_t(j)].phase;
            // A phase that already has a range does not block the group; the range fit switches it
            // on along with q.
            if (ph != q && !hasrange(ph)) return true;
        }
        return false;
    }
    // Rows are copied to the same positions they have here, so a and b index refranges directly.
    // Phases sharing a group write identical rows, but each has its own count row, which is
    // incremented and must have been cleared first.
    void assign(int q, int rangenum, int a, int b, double x, double left, double right)
    {
        auto& rec = prelimtable.col.at(q);
        rec[rangecol::range] = rangenum;
        rec[rangecol::first] = a;
        rec[rangecol::last] = b;
        for (int j = a; j <= b; ++j) {
            const RefRow& e = row[std::size_t(j)];
            refranges.h[std::size_t(j)] = e.h;
            refranges.k[std::size_t(j)] = e.k;
            refranges.l[std::size_t(j)] = e.l;
            refranges.mult[std::size_t(j)] = e.mult;
            refranges.phase[std::size_t(j)] = e.phase;
            refranges.value[std::size_t(j)] = e.value;
            refranges.count.at(q).at(e.phase) += 1;
        }
        refwindow(q, x, left, right);
    }
    // Claims a group for one phase under a new range number.
    void take(int q, int a, int b, double x, double left, double right)
    {
        ++refranges.nranges;
        assign(q, refranges.nranges, a, b, x, left, right);
        lasta = a;
        lastb = b;
    }
    double tth(int j) const { return row[std::size_t(j)].tth; }
    // last position j <= l with D1(j) >= G, 0 when none
    int leftedge(int l, double g) const
    {
        for (int j = l; j >= 1; --j)
            if (d1[std::size_t(j)] >= g) return j;
        return 0;
    }
    // first position j >= l with D2(j) >= G, 0 when none
    int rightedge(int l, double g) const
    {
        for (int j = l; j <= n; ++j)
            if (d2[std::size_t(j)] >= g) return j;
        return 0;
    }
    // Calls visit(l, q) for the positions l in visiting order whose phase q
    // has no range yet, as long as some phase has none.
    template <class F>
    void unranged(F&& visit)
    {
        // The first reflection a pass accepts wins, and it is the one with the largest weight. The
        // test for a range is repeated at each step, so the phase's later reflections are passed
        // over.
        for (int i = 1; i <= n && remaining() > 0; ++i) {
            const int l = order[std::size_t(i)];
            const int q = row[std::size_t(l)].phase;
            if (!hasrange(q)) visit(l, q);
        }
    }
    void pass4(double g)
    {
        unranged([&](int l, int q) {
            if (row[std::size_t(l)].r < 1.25) return;
            const int a = leftedge(l, g), b = rightedge(l, g);
            if (a == 0 || b == 0 || refused(q, a, b)) return;
            // The window runs from half a gap below a to half a gap above b. With l at 30.5, a at
            // 30.0 and half gap 0.4, left is 0.9 and the window starts at 29.6.
            take(q, a, b, tth(l), tth(l) - tth(a) + d1[std::size_t(a)], tth(b) - tth(l) + d2[std::size_t(b)]);
        });
    }
    // 1: the winner was dropped (lower G and search again); 0 otherwise
    int pass5(double g, bool gfloor)
    {
        // Looks for the group with the fewest phases still lacking a range, which will then share
        // one range. On a tie the earlier reflection in visiting order stays, since a later one
        // must score strictly lower.
        int besta = 0, bestb = 0, bestscore = 0;
        for (int i = 1; i <= n; ++i) {
            const int l = order[std::size_t(i)];
            const int q = row[std::size_t(l)].phase;
            if (hasrange(q) || row[std::size_t(l)].r < 1.25) continue;
            const int a = leftedge(l, g), b = rightedge(l, g);
            if (a == 0 || b == 0) continue;
            if (a == lasta && b == lastb) continue;
            std::array<bool, kMaxPhases + 1> in{};
            for (int j = a; j <= b; ++j) in.at(row[std::size_t(j)].phase) = true;
            int score = 0;
            for (int ph = 1; ph <= nph; ++ph)
                if (in.at(ph) && !hasrange(ph)) ++score;
            if (besta == 0 || score < bestscore) {
                besta = a;
                bestb = b;
                bestscore = score;
            }
        }
        if (besta == 0) return 0;
        // With more than four phases, a group holding over half of them is put off while a smaller
        // gap limit, which cuts groups shorter, remains to be tried. For 5 phases the bound is 3,
        // for 6 it is 4.
        if (nph > 4 && !gfloor && bestscore >= nph / 2 + 1) return 1;
        std::array<bool, kMaxPhases + 1> in{};
        for (int j = besta; j <= bestb; ++j) in.at(row[std::size_t(j)].phase) = true;
        // One number for all phases of the group, which makes prelimroutine fit them together.
        ++refranges.nranges;
        const int a = besta, b = bestb;
        for (int ph = 1; ph <= nph; ++ph)
            if (in.at(ph) && !hasrange(ph))
                assign(ph, refranges.nranges, a, b, tth(a), d1[std::size_t(a)],
                       tth(b) - tth(a) + d2[std::size_t(b)]);
        lasta = a;
        lastb = b;
        return 0;
    }
    // Ignores the gap limits and does not ask refused, so the window may hold peaks of other
    // phases that have no range.
    void pass6(double halfwidth)
    {
        const double tmin = patarrays.tthmin;
        unranged([&](int l, int q) {
            // A phase without a reflection this high in r keeps range number 0, which
            // prelimroutine reports as an error.
            if (row[std::size_t(l)].r < 1.9) return;
            const double t = tth(l);
            const double lo = std::max(t - halfwidth, tmin);
            const double hi = std::min(thr, t + halfwidth);
            // The list is sorted, so these loops leave a at the first position not below lo and b
            // at the last not above hi.
            int a = 1, b = n;
            for (int j = 1; j <= n; ++j)
                if (tth(j) < lo) a = j + 1;
            for (int j = n; j >= 1; --j)
                if (tth(j) > hi) b = j - 1;
            // the window reaches at most to lo and hi: a midpoint outside
            // them would widen it beyond the half width
            const double left = a > 1 ? t - std::max(0.5 * (tth(a - 1) + tth(a)), lo) : t - lo;
            // For t = 30 and half width 0.6, hi is 30.6 unless thr is lower. Neighbours at 30.5
            // and 30.9 have their midpoint at 30.7, so right is cut to 0.6; at 30.3 and 30.7 it is
            // 0.5.
            const double right = b < n ? std::min(0.5 * (tth(b) + tth(b + 1)), hi) - t : hi - t;
            if (b < a) return; // cannot happen: reflection l lies in [lo, hi]
            take(q, a, b, t, left, right);
            msgreport(kMsgBoxOnly, " Reference Range for phase #" + fmti(q, 3) + " could be badly setted", 2);
        });
    }
};

} // namespace

void setrefranges(const Array3<int>& ihkl, const Array3<double>& setfc)
{
    Search s;
    s.nph = nphasework.nphase;
    const bool sync = datasettings.synchrotron == 1;

    // 1. Upper limit of the reference region.
    double thr = -99.9;
    int ntotal = 0;
    for (int p = 1; p <= s.nph; ++p) {
        ntotal += nphasework.nrefl[p];
        for (int j = 1; j <= nphasework.nrefl[p]; ++j)
            if (setfc(j, 7, p) >= 1.9) thr = std::max(thr, setfc(j, 2, p));
    }
    // The region reaches at least the middle of the pattern, also when no reflection has r of 1.9.
    // From 10 to 90, a last such reflection at 42 gives 50, one at 63 gives 63.
    thr = std::max(thr, patarrays.tthmin + 0.5 * (patarrays.tthmax - patarrays.tthmin));
    s.thr = thr;

    // 2, 3. The reference reflections, sorted by 2-theta.
    const double rlim = refrlimit(ntotal);
    int n = 0;
    for (int p = 1; p <= s.nph; ++p) {
        for (int j = 1; j <= nphasework.nrefl[p]; ++j) {
            // Leaving the loop here is right only because each phase's reflections come in rising
            // 2-theta.
            if (setfc(j, 2, p) > thr) break;
            const double value = refvalue(p, j, setfc);
            // Written as a negated test so that a value that is not a number is dropped along with
            // zero and negative ones.
            if (!(value > 0.0) || setfc(j, 7, p) < rlim) continue;
            // The positions become indices into the fixed columns of refranges, so a longer list
            // cannot be accepted.
            if (n >= kMaxRefList) engineabort("OVERFLOW in setrefranges");
            refsortrow(++n, p, j, ihkl, setfc, value);
        }
    }
    // The half gaps and the groups both treat adjacent positions as adjacent angles, so the sort
    // must come before them.
    shellsort(1, n, 8, 6);
    s.n = n;
    allocwork(s.row, std::size_t(n) + 2, "refrows");
    for (int i = 1; i <= n; ++i) {
        const int w = (i - 1) * 8;
        RefRow& e = s.row[std::size_t(i)];
        e.h = int(sortbuf[std::size_t(w + 1)]);
        e.k = int(sortbuf[std::size_t(w + 2)]);
        e.l = int(sortbuf[std::size_t(w + 3)]);
        e.mult = int(sortbuf[std::size_t(w + 4)]);
        e.phase = int(sortbuf[std::size_t(w + 5)]);
        e.tth = sortbuf[std::size_t(w + 6)];
        e.r = sortbuf[std::size_t(w + 7)];
        e.value = sortbuf[std::size_t(w + 8)];
        reftable(i, 1) = e.h;
        reftable(i, 2) = e.k;
        reftable(i, 3) = e.l;
        reftable(i, 6) = e.mult;
        reftable(i, 4) = e.phase;
        reftable(i, 12) = e.tth;
        reftable(i, 7) = e.r;
        reftable(i, 8) = e.value;
    }
    reftable.rows = n;
    refranges.n = n;

    // Every phase starts without a range.
    refranges.nranges = 0;
    refranges.ngaps = 0;
    // assign adds to these counts, so a second call would otherwise build on the first one's
    // totals.
    for (auto& c : refranges.count) c.fill(0);
    for (int p = 1; p <= s.nph; ++p)
        for (int c : {rangecol::range, rangecol::first, rangecol::last}) prelimtable.col.at(p)[c] = 0;

    // 4. Half gaps.
    allocwork(s.d1, std::size_t(n) + 2, "deltath");
    allocwork(s.d2, std::size_t(n) + 2, "deltath");
    allocwork(s.dd, std::size_t(n) + 2, "deltath2");
    allocwork(s.wth, std::size_t(n) + 2, "wth");
    allocwork(s.order, std::size_t(n) + 2, "kwthord");
    allocwork(s.nty, std::size_t(n) + 2, "nty");
    // Gives the end reflections a neighbour: the pattern start below the first one and the region
    // limit above the last.
    auto at = [&](int i) {
        if (i <= 0) return patarrays.tthmin;
        if (i > n) return thr;
        return s.tth(i);
    };
    for (int i = 1; i <= n; ++i) {
        const auto u = std::size_t(i);
        // For 2-thetas 20.0, 20.6 and 21.0 the middle one gets d1 0.3, d2 0.2 and dd 0.5. The caps
        // stop a very wide gap from outweighing r in the visiting order.
        s.d1[u] = std::min((at(i) - at(i - 1)) / 2.0, 2.0);
        s.d2[u] = std::min((at(i + 1) - at(i)) / 2.0, 2.0);
        s.dd[u] = std::min((at(i + 1) - at(i - 1)) / 2.0, 4.0);
    }

    // 5. Limits: the gap limits are tried in this order; the last is the floor.
    static const std::vector<double> labgaps{0.40, 0.35, 0.30, 0.25, 0.20};
    static const std::vector<double> syncgaps{0.20, 0.15, 0.10, 0.05};
    const std::vector<double>& gaps = sync ? syncgaps : labgaps;
    const double span = sync ? 0.4 : 0.8;
    std::size_t gi = 0;
    // The places count from 1, and gapstried has room for the five limits of the longer list.
    auto note = [&](std::size_t k) { refranges.gapstried.at(std::size_t(++refranges.ngaps)) = gaps[k]; };
    note(0);

    // 6. Weights and isolation codes; visiting order by decreasing weight.
    for (int i = 1; i <= n; ++i) {
        const auto u = std::size_t(i);
        const double r = s.row[u].r;
        // The gap terms add at most 3 and the constants do not affect the order. d1 0.5, d2 0.6,
        // dd 1.1 and r 1.4 give 0.25 + 0.3 + 2 + 0.275 + 1 + 2.8 = 6.625.
        s.wth[u] = 0.5 * s.d1[u] + 0.5 * s.d2[u] + 2.0 + 0.25 * s.dd[u] + 1.0 + 2.0 * r;
        // Each decimal digit is one yes or no test, so a single comparison checks all four. With
        // laboratory limits, r 1.4, dd 1.1, d1 0.5 and d2 0.6 give 1111.
        s.nty[u] = (r >= 1.25 ? 1 : 0) + (s.dd[u] >= span ? 10 : 0) + (s.d1[u] >= gaps[0] ? 100 : 0) +
                   (s.d2[u] >= gaps[0] ? 1000 : 0);
        sortbuf[std::size_t(2 * i - 1)] = s.wth[u];
        sortbuf[std::size_t(2 * i)] = i;
    }
    shellsort(1, n, 2, -1);
    for (int i = 1; i <= n; ++i) s.order[std::size_t(i)] = int(sortbuf[std::size_t(2 * i)]);

    // 7. The passes.
    const double g0 = gaps[0];
    // The reflection stands alone on both sides, so its group is itself and no check for other
    // phases is needed.
    s.unranged([&](int l, int q) { // pass 1
        if (s.nty[std::size_t(l)] == 1111) s.take(q, l, l, s.tth(l), s.d1[std::size_t(l)], s.d2[std::size_t(l)]);
    });
    s.unranged([&](int l, int q) { // pass 2
        if (s.nty[std::size_t(l)] != 1101) return;
        const int b = s.rightedge(l, g0);
        if (b == 0 || s.refused(q, l, b)) return;
        s.take(q, l, b, s.tth(l), s.d1[std::size_t(l)], s.tth(b) - s.tth(l) + s.d2[std::size_t(b)]);
    });
    s.unranged([&](int l, int q) { // pass 3
        if (s.nty[std::size_t(l)] != 111) return;
        const int a = s.leftedge(l, g0);
        if (a == 0 || s.refused(q, a, l)) return;
        s.take(q, a, l, s.tth(l), s.tth(l) - s.tth(a) + s.d1[std::size_t(a)], s.d2[std::size_t(l)]);
    });
    // passes 4 and 5 over the falling gap limits
    while (s.remaining() > 0) {
        // True at the last gap limit. pass5 then cannot return 1, which keeps the index inside the
        // list when it is raised below.
        const bool gfloor = gi + 1 >= gaps.size();
        s.pass4(gaps[gi]);
        // With a single phase no group can be refused on account of another, so sharing a range
        // has nothing to offer and pass5 is left out.
        if (s.nph > 1 && s.remaining() > 0 && s.pass5(gaps[gi], gfloor) == 1) {
            note(++gi);
            continue;
        }
        // pass4 gets another try at the next lower limit before any further sharing; at the floor
        // the loop ends even if phases are left.
        if (s.remaining() > 0 && !gfloor) {
            note(++gi);
            continue;
        }
        break;
    }
    if (s.remaining() > 0) s.pass6(sync ? 0.3 : 0.6); // the last resort
}
