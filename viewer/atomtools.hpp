#pragma once
// The viewer's atom tools: deletion of picked atoms, the polygon actions
// (delete, hide, keep only, show all, recolour), the point-in-polygon test,
// bonds between picked pairs, the construction of new atoms (ring, one
// atom on a three-atom fragment, tetrahedron), the fragment completion of
// a polygon selection, the cell-drawing and undelete dialogs, and the
// commands of the column that use them (Polygon, Info, Edit).
//
// Status texts go to statmsg (the prompt of the status line) with its show
// flag set; deletions are listed in the listing.

#include "viewer/scene.hpp"

#include <span>
#include <string>
#include <vector>

// The status text (statmsg) with its show flag; length 0 takes the text's
// own length.
void statustext(const std::string& text, int length = 0);
// Drops consecutive repeated corners of viewpolygon (at most 99 before the
// first negative x) and gives the corner count, the closing corner included.
int polycorners();

// ------------------------------------------------------------- deletion
// Deletes every picked atom and its symmetry copies: the drawing radius v
// becomes -(|v| + 10), so an atom deleted twice stays deleted.
void delpicked();
// action 1 delete, 2 hide, 3 keep only the atoms inside, 4 show every hidden
// atom, 5 recolour. Out: unchanged when done, 0 for fewer than four
// distinct corners ("No polygon !!!!"), -action when no atom lies inside.
void polyaction(int& action);
// -2 when (x, y) lies inside the first n corners of viewpolygon (n counts
// the closing corner), 0 or -1 otherwise. An edge counts for a row y when
// min(y1, y2) <= y < max(y1, y2); a point on the crossing counts on neither
// side.
int inpoly(int x, int y, int n);
// action 5 or -5 adds the bonds of the picked pairs, any other deletes them.
void editbonds(int action, int nb);

// ---------------------------------------------------------- new atoms
// "C" and 7 give "C(7)": the species symbol and the number in parentheses.
void codelabel(int number, int species, std::string& label);
// The number of a label: the digits in its parentheses, or its trailing
// digits; 0 when there are none.
int labelnumber(const std::string& label);
// The case of the picks: 3 or 4 picks open the "Select the case" window
// (case 1 to 3, or 4 and 5 with four picks; 0 Cancel); 5 picks give 6; any
// other count 0. list receives the picks.
void newcase(int& kase, std::vector<int>& list);
void ringatoms(int kase, const std::vector<int>& list, double bond, int& status);
void thirdatom(double bond, int& status);
void tetraatoms(int& status);
// The ordinary bonds of bondtab become the user bond list.
void newbonds();
// The largest number of atoms a phase holds, and the message of a
// construction that would pass one of the limits (empty when it fits).
std::string newatomroom(int n, int nbonds);

// ---------------------------------------------------------- dialogs
// The cell-drawing dialog: cells along a, b, c (1 to 3) and the shells
// around them (0.10 to 0.50). status kEvEnter OK, kEvEscape Cancel.
void celldlg(int x1, int y1, int x2, int y2, int& status);
struct Celldraw {
    int cells[3] = {1, 1, 1};
    double shell[3] = {0.10, 0.10, 0.10};
    double defshell[3] = {0.10, 0.10, 0.10};
};
inline Celldraw celldraw;
// The atom selection in its undelete form: the deleted atoms of the scene
// in columns; status 1 OK (the rows marked), 2 "All", 3 Cancel or nothing
// deleted. chosen receives the displayed-atom indices.
void atomseldlg(int x1, int y1, int x2, int y2, const std::string& title, int& status, std::vector<int>& chosen);
// Restores the chosen deleted atoms and lists them; status as atomseldlg.
void undeldlg(int x1, int y1, int rows, int width, int y2, const std::string& title, int& status);
// Polygon selection: mode 1 picks the atoms inside (-1 when none); mode 2
// completes the fragment of the picks by symmetry (-1 without a pick).
void polysel(int& count, int& mode);

// ---------------------------------------------------------- commands
void polycommand(Mat3& m, int& ret);
void infocommand(Mat3& m, int& ret);
void editcommand(Mat3& m, int& ret);
// A row of buttons of menu over the status strip while it lives; the
// destructor closes it and puts the menu and colour scheme back. On menu 20
// (Edit page B) button 3 is an inactive spacer.
struct Toolrow {
    explicit Toolrow(int menu);
    ~Toolrow();
    Toolrow(const Toolrow&) = delete;
    Toolrow& operator=(const Toolrow&) = delete;

private:
    int saved;
};
// The wait of a tool row: a drag in the drawing area turns the view (a click
// without a drag beeps) and a redraw request puts the kept picture back;
// next returns every other event.
struct Toolwait {
    int next();

private:
    Mat3 turn = kUnit3;
    int lastx = 0, lasty = 0;
    bool dragging = false;
};
// A command with two pages of buttons, from page first: every button of the
// page shown goes to press, which says whether the command goes on, turns to
// the other page or ends; Escape ends it too.
enum class Toolgo { next, turn, done };
void twopages(int first, int second, Toolgo (*press)(int page, int button));
// Scroll slot k made current and set for a bond length: 1.3 to 1.6 angstrom
// from 1.39 in steps of 0.01.
struct Scrollslot;
Scrollslot& bondslot(int k);
// The picture of the drawing area kept (mode 1) or put back (mode 2).
void keepview(int mode);
// A prompt of the viewer in the status strip (also left in statmsg).
void viewprompt(const std::string& text);
// Clicks pick atoms (mode as pickatom) on the OK and Cancel row until OK or
// Enter (true) or Cancel or Escape (false).
bool pickuntil(const std::string& text, int mode);
// Writes labels as items first, first + 1, ... of menu in the menu tree,
// each button width pixels wide; with fit, wider where a caption needs it.
void putmenu(int menu, int first, std::span<const char* const> labels, int width, bool fit = false);
// Writes the captions of menus 5, 6, 9, 12 and 20 into the menu tree.
void toolmenus();
