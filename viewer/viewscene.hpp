#pragma once
// The structure viewer's displayed atoms and drawing switches, as far as the
// event wait touches them: a drag in the viewer draws in the fast style 1
// and, with the quick-redraw switch on, hides the generated atoms (those
// after the first viewfixed) by negating their drawing radius.

#include <array>

struct Viewatoms {
    static constexpr int kCapacity = 9800; // atoms and difference-map peaks
    int count = 0;                         // displayed entries
    std::array<double, kCapacity + 1> radius{}; // drawing radius in Angstrom, 1-based
};
inline Viewatoms viewatoms;

inline int viewstyle = 0; // drawing style
inline int viewquick = 0; // quick-redraw switch
inline int viewfixed = 0; // leading entries of viewatoms a drag leaves alone
