#pragma once
// Window levels and the control table. Every window of the program is drawn
// on the one graphics window: level 1 is the main window, each open dialog,
// message box or button row a level stacked on the one below, up to
// Winstack::kLevels (raiselevel tells why that many). The
// control table holds the clickable rectangles of all levels; level L owns
// the entries after the last entry of level L-1, and the event wait reports
// control numbers relative to the level's first entry.
//
// A dialog opens and closes its level with a Dialoglevel (below):
//   Dialoglevel dlg;                                // raise, save, wait flag off
//   winopen(x1, y1, x2, y2, title, 0, last);        // title bar first
//   regcontrol(last, ...) for each control;  winstack.lastentry[dlg.level()] = last;
//   waitflagon();  loop on getevent(x, y, ctl);
//   // the destructor (or dlg.close()) restores the screen and the level below

#include <array>
#include <optional>
#include <string_view>

// One control: its hit rectangle (a point hits it when x1 < X < x2 and
// y1 < Y < y2), active (0 never hit; > 0 reported at the release; < 0 at the
// press and the release; for menu items the enabled state), frame (sinks
// while pressed), repeat (reported again while held), focus (takes the focus,
// a Tab stop, may be the level's default control) and its own number.
struct Ctrlentry {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int active = 0, frame = 0, repeat = 0, focus = 0, id = 0;
};

struct Ctrltable {
    static constexpr int kEntries = 600;
    std::array<Ctrlentry, kEntries + 1> entry{}; // 1-based
    Ctrlentry& operator[](int k) { return entry[static_cast<std::size_t>(k)]; }
};
inline Ctrltable ctrltable;

// Writes the entry after lastctl and advances lastctl. The table ends at
// entry 600: one more stops the run with " ctrltable overflow".
void regcontrol(int& lastctl, int x1, int y1, int x2, int y2, int active, int frame, int repeat,
                int focus);

// Opens a dialog level above the current one: winlevel + 1 with colour
// scheme 2 and frame type 0, curscheme 2.
//
// Seven levels are the deepest the program nests: the background editor
// (its level and its button row) runs the zoom tool (its tool bar and its
// button row); Ctrl-P in the zoom's wait opens the hard copy's file-name
// prompt, and Ctrl-P in that prompt's wait a second one. The four screen
// slots end the chain there: each hard copy takes one for the whole window
// and each prompt one more, and a hard copy that finds no free slot opens
// nothing. A message box is the last level of any chain (it holds every
// slot while it is open).
//
// A window beyond the seventh level still opens, on one of the spare levels
// above it (windows beyond those share the last), and the listing and the
// event log get a note " too many window levels: ..."; the run goes on.
void raiselevel();

// Draws the window of the current level (already raised) with its frame and
// title bar, registers the title bar's controls and returns the last entry
// used in lastctl. STYLE's digits a, b, c (hundreds, tens, units) ask for the
// left box, the middle box and the right box of the title bar. With frame
// type 0 a negative style draws the frame alone and stores nothing.
void winopen(int x1, int y1, int x2, int y2, std::string_view title, int style, int& lastctl);
// The title bar across x1..x2 at y1; its entries are registered after lastctl.
void titlebar(int x1, int y1, int x2, std::string_view title, int style, int& lastctl);

// Pushes a level on the rectangle of the current one with the items of
// curmenu as a row of buttons in its bottom strip; the first is the default.
// Beyond the deepest level it behaves as raiselevel.
void pushbtnrow();
// Closes a level pushed by pushbtnrow: the empty status strip, winlevel - 1.
void poplevel();

// Entry k (absolute) takes the focus when its focus column is set: the marks
// of the previous default control go, k gets its marks and becomes the
// level's default control. Nothing for an entry without the focus column.
void focusctl(int k);
// Erases the marks of the level's default control; no default control then.
void clearfocus();
// k > 0: entry k shows the press look and takes the focus; k < 0: the press
// look of entry -k goes.
void focusframe(int k);
// Fills the bottom strip of the current level with Normal.
void clearstrip();

