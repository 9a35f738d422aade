/*
 * Builds the callback table from a value-initialised one, so entries not assigned here stay null
 * and must be set before anyone calls them.
 */
#include "gui/guisvc.hpp"

#include "gui/files.hpp"
#include "plot/patplot.hpp"
#include "plot/pointinfo.hpp"
#include "viewer/viewproj.hpp"
#include "viewer/viewreports.hpp"

GuiServices guiservices()
{
    GuiServices s{};
    s.pointinfo = pointinfo;
    s.patplot = patplot;
    s.viewfit = viewfit;
    s.viewzoom = viewzoom;
    s.viewproj = viewproj;
    s.atomlist = atomlist;
    s.GenInfo = GenInfo;
    s.saveimage = saveimage;
    s.helpview = helpview;
    return s;
}
