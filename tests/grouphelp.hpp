#pragma once
// Makes a space-group symbol the current group for a test: the symbol goes
// into the symbol cells of symops and is interpreted, with the group listing
// sent to a scratch file.

#include <algorithm>
#include <string>

#include "listcapture.hpp"
#include "store/spacegroup.hpp"

// Returns sgsymbol's status (0 accepted).
inline int interpretgroup(const std::string& symbol)
{
    std::string p = symbol;
    p.resize(16, ' ');
    std::copy(p.begin(), p.end(), symops.symbol.begin());
    ListCapture listing;
    return sgsymbol();
}
