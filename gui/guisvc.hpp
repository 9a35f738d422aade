#pragma once
// The routines of the plot, the viewer and the hard-copy and help dialogs
// that the toolkit calls back: the event wait, the crosshair and the image
// saver reach them only through this table. Its entries are the owners'
// routines; tests replace entries with doubles and put guiservices() back.

struct GuiServices {
    // Point information of the pattern plot at pointer (x, y) for the raw event.
    void (*pointinfo)(int x, int y, int event);
    // The pattern plot over the 2-theta window tmin..tmax; first and last
    // come back as the points inside it, ymax as the plot's y maximum.
    void (*patplot)(int mode, int& first, int& last, double tmin, double tmax, double& ymax, int ymode);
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
};

// The program's own routines.
GuiServices guiservices();
inline GuiServices guisvc = guiservices();
