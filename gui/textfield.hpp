#pragma once
// Edit fields and the one-line text editor of the dialogs.
//
// editfield draws a labelled, sunken field and registers it as a control;
// textfield is the line editor: a dialog calls it once with KEY 0 when the
// user clicks into a field (to place the caret) and then once for every key
// the event wait returns. One field of the whole program is edited at a
// time; its state is txtedit. The editor works on the whole text of the
// field, up to 256 characters, hidden parts included: inserting lets only a
// trailing blank fall off the end, so a name that fills its field survives
// an edit, and the view scrolls so that the caret is always in it.

#include "gui/msgbox.hpp"

#include <array>
#include <string>
#include <string_view>

// The edited field: its text origin and width, the first shown character
// (1 for a field shown from its start), the caret index CI (characters
// between the first shown one and the caret) and a copy of its text to
// redraw it without caret.
struct Txtedit {
    int x = 0, y = 0, w = 0;
    int first = 1;
    int ci = 0;
    std::string text;
};
inline Txtedit txtedit;

// Geometry of the fields of a dialog, one row per field: the x where the
// text starts, the top of the box minus 1, the box's right edge and bottom.
using Fieldrects = std::array<std::array<int, 4>, 51>;

// Draws field idx: label to the left, sunken box of w + lineheight pixels
// (a negative w: same width, a long text shows its end), the text; registers
// it as control lastctl + 1 and fills fields[idx].
void editfield(int x, int y, int w, std::string_view label, std::string_view text, int& lastctl,
               Fieldrects& fields, int idx);

// Edits text in place (see above). key 0: click at xpos (set to x when left
// of the text); otherwise a key code of the event wait. active: 0 until the
// first click of the dialog, which sets it to 1; keys are ignored before.
// numeric 1 accepts only digits, "-", "." and blank.
void textfield(int x, int y, int w, std::string& text, int& first, int maxlen, int key, int& xpos,
               int& active, int numeric);

// ---------------------------------------------------------------------------
// The editing rules without drawing, open to the tests.

// Caret index for a click xpos pixels right of the text start.
int fieldclick(std::string_view text, int first, int dx, Textmeasure measure);

// Applies one key to text (first and ci of st); false when a
// character was refused (the text is full, or the caret at maxlen).
bool fieldkey(std::string& text, Txtedit& st, int maxlen, int key, int numeric);

// The view after an edit: characters shown from st.first and the caret's x
// offset. st.first moves so that the caret is in view, and back while the
// whole rest of the text fits.
struct Fieldview {
    int shown = 0;
    int caretx = 0;
};
Fieldview fieldview(std::string_view text, Txtedit& st, int width, Textmeasure measure);
