#pragma once
// A form: the controls of one dialog (or of the page of a dialog with
// pages) registered once, and the one wait that edits its text fields.
//
// The pattern of a dialog:
//
//   Dialoglevel dlg;                                     // gui/levels.hpp
//   Form form(dlg.base());
//   std::string wtext = ftext(w, 7, 2);                  // the dialog's copy
//   int ok = 0, cancel = 0;
//   auto draw = [&] {                                    // again for Ctrl-L
//       int last = 0;
//       winopen(x1, y1, x2, y2, title, 0, last);         // the title bar is control 1
//       form.restart(last);                              // numbering goes on after it
//       form.label("w%", lx, ly);
//       form.field(fx, fy, fw, wtext, 7, Form::kNumeric);
//       ok = form.okcancel(ix1, ix2, by, Form::kEscCancels);
//       cancel = ok + 1;
//       form.end();                                      // the level's last entry
//   };
//   draw();
//   form.redraw(draw);                                   // Ctrl-L draws it again
//   waitflagon();
//   for (;;) {
//       int px = 0, py = 0;
//       const int ctl = form.wait(px, py);               // a control or 0
//       if (ctl == ok) { form.take(wtext, w, 0, "w%"); break; } // only if changed
//       if (ctl == cancel) break;
//   }
//   // leaving the scope gives Enter back (form) and closes the level (dlg)
//
// Controls are numbered within the level, as the event wait reports them.
// A field edits its text in place, the dialog's own copy: Cancel is simply
// not copying it back. On OK, take() reads a number back only when its text
// differs from the text the field showed when the form first registered it
// (so a value too wide for its field, shown as asterisks, survives an OK).
//
// The wait owns the keys: Tab opens the field the focus moved to (and
// ends the editing when it moved to "OK" or "Cancel"); Enter chooses
// "OK", or "Cancel" when Tab left the focus on it; Esc chooses
// "Cancel" when the dialog lets it (kEscCancels), else it is ignored; the
// other keys go to the field in editing (digits, '.', '-', blank,
// Backspace and the navigation keys in a numeric field; every printable
// character in a text field). A click on a field starts editing it at the
// click; any other control, 0 (a release outside every control) and
// the refresh request kEvRedraw (unless the form has the dialog's drawing)
// come back to the dialog. A control, Enter and Esc end the editing (the
// field shows its text without the caret); after 0 the field stays in
// editing, and after kEvRedraw the dialog draws its form anew.
//
// A dialog with pages keeps one form for the frame and its pages: each
// page calls restart(the frame's last control) before it registers its own
// controls, which drops the fields registered after that entry.

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

class Form {
public:
    enum Fieldkind : int { kText = 0, kNumeric = 1 };
    // A push button: kPlain is no Tab stop; kTabStop is one; kDefault is a
    // Tab stop drawn as the default button and made the level's default.
    enum Buttonkind : int { kPlain, kTabStop, kDefault };
    enum Esckey : int { kEscIgnored, kEscCancels };
    // kEnterOk: Enter comes raw and chooses "OK" (or "Cancel", see above).
    // kEnterFocus, for dialogs without fields: Enter presses the button
    // that holds the focus, as the event wait reports it in the Enter mode
    // the form found; a raw Enter (that mode set by a caller) chooses "OK".
    enum Enterkey : int { kEnterOk, kEnterFocus };

    // Controls are registered after the absolute entry `after`; the level
    // is the current one. While the form waits, Enter comes raw (rawenter);
    // the form gives back the Enter mode it found when it goes.
    explicit Form(int after);
    ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Drops the fields registered after the absolute entry `after` and
    // numbers on from there; no field is in editing (a page drawn anew).
    void restart(int after);
    // The controls Enter and Esc choose.
    void keys(int ok, int cancel, Esckey esc, Enterkey enter = kEnterOk);
    // The dialogs' closing row (okcancelrow): "OK", the level's default
    // control, and "Cancel" after it, 5 line heights wide at height by, in
    // three equal gaps across ix1..ix2; they become what Enter and Esc
    // choose. Returns the number of "OK".
    int okcancel(int ix1, int ix2, int by, Esckey esc = kEscIgnored);
    // Until the next restart, Tab that leaves the focus on a control other
    // than a field, "OK" or "Cancel" opens the first field (a page whose
    // rows scroll).
    void tabtofirst() { tabfirst_ = true; }
    // For a dialog whose one field is always in editing: the field stays
    // in editing whatever comes (a click elsewhere, 0, Enter), Tab and
    // Enter do nothing, and a click on the field keeps its scrolled view.
    void holdfield() { hold_ = true; }
    // For a dialog of switches: Tab presses the control the focus moved
    // to when its number is above from, else the wait returns 0.
    void tabpresses(int from) { tabpress_ = from; }
    // Opens field ctl for editing, the caret at its start, as Tab does.
    void edit(int ctl);

