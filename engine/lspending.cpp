// Stand-ins of lspending.hpp: a reflection store that stores nothing.
#include "engine/lspending.hpp"

#include <string>

#include "engine/engineabort.hpp"

void putreflarr(Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&) {}

// Scattering data of a phase, called by the overlap groups; its owner's code
// is not in this tree yet. A run that reaches it ends in error rather than
// storing reflections computed without it.
namespace {
[[noreturn]] void pending(const char* name)
{
    engineabort(std::string(name) + " not available in this build");
}
} // namespace

void selphaux(int) { pending("selphaux"); }
