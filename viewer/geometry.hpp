#pragma once
// Geometry of the structure on view: distances from one picked atom to its
// neighbours (browsed in the status line) or between two, the bond angle
// of three picks and the torsion angle of four, all from the Cartesian
// positions of the displayed entries; and the bar chart of the base atoms'
// peak heights. The Geometry command of the viewer's column runs them.
//
// Results go to statmsg (the status line's prompt).

#include "viewer/scene.hpp"

#include <array>
#include <string>
#include <vector>

// One neighbour of the distance list: the distance in angstrom and the
// displayed entry.
struct Neighbour {
    double d = 0;
    int entry = 0;
};

// The neighbours of displayed entry a among entries 1..ndisp: every other
// entry whose |radius| is below 5 (deleted ones excluded, hidden ones
// counted) and whose distance is at most 1.5 times the sum of the two
// species radii, sorted by distance (ties keep entry order); when none is
// that near, the nearest entry alone; empty when a is the only entry.
std::vector<Neighbour> neighbours(int a);

// The angle at b of a-b-c in degrees (0 to 180); the cosine is limited to
// [-1, 1], so collinear atoms give exactly 0 or 180.
double bondangle(const Vec3& a, const Vec3& b, const Vec3& c);
// The torsion angle of a-b-c-d in degrees (-180 to 180], positive when
// the far bond turns clockwise seen along b->c; false (angle 0) when
// a-b-c or b-c-d is collinear and the angle is undefined.
bool torsionangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, double& tau);

// One pick: the neighbour list, browsed; two picks: one distance. The
// displayed set is the one on view before, afterwards.
void distances(int start);
// Shows entries start..n of list (the neighbours of entry a) one by one on
// the row of menu 17: " Up" the previous, "Down" the next (wrapping round),
// "Cancel" leaves.
void distbrowse(const std::vector<Neighbour>& list, int a, int start);
// The angle of picks 1 to 3 (only with exactly three picks).
void angle3();
// The torsion angle of picks 1 to 4.
void torsion();
// The layout of the height chart in the inner rectangle in, bars from x0:
// one bar per base atom that is not deleted (atom, corners, colour), and
// per row its top and baseline. The bar pitch is the width over the count;
// below 10 pixels the bars go in two rows.
struct Chartbar {
    int atom, x1, y1, x2, y2, colour;
};
struct Chartlayout {
    std::vector<Chartbar> bars;
    std::vector<std::array<int, 2>> rows;
    int pitch = 0;
};
Chartlayout chartlayout(int x0, const int (&in)[4]);
// The bar chart of the peak heights of the base atoms that are not deleted,
// in the drawing area; ctl: the control that ended it, or -12.
void heightchart(int& ctl);

// The Geometry command (column code 10): the row of menu 11.
void geomcommand(Mat3& m, int& ret);
// Writes the captions of menu 11 into the menu tree.
void geommenus();
