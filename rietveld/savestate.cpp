// Save and restore of the refinement state (see savestate.hpp).
#include "rietveld/savestate.hpp"

#include <array>
#include <cmath>
#include <cstdint>

#include "base/messages.hpp"
#include "engine/calcpat.hpp"
#include "prelim/loaders.hpp"
#include "datain/phtables.hpp"
#include "rietveld/putstate.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"
#include "store/patlists.hpp"

namespace {

// First word address of list k in the file, -1 when it does not exist.
int listaddress(listtype k, int& hdrlen)
{
    int count = 0, first = -1, last = 0, length = 0;
    hdrlen = 0;
    listinfo(k, count, first, last, hdrlen, length);
    return first;
}

float realat(int address)
{
    float v = 0;
    bsfget(address, &v, 1);
    return v;
}

std::int32_t intat(int address)
{
    std::int32_t v = 0;
    bsfget(address, &v, 1);
    return v;
}

// A real word that must hold a whole number in [lo, hi].
bool whole(float v, int lo, int hi, int& out)
{
    if (!std::isfinite(v) || v < lo - 0.5f || v > hi + 0.5f) return false;
    out = int(std::lround(v));
    return true;
}

} // namespace

bool savedstatefits(const Array3<int>& ihkl)
{
    int hdr = 0;
    for (listtype k : {32, 33, 34, 35})
        if (listaddress(k, hdr) <= 0) return false;
    const int nph = nphasework.nphase;

    // list 33: the phase count of the global part
    const int a33 = listaddress(33, hdr);
    if (intat(a33 + 6) != nph) return false;

    // list 32: the point count of the pattern
    const int a32 = listaddress(32, hdr);
    int npts = 0;
    if (!whole(realat(a32 + 7), 0, 1 << 30, npts) || npts != patarrays.npts) return false;

    // list 36: the leading dimension and the reflections of every phase
    const int a36 = listaddress(36, hdr);
    if (a36 <= 0 || hdr != kReflHdrLen) return false;
    const int lead = intat(a36 + 21);
    const int capacity = std::min(ihkl.n1, StoredFobs::kMaxRefl);
    if (lead < 0 || lead > capacity) return false;
    int rows = 0;
    if (!whole(realat(a36 + 7), 0, kMaxReflRows, rows)) return false;
    std::array<int, kMaxPhases + 1> count{};
    for (int r = 1; r <= rows; ++r) {
        int p = 0;
        if (!whole(realat(a36 + kReflHdrLen + (r - 1) * kReflRecLen + 3), -kMaxPhases, kMaxPhases, p)) return false;
        if (p <= 0) continue; // second-wavelength copies
        if (p > nph || ++count[std::size_t(p)] > capacity || p > ihkl.n3) return false;
    }
    return true;
}

void savestate(Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1)
{
    wrpatsav(patarrays.npts);
    for (int p = 1; p <= nphasework.nphase; ++p) {
        wrphparsav(p);
        putcoordsav(p);
    }
    putcellsav();
    putreflsav(ihkl, phkl, setfc, setfc1);
}

bool restorestate(Array2<double>& derglob, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                  Array3<double>& setfc1)
{
    if (!savedstatefits(ihkl)) {
        msgreport(0, "Saved data do not match the current project: not restored", 2);
        return false;
    }
    getpatsav();
    for (int p = 1; p <= nphasework.nphase; ++p) {
        int n = p;
        ldphparsav(n);
        profredo[std::size_t(p)] = 1;
    }
    getcoordsav();
    getcellsav();
    getreflsav(ihkl, phkl, setfc, setfc1);
    int status = 0;
    calcpattern(derglob, ihkl, phkl, setfc, setfc1, status);
    return true;
}
