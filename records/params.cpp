// Instances of the parameter values and flags.
#include "records/params.hpp"

// Defines the shared parameter values and flags, and builds the table of listing names once at
// start-up. The order of names in makenames and the offsets in parnameindex depend on each other
// and must change together.
std::array<double, 40> globpars{};
RefFlags refflags;
AnisoFlags anisoflags;
GlobFlags globflags;
int ncycslots = kCycleSlots;
PhPars phpars;
double epsconv = 0.3;
AnisoBroad anisobroad;
std::array<std::array<int, 6>, kMaxPhases + 1> pomarks{};
AtomFlags atomflags;
AtomInts sitecount{}, sitepartner{};
std::array<std::array<double, 7>, kMaxPhases + 1> startcell{};

namespace {
std::array<std::string, 100> makenames()
{
    const char* fixed[] = {"a", "b", "c", "alpha", "beta", "gamma", "Asym", "m0", "m1", "m2", "w", "v", "u",
                           "Scale"};
    std::array<std::string, 100> n{};
    int k = 0;
    for (const char* s : fixed) n[++k] = s;
    for (const char* t : {"w", "v", "u", "b0", "b1", "b2"})
        for (const char* c : {"11", "22", "33", "12", "13", "23"}) {
            n[++k] = std::string(t) + c;
        }
    for (const char* s : {"x", "y", "z", "B", "Occ", "PO-1", "PO-2", "PO-3", "f0-2", "f0-3"}) n[++k] = s;
    for (int b = 1; b <= 36; ++b) n[++k] = "b" + std::to_string(b);
    for (const char* s : {"zero", "Abs1", "Abs2"}) n[++k] = s;
    for (int i = 1; i <= 99; ++i) {
        // The leading blank counts towards the eight characters, so a name has room for seven.
        n[i] = " " + n[i];
        n[i].resize(8, ' ');
    }
    return n;
}
} // namespace

const std::array<std::string, 100> parnames = makenames();

// Atoms share five names, so the place is reduced modulo 5: place 56, x of atom 2, gives 51. Place
// 2051 gives 56 (PO-1), and global place 37 gives 97 (zero).
int parnameindex(int p, int place)
{
    if (p == 0) return 60 + place;
    if (place <= 50) return place;
    if (place <= 2050) return 51 + (place - 51) % 5;
    return place - 1995;
}
