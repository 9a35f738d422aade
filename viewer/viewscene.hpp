#pragma once
// The structure viewer's drawing switches, as far as a drag touches them: a
// drag in the viewer draws in the fast style 1 and, with the quick-redraw
// switch on, hides the generated atoms (those after the first viewfixed
// entries of viewatoms) by negating their drawing radius.

#include "viewer/scene.hpp"

inline int viewquick = 0; // quick-redraw switch
inline int viewfixed = 0; // leading entries of viewatoms a drag leaves alone

// The drawing style in force when the drag began, put back at the release.
struct Dragstyle {
    int style = 0;
    int saved = 0; // 1 while style holds a style to put back
};
inline Dragstyle dragstyle;

// The viewer's side of a drag (the event wait's drag service): phase 1 when
// a drag starts, 0 at the release of a press.
void viewdrag(int phase);
