#pragma once
// The routines of the plot, the viewer, the dialogs and the application
// that the toolkit calls back: the event wait, the crosshair, the menus and
// the window start reach them only through this table. The application
// fills it with the owners' routines (app/guisvc.cpp); tests replace entries
// with doubles and put guiservices() back.

#include "gui/menutree.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct GuiServices {
    // Point information of the pattern plot at pointer (x, y) for the raw event.
    void (*pointinfo)(int x, int y, int event);
    // The pattern plot over the 2-theta window tmin..tmax; first and last
    // come back as the points inside it, ymax as the plot's y maximum.
    void (*patplot)(int mode, int& first, int& last, double tmin, double tmax, double& ymax, int ymode);
    // A drag in the drawing area: phase 1 when it starts, 0 at the release
    // of any press (the structure viewer draws fast while it lasts).
    void (*drag)(int phase);
    // Structure viewer: centre the picture, fit it to the window (mode), and
    // project the displayed atoms.
    void (*viewfit)();
    void (*viewzoom)(int mode);
    void (*viewproj)();
    // The viewer's atom list and general-information report for the browser.
    void (*atomlist)();
    void (*GenInfo)();
    // The hard-copy dialog and the help viewer.
    void (*saveimage)(int& status);
    void (*helpview)();

    // The dialogs and tools that the workflow controller opens from its
    // menu items.
    // Project: New (mode 0 from the menu), Load and Old Project with the
    // typed name, the project (or structure) file and the listing.
    void (*newproject)(int mode, std::string& name, int& status);
    void (*loaddlg)(int x, int y, std::string& name1, std::string& name2, std::string& name3, int& status);
    void (*oldprojdlg)(int x, int y, std::string& name1, std::string& name2, std::string& name3, int& status);
    // Parameter dialogs.
    void (*globalpardlg)(int x, int y, int& status);
    void (*phasepardlg)(int x, int y, int& status);
    void (*refineflagdlg)(int& status);
    // Plot options: 30-character labels, their count, the curve switches
    // (edited in place) and which of them may be changed.
    void (*plotoptdlg)(int x, int y, const std::vector<std::string>& labels, int count,
                       std::array<int, 8>& switches, const std::array<int, 8>& enabled, int& status);
    void (*restrictdlg)(int x, int y, int& status);
    // Reflection-list copy of list kind 80, 81 or 82.
    void (*reflistdlg)(int kind, const std::string& title, int& status);
    // Preferred orientations: a window of width x height centred on the plot.
    void (*prefordlg)(int width, int height, int& status);
    void (*distlimdlg)(int x, int y, int& distsw, int& angsw, int& phase, int& status);
    // Plot tools over the 2-theta window and the plot's y maximum.
    void (*zoomtool)(double& tmin, double& tmax, double& ymax, int& status);
    void (*plotscale)(double xmin, double ymin, double xmax, double ymax, int& ymode);
    void (*xaxis)(double tmin, double tmax);
    void (*refticks)(double tmin, double tmax);
    void (*plotlogo)();
    void (*hklpick)(int mode);
    void (*bkgeditor)(double& tmin, double& tmax, double& ymax, int picksize);
    void (*fwhmplot)(int kind);
    void (*rangedlg)(double& tmin, double& tmax, double& ymax, std::array<int, 8>& switches, int& status);
    void (*singlepkdlg)(double& tmin, double& tmax, double& ymax, std::array<int, 8>& switches, int& status,
                        int& changed);
    // Display settings: drawing colours with 20 item names of 17
    // characters, palette, window colours and fonts (window rectangle).
    void (*drawcoldlg)(int x1, int y1, int x2, int y2, const std::vector<std::string>& names, int& status);
    void (*palettedlg)(int& status);
    void (*wincoldlg)(int& status);
    void (*fontdlg)(int x1, int y1, int x2, int y2);
    // Intensity model per phase and the phase-file tools.
    void (*modeldialog)(int x, int y, int& status);
    void (*addphase)(int x, int y, int& status);
    void (*editphase)(int x, int y, int& status);
    void (*delphase)(int x, int y, int& status);
    void (*icsdimport)(int x, int y, int& status);
    void (*csdimport)(int x, int y, int& status);
    // A straight line of the drawing area (used by the family plot file).
    void (*drawline)(int x1, int y1, int x2, int y2, int colour);
    // The text browser in the mode the caller set in brwmode (status: the
    // unit in mode 8), and the distances-and-angles report of a phase, which
    // the Results menu shows in it.
    void (*Browser)(int& status, std::string_view title);
    void (*distangreport)(int phase, int distances, int angles);
    // Modify of the Load dialog: reads the named project file back into the
    // project dialog and writes it again; dirs are the dialog's four names
    // (home, working directory, project file, listing); status < 0 when the
    // project file could not be read.
    void (*projreread)(const std::string& name, std::array<std::string, 4>& dirs, int& status);
    // What the menu-enable rules ask of the program: the workflow stage (0
    // to 7; any other enables nothing) and whether a condition holds.
    int (*menustage)();
    bool (*menucond)(Menucond cond);
    // The sibling program's plot file, shown on the first opening of the
    // window, and the About box.
    void (*sibplotfile)();
    void (*aboutbox)();
};

// The program's own routines (app/guisvc.cpp).
GuiServices guiservices();
inline GuiServices guisvc = guiservices();
inline void guisvcreset() { guisvc = guiservices(); }
