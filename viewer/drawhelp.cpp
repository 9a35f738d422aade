/*
 * Ends a drawing with a highlight reset and one closing Graphs call.
 */
#include "viewer/drawhelp.hpp"

#include "gui/gwin.hpp"

void gupdate()
{
    sethilite(1);
    Graphs(0, 7, "", 0, 0);
}
