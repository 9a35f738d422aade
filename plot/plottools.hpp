#pragma once
// The tools that edit on the pattern plot: the two-theta range editor and
// the single-peak interval editor with their drag handles, the reflection
// pick, the background-point editor and the FWHM (mixing-parameter) inset.
// The workflow controller opens them through its entry table.

#include <array>

// The two-theta range of the data step's first prompt: tmin and tmax (the
// window's two-theta, in and out), ymax the plot's y maximum. status: 4 new
// limits (on pattern points), 5 Cancel, -7 or -4 a refresh request while
// field 1 or 4 was typed in (values as at entry). The switches are not read.
// The pattern points of a window span points wide that starts at the point
// nearest 2-theta t inside the processing range; at the range's end it moves
// back to keep its width where the range allows.
struct Pointspan {
    int first = 0, last = 0;
};
Pointspan spanfrom(double t, int span);
// A release on part `part` of the plot's position bar at column x: the bar's
// thumb moves for a view from tmin to tmax over the processing range, and
// the view, span points wide, follows it.
// The part (1..5) of the plot's position bar under a release at (x, y), 0
// when the release is not on the bar.
int barpart(int x, int y);
Pointspan barscroll(int part, int x, double tmin, double tmax, int span);

void rangedlg(double& tmin, double& tmax, double& ymax, std::array<int, 8>& switches, int& status);

// The single-peak intervals (zoomlevels 1..current) of the preliminary
// step's prompt, edited live. status 1 OK, 2 Cancel; changed 1 when OK found
// an interval that differs from the copy the step kept (pksaved): the
// phases' windows are then written back with their range numbers.
void singlepkdlg(double& tmin, double& tmax, double& ymax, std::array<int, 8>& switches, int& status,
                 int& changed);

// The reflection pick (mode 1): the point information follows the pointer
// and a click lists the reflections within one degree in the status line.
void hklpick(int mode);
// The reflections of reftable near 2-theta t, one at a time.
void hklinfo(double t);

// The background-point editor over the window tmin..tmax (in and out) with
// the count maximum ymax. The mark size is measured on the plot it draws;
// picksize is not read.
void bkgeditor(double& tmin, double& tmax, double& ymax, int picksize);
// The background services the editor calls: the refit of the model to the
// points (bkgmodel mode 1) and the re-estimate of its coefficients.
struct Bkgseam {
    void (*model)(int mode, int& status);
    void (*estimate)();
};
extern Bkgseam bkgseam;

// The FWHM (kind 2) or mixing-parameter (kind 1) plot of one phase in a
// square inset; the caller restores the pattern plot's transform.
void fwhmplot(int kind);

// Drag handles of the interval editors (controls of the current level,
// absolute entries): hdlinit draws both at the columns of t1 and t2 and
// registers them after last; hdldrag follows the pointer from column x0
// until the button is released, within the pixel limits left..right and
// 10 pixels from the other handle (mode +1 left, -1 right), and gives a
// handle stopped exactly on a limit the value vleft or vright; hdlmove puts
// a handle at column px (mode 0 leaves it) and shows value in field.
void hdlinit(double t1, double t2, int& px1, int& px2, int& last);
void hdldrag(int x0, int& px, double& value, int left, int right, int other, int mode, int handle, int field,
             double vleft, double vright);
void hdlmove(int px, int mode, int handle, int field, double value);
// 1 while the columns under the handles are saved (image buffers 23, 24).
inline int hdldrawn = 0;
