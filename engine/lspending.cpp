// Stand-ins of lspending.hpp: the words, a cycle that changes nothing and a
// reflection store that stores nothing.
#include "engine/lspending.hpp"

#include <string>

#include "engine/engineabort.hpp"

int KSTOP = 0;
int cyclecount = 0;
int tightmode = 100;
BlockMarks blockmarks;
DampFac dampfac = shiftbase;
Array2<double> fobsold;
GlobFlags globflags;
int ncycslots = 0;
std::array<std::array<double, 7>, kMaxPhases + 1> startcell{};
PhPars phpars;

void lscycle(int, int, int, int) {}
void putreflarr(Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&) {}

// Routines that the overlap groups call (sortrefD, ovlgroups) and whose
// owners' code is not in this tree yet. A run that reaches them ends in
// error rather than storing reflections computed without them.
namespace {
[[noreturn]] void pending(const char* name)
{
    engineabort(std::string(name) + " not available in this build");
}
} // namespace

void lpfactor(int, Array3<int>&, Array3<double>&, Array3<double>&) { pending("lpfactor"); }
void strfactors(int, int, Array3<int>&, Array3<double>&, Array3<double>&) { pending("strfactors"); }
void selphsym(int) { pending("selphsym"); }
void selphatoms(int) { pending("selphatoms"); }
void selphaux(int) { pending("selphaux"); }
