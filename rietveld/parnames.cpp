// The 99 parameter names of the listings (see params.hpp).
#include "rietveld/params.hpp"

namespace {

// The order of the lists is the numbering itself: B is place 54, b1 is 61 and zero is 97. Element
// 0 stays empty. Inserting a name shifts those after it, so it must go along with the parameter
// places.
std::array<std::string, 100> makenames()
{
    std::array<std::string, 100> n{};
    int k = 0;
    for (const char* s : {"a", "b", "c", "alpha", "beta", "gamma", "Asym", "m0", "m1", "m2", "w", "v", "u", "Scale"})
        n[++k] = s;
    for (const char* t : {"w", "v", "u", "b0", "b1", "b2"})
        for (const char* c : {"11", "22", "33", "12", "13", "23"}) n[++k] = std::string(t) + c;
    for (const char* s : {"x", "y", "z", "B", "Occ", "PO-1", "PO-2", "PO-3", "f0-2", "f0-3"}) n[++k] = s;
    for (int b = 1; b <= 36; ++b) n[++k] = "b" + std::to_string(b);
    for (const char* s : {"zero", "Abs1", "Abs2"}) n[++k] = s;
    for (int i = 1; i <= 99; ++i) {
        n[i] = " " + n[i];
        n[i].resize(8, ' ');
    }
    return n;
}

} // namespace

const std::array<std::string, 100> parnames = makenames();