    // A sunken edit box of one line at (x, y), w wide, on text (at most
    // maxlen characters). A field that is not on is drawn in the Shadow
    // colour and never takes a click or the focus.
    int field(int x, int y, int w, std::string& text, int maxlen, Fieldkind kind, bool on = true);
    // A field with its label, drawn and numbered as the dialogs' edit box
    // (editfield): the label ends half a line height left of x, the box is
    // w and a line height wide, the text starts half a line height in. One
    // that is not on is drawn and numbered alike but never edited: a click
    // on it comes back to the dialog.
    int labelled(int x, int y, int w, std::string_view label, std::string& text, int maxlen, Fieldkind kind,
                 bool on = true);
    // A field registered already (a frame's field that every page edits
    // with its own limit) is edited as control ctl; it takes the place of
    // a field of that control.
    void adopt(int ctl, int x, int y, int w, std::string& text, int maxlen, Fieldkind kind);
    int button(int x, int y, int w, std::string_view caption, Buttonkind kind = kPlain, bool on = true);
    // A row of buttons w wide at y, spread evenly across x1..x2 (equal
    // gaps at the ends and between): the first the default, the others
    // Tab stops. Returns the control of the first; the others follow it.
    int buttonrow(int x1, int x2, int y, int w, std::initializer_list<std::string_view> captions);
    // An option button and a check box (label right of it); a disabled one
    // is drawn in the Shadow colour and never takes a click.
    int option(int x, int y, std::string_view label, bool on, bool enabled = true);
    int check(int x, int y, std::string_view label, bool on, bool enabled = true);
    // A text at (x, y), the top of a control line, in Body Foreground, or
    // in Shadow when not on.
    void label(std::string_view text, int x, int y, bool on = true);

    // Opens the drop-down list of choice slot `slot` (choicelist, 5 rows
    // shown) whose arrow is control arrow; returns the row chosen, or sel
    // when none was.
    int dropdown(int slot, int arrow, std::vector<std::string>& rows, int sel) const;

    // The last absolute entry, for controls registered by other routines
    // (list boxes, scroll bars), which carry on from it.
    int& last() { return last_; }
    // The number of entries below the level.
    int base() const { return base_; }
    // The level's last entry becomes the form's.
    void end() const;

    // The dialog's drawing, frame and all: with it, the wait answers a
    // refresh request itself by drawing the dialog again (and does not
    // return kEvRedraw).
    void redraw(std::function<void()> draw) { draw_ = std::move(draw); }
    int wait(int& px, int& py);
    // The wait of a page of a dialog with pages: the page's own controls
    // (numbered after framelast within the level) go to own, a release
    // outside every control is ignored; returns a control of the frame or
    // kEvRedraw.
    int pagewait(int framelast, const std::function<void(int ctl, int py)>& own);
    // Ends the editing of a field: it shows its text without the caret.
    void stopedit();

    // Whether text (a field's) differs from what it showed when first
    // registered, trailing blanks aside.
    bool changed(const std::string& text) const;
    // Reads a changed text back into value (fieldtext's takefield): a
    // number gives its value, a blank 0, anything else a warning box and
    // value stays. True when value was set.
    bool take(const std::string& text, double& value, int phase, std::string_view label) const;

private:
    struct Field {
        int x = 0, y = 0, w = 0;
        std::string* text = nullptr;
        int maxlen = 0;
        Fieldkind kind = kText;
        bool on = true;
        int ctl = 0;
        // where the text stands (left, top, width) and the box's right edge
        int tx = 0, ty = 0, tw = 0, x2 = 0;
    };
    static Field plain(int x, int y, int w, std::string& text, int maxlen, Fieldkind kind, bool on, int ctl);
    void keep(const Field& f);
    int fieldof(int ctl) const;
    void show(const Field& f) const;
    void startedit(int i, int xpos);
    bool ownkey(int ctl);

    int level_ = 0, base_ = 0, last_ = 0, rawenter_ = 0;
    int ok_ = 0, cancel_ = 0, tabpress_ = 0;
    Esckey esc_ = kEscIgnored;
    Enterkey enter_ = kEnterOk;
    bool tabfirst_ = false, hold_ = false;
    std::vector<Field> fields_;
    std::map<const std::string*, std::string> opened_;
    std::function<void()> draw_;
    int editing_ = -1, first_ = 1, active_ = 0;
};

// text without its trailing blanks, cut further until it fits w pixels.
std::string fits(std::string_view text, int w);
// The top of a text centred in a control line of lineheight at y.
int texty(int y);
// Text at (x, y) in colour, without a background; nothing for an empty text.
void textat(std::string_view text, int x, int y, int colour);
// The keys a numeric field takes: digits, '.', '-', blank, Backspace and
// the navigation keys.
bool numkey(int key);
// The keys a text field takes: the printable characters, Backspace and the
// navigation keys.
bool textkey(int key);
