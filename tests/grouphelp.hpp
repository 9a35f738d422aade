#pragma once
// Makes a space-group symbol the current group for a test: the symbol goes
// into the symbol cells of symops, blank-padded as the phase reader leaves
// it, and is interpreted, with the group listing sent to a scratch file.

#include <algorithm>
#include <string>

#include "listcapture.hpp"
#include "store/spacegroup.hpp"

// The symbol into the symbol cells only (a caller that keeps the group
// listing on its own unit 6 interprets it itself).
inline void setgroupsymbol(const std::string& symbol)
{
    std::string p = symbol;
    p.resize(symops.symbol.size(), ' ');
    std::copy(p.begin(), p.end(), symops.symbol.begin());
}

// Returns sgsymbol's status (0 accepted).
inline int interpretgroup(const std::string& symbol)
{
    setgroupsymbol(symbol);
    ListCapture listing;
    return sgsymbol();
}
