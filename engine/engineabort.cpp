// Error end of the pattern calculation (see engineabort.hpp). Until the
// message reporter is in place the listing is standard output.
#include "engine/engineabort.hpp"

#include <cstdio>
#include <cstdlib>

void engineabort(std::string_view line)
{
    std::fflush(nullptr);
    std::printf(" %.*s\n Vardel ends in error\n", int(line.size()), line.data());
    std::fflush(stdout);
    std::exit(1);
}
