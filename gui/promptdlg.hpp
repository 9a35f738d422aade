#pragma once
// The prompt dialog: a window with a word-wrapped prompt, labelled one-line
// text fields in one or more columns, and a row of two to five buttons
// ("OK", "Cancel", then "Browse", "Edit", "Modify"). The user edits the
// fields in turn (click, Tab, Up and Down) and leaves with a button; Enter
// chooses "OK" when the caller has set rawenter.

#include "gui/msgbox.hpp"

#include <string>
#include <string_view>
#include <vector>

// One field: the largest number of characters (up to 256; the box shows at
// most 78 of them and scrolls), its label, its text (edited in place and
// stored back whenever the user leaves the field, also on "Cancel"), and
// 0 read-only, 1 numeric, any other value text.
struct Promptfield {
    int width = 0;
    std::string label;
    std::string value;
    int edit = 2;
};

// x1, y1, x2: the window's left, top and right; its height follows from the
// contents. layout: 10 (columns - 1) + alignment (1 after the widest label,
// 2 centred in the column, 3 against its right side; others act as 1).
// mode: 2 labels above their fields, otherwise to their left. buttons: 2 to
// 5. result: the button (1 "OK", 2 "Cancel", ...), kEvRedraw a redraw request,
// -1 when no field is editable (the dialog closes at once).
void promptdlg(int x1, int y1, int x2, std::string_view title, std::string_view prompt, int layout,
               int mode, std::vector<Promptfield>& fields, int buttons, int& result);

// ---------------------------------------------------------------------------
// Layout, open to the tests.

struct Promptgeom {
    int border = 5, title = 20, lineheight = 20;
    double charwidth = 6, charheight = 15;
};

struct Promptlayout {
    int y2 = 0;
    std::vector<std::string> lines; // the prompt's lines
    int linex = 0, liney = 0;       // first prompt line
    struct Box {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int labelx = 0, labely = 0; // labelx < 0: the label is not drawn
    };
    std::vector<Box> boxes;         // one per field
    std::vector<Box> buttons;
};

Promptlayout promptlayout(int x1, int y1, int x2, std::string_view prompt, int layout, int mode,
                          const std::vector<Promptfield>& fields, int buttons, const Promptgeom& g,
                          Textmeasure measure);
