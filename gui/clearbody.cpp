/*
 * Fills the current level's interior using the geometry in winstack, and draws nothing unless both
 * winmode and grafopen are nonzero.
 */
#include "gui/clearbody.hpp"

#include "base/runctl.hpp"
#include "gui/drawwrap.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"

#include <algorithm>

void clearbody()
{
    if (winmode == 0 || grafopen == 0) return;
    const int l = winlevel;
    const int* o = winstack.outer[l];
    const int b = winstack.frametype[l] == 0 ? winstack.border[l] : 0;
    const int t = std::max(winstack.titleheight[l], 0);
    const int strip = l == 1 ? statusgeom.stripheight : 0;
    const int c = wincolour(kNormal);
    // With border 2 and title height 18, the top is o[1] + 23; a nonzero frametype makes it o[1] +
    // 21.
    fillbox(o[0] + b + 3, o[1] + b + t + 3, o[2] - b - 3, o[3] - b - strip - 3, c, c);
}
