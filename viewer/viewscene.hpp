#pragma once
// The structure viewer's drawing switches, as far as the event wait touches
// them: a drag in the viewer draws in the fast style 1 and, with the
// quick-redraw switch on, hides the generated atoms (those after the first
// viewfixed entries of viewatoms) by negating their drawing radius.

#include "viewer/scene.hpp"

inline int viewquick = 0; // quick-redraw switch
inline int viewfixed = 0; // leading entries of viewatoms a drag leaves alone
