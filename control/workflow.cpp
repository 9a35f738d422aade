#include "control/workflow.hpp"

#include "control/runctl.hpp"

void stagewait(int /*stage*/, int& plotmode, int& /*waitflag*/, int /*step*/, int& action)
{
    plotmode = 1;
    // The prompts and menus need the graphics window; without it every
    // prompt is passed with "go on".
    action = wa_goon;
}
