// Storage and allocation of the refinement work arrays (see workarrays.hpp).
#include "records/workarrays.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#include "records/datasettings.hpp"
#include "engine/engineabort.hpp"
#include "records/workstore.hpp"

Array3<int> ihkl;
Array3<double> phkl, setfc, setfc1, fobs;
Array2<double> derglob;
// Allocated to its full kMaxPoints x kMaxPhases size during static initialization, so it needs
// none of the calls below before use, and neither free function releases it.
Array2<double> phprofile = [] {
    Array2<double> a;
    a.allocate(kMaxPoints, kMaxPhases);
    return a;
}();
Array3<double> derprof, derps, derop;
Array3<double> derx, dery, derz, derocc, derbfac;
Array3<double> derxph, deryph, derzph, derbph, derocph;
DerDims derdims;
Array2<double> fobsold;

namespace {

// Passes the extents on to A::allocate and turns both ways it can fail into one engineabort
// message that names the array.
template <class A, class... Dims>
void allocnamed(A& arr, const char* name, Dims... dims)
{
    try {
        arr.allocate(dims...);
    } catch (const std::bad_alloc&) {
        engineabort(std::string(name) + " Allocation error");
    } catch (const std::length_error&) {
        // extents whose product no array can hold fail like memory that
        // cannot be had
        engineabort(std::string(name) + " Allocation error");
    }
}

} // namespace

void allocreflarrays(int maxrefl, int nphase, int npoints)
{
    // Without phases the reflection arrays have no element at all.
    const int r = std::max(maxrefl, 1);
    // With no phases the last extent is 0, while derglob, which has no phase extent, still gets
    // its rows.
    const int n = std::max(nphase, 0);
    allocnamed(derglob, "derglob", std::max(npoints, 1), 3);
    allocnamed(ihkl, "ihkl", r, 4, n);
    allocnamed(phkl, "phkl", r, 5, n);
    allocnamed(setfc, "setfc", r, 7, n);
    allocnamed(setfc1, "setfc1", r, 19, n);
    allocnamed(fobs, "fobs", r, 5, n);
}

void freereflarrays()
{
    derglob.release();
    ihkl.release();
    phkl.release();
    setfc.release();
    setfc1.release();
    fobs.release();
}

void allocderivs(int npoints, int profcols, int maxrefl, int maxatoms, int nphase)
{
    const int np = std::max(npoints, 1);
    const int r = std::max(maxrefl, 1);
    const int na = std::max(maxatoms, 1);
    // Unlike in allocreflarrays, the phase extent is at least 1 here, so nphase 0 still gives
    // every array one phase.
    const int n = std::max(nphase, 1);
    allocnamed(derprof, "derprof", np, profcols, n);
    allocnamed(derps, "derps", np, 6, n);
    allocnamed(derop, "derop", np, 4, n);
    allocnamed(derx, "derx", np, na, n);
    allocnamed(dery, "dery", np, na, n);
    allocnamed(derz, "derz", np, na, n);
    allocnamed(derocc, "derocc", np, na, n);
    allocnamed(derbfac, "derbfac", np, na, n);
    allocnamed(derxph, "derxph", r, na, n);
    allocnamed(deryph, "deryph", r, na, n);
    allocnamed(derzph, "derzph", r, na, n);
    allocnamed(derbph, "derbph", r, na, n);
    allocnamed(derocph, "derocph", r, na, n);
    // Records the counts as requested, not as clamped: maxatoms 0 allocates one atom column but is
    // stored as 0.
    derdims = {profcols, maxrefl, maxatoms, npoints};
}

// An array added to allocderivs must join this list too, or its memory stays held. derdims keeps
// the counts of the last allocation.
void freederivs()
{
    for (auto* a : {&derprof, &derps, &derop, &derx, &dery, &derz, &derocc, &derbfac,
                    &derxph, &deryph, &derzph, &derbph, &derocph})
        a->release();
}