// First entry of level L (1 on level 1) less one: the number of entries below it.
int levelbase(int level);

// The level of a plot tool laid over the whole main window: it takes level
// 1's rectangles, frame type, border and title height. The border and title
// height of a dialog level are those the window start-up gave it, and every
// later dialog on that level is framed by them: they come back when the tool
// ends, whichever way it ends.
class Overmain {
public:
    explicit Overmain(int level);
    ~Overmain();
    Overmain(const Overmain&) = delete;
    Overmain& operator=(const Overmain&) = delete;

private:
    int level_, border_, title_;
};

// The level of one dialog or tool, open while the object lives. Opening
// remembers the level it opens over, raises a level (scheme 2, frame type
// 0, curscheme 2) and turns the wait flag off; by its kind it saves the
// screen the dialog will cover. Closing, on every way out of the dialog,
// turns the wait flag off, puts the saved screen back, returns to the level
// it was opened over with that level's colour scheme and turns the wait
// flag on. A dialog that must draw or read back after its window went calls
// close() itself; closing twice closes once.
//
// The kinds:
//   kSaveWindow  a dialog: the whole window is saved and put back;
//   kNoSave      a window that leaves its redrawing to the caller;
//   kOverMain    a plot tool laid over the whole main window (Overmain):
//                nothing is saved, the caller redraws the plot;
//   kButtonRow   pushbtnrow: curmenu's items as a row of buttons on the
//                current level's rectangle; closing empties the strip.
//   kSaveFirst   the whole window is saved at once and the level raised
//                only by raise(): in between the dialog may still draw on
//                the level below (the browser puts its own menu in the
//                main window's bar), and closing puts that back too.
// A dialog that covers a part of the window saves only that rectangle
// (the four-corner constructor): it comes back at its top left.
class Dialoglevel {
public:
    enum Kind : int { kSaveWindow, kNoSave, kOverMain, kButtonRow, kSaveFirst };
    explicit Dialoglevel(Kind kind = kSaveWindow);
    Dialoglevel(int x1, int y1, int x2, int y2);
    ~Dialoglevel();
    Dialoglevel(const Dialoglevel&) = delete;
    Dialoglevel& operator=(const Dialoglevel&) = delete;

    void close();
    // Raises the level of a kSaveFirst dialog (once).
    void raise();
    // The colour scheme of the level (a preview in a scheme of its own).
    void scheme(int s);
    // Puts the saved screen back and saves it again: the dialog is drawn
    // anew over what it covers. The wait flag is off after it.
    void restore();
    // A level opened with kNoSave whose rectangle is known only once it is
    // open (a box laid out on the level's border): saves that rectangle
    // now, and closing puts it back at its top left. False when it could
    // not be saved (the caller then restores nothing).
    bool save(int x1, int y1, int x2, int y2);
    // The window was made anew under the dialog (a new size): the saved
    // screen is gone with it and the level stack starts again, so closing
    // puts nothing back and leaves winlevel; only the scheme follows it.
    void drop();

    int level() const { return level_; }
    int below() const { return below_; }
    bool saved() const { return saved_; }
    // The number of control entries below the level (levelbase).
    int base() const;

private:
    void open();
    bool savenow();
    Kind kind_;
    int below_ = 0, level_ = 0;
    int rect_[4] = {0, 0, 0, 0};
    bool whole_ = true, saved_ = false, open_ = false, dropped_ = false, raised_ = false;
    std::optional<Overmain> over_;
};

// The window elements of a colour scheme (winscheme).
enum Winelement : int {
    kHighLight = 1,
    kNormal,
    kShadow,
    kBodyBack,
    kBodyFore,
    kTitleBack,
    kTitleFore,
    kButtonHigh,
    kButtonFace,
    kButtonShadow,
    kButtonFore,
};
// Palette index of an element in the scheme in use (curscheme) or in scheme s.
int wincolour(int element);
int wincolour(int scheme, int element);
