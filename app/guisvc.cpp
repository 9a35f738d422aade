// The service table as the program fills it: the routines of the plot, the
// viewer, the dialogs and the application that the toolkit calls back.

#include "gui/guisvc.hpp"

#include "app/sibplot.hpp"
#include "app/workflow.hpp"
#include "dialogs/databank.hpp"
#include "dialogs/distlimdlg.hpp"
#include "dialogs/globalpar.hpp"
#include "dialogs/modeldlg.hpp"
#include "dialogs/newproject.hpp"
#include "dialogs/phasepar.hpp"
#include "dialogs/plotoptdlg.hpp"
#include "dialogs/prefordlg.hpp"
#include "dialogs/projload.hpp"
#include "dialogs/refineflag.hpp"
#include "dialogs/reflistdlg.hpp"
#include "dialogs/restrictdlg.hpp"
#include "rietveld/rietrefine.hpp"
#include "gui/coldlgs.hpp"
#include "gui/files.hpp"
#include "gui/fontdlg.hpp"
#include "gui/gwin.hpp"
#include "plot/patplot.hpp"
#include "plot/plottools.hpp"
#include "plot/pointinfo.hpp"
#include "plot/zoomtool.hpp"
#include "rietveld/distang.hpp"
#include "records/results.hpp"
#include "viewer/viewproj.hpp"
#include "viewer/viewreports.hpp"
#include "viewer/viewscene.hpp"

namespace {

// The program's state behind the menu-enable conditions: the results the
// Rietveld stage driver has written, a refinement that has run.
bool menucond(Menucond cond)
{
    // The three result flags count only when exactly 1, while refinedone counts with any nonzero
    // value; a condition without a case answers false.
    switch (cond) {
    case Menucond::shortres: return resultflags.shortres == 1;
    case Menucond::corrmatrix: return resultflags.corrmatrix == 1;
    case Menucond::refllists: return resultflags.refllists == 1;
    case Menucond::refined: return refinedone != 0;
    default: return false;
    }
}

} // namespace

// Builds the table afresh and returns it by value. Nothing is called while it is filled, so the
// routines run only when someone later calls through an entry.
GuiServices guiservices()
{
    // The empty braces value-initialise the table, so a plain pointer member without an assignment
    // below is null rather than indeterminate.
    GuiServices s{};
    s.pointinfo = pointinfo;
    s.patplot = patplot;
    s.drag = viewdrag;
    s.viewfit = viewfit;
    s.viewzoom = viewzoom;
    s.viewproj = viewproj;
    s.atomlist = atomlist;
    s.GenInfo = GenInfo;
    s.saveimage = saveimage;
    s.helpview = helpview;
    s.newproject = newproject;
    s.loaddlg = loaddlg;
    s.oldprojdlg = oldprojdlg;
    s.globalpardlg = globalpardlg;
    s.phasepardlg = phasepardlg;
    s.refineflagdlg = refineflagdlg;
    s.plotoptdlg = plotoptdlg;
    s.restrictdlg = restrictdlg;
    s.reflistdlg = reflistdlg;
    s.prefordlg = prefordlg;
    s.distlimdlg = distlimdlg;
    s.zoomtool = zoomtool;
    // drawplotfile calls plotscale, xaxis and refticks through the table in this order, then puts
    // the earlier plotxform back.
    s.plotscale = plotscale;
    s.xaxis = xaxis;
    s.refticks = refticks;
    s.plotlogo = plotlogo;
    s.hklpick = hklpick;
    s.bkgeditor = bkgeditor;
    s.fwhmplot = fwhmplot;
    s.rangedlg = rangedlg;
    s.singlepkdlg = singlepkdlg;
    s.drawcoldlg = drawcoldlg;
    s.palettedlg = palettedlg;
    s.wincoldlg = wincoldlg;
    s.fontdlg = fontdlg;
    s.modeldialog = modeldialog;
    s.addphase = addphase;
    s.editphase = editphase;
    s.delphase = delphase;
    s.icsdimport = icsdimport;
    s.csdimport = csdimport;
    // drawcurves sends each segment of its three curves through this entry.
    s.drawline = drawline;
    s.Browser = Browser;
    s.distangreport = distangreport;
    s.projreread = projreread;
    // A function rather than a copied value: the global is read at each call, so the caller gets
    // the stage of that moment and not the one at set-up.
    s.menustage = [] { return menustage; };
    // menucond is local to this file, so this entry is the way in from outside.
    s.menucond = menucond;
    // A missing plot file is normal for sibplotfile and leaves no line in the listing; aboutbox
    // returns at once when winmode or grafopen is 0.
    s.sibplotfile = sibplotfile;
    s.aboutbox = aboutbox;
    return s;
}
