#pragma once
// A form: the controls of one dialog (or of the page of a dialog with
// pages) registered once, and the one wait that edits its text fields.
//
// The pattern of a dialog:
//
//   Dialoglevel dlg;                                 // gui/levels.hpp
//   int last = 0;
//   winopen(x1, y1, x2, y2, title, 0, last);         // the title bar is control 1
//   Form form(last);                                 // numbering goes on after it
//   const int name = form.field(fx, fy, fw, rec.name, 40, Form::kText);
//   const int ok = form.button(bx, by, bw, "OK", Form::kDefault);
//   const int cancel = form.button(cx, by, bw, "Cancel", Form::kTabStop);
//   form.keys(ok, cancel, Form::kEscCancels);        // what Enter and Esc choose
//   form.end();                                      // the level's last entry
//   waitflagon();
//   for (;;) {
//       int px = 0, py = 0;
//       const int ctl = form.wait(px, py);           // a control, 0 or kEvRedraw
//       if (ctl == kEvRedraw) { ... draw again, registering the same controls ... }
//       if (ctl == ok) { form.take(rec.weight, value, 0, "w%"); break; }
//       if (ctl == cancel) break;
//   }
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
// kEvRedraw come back to the dialog. A control, Enter and Esc end the
// editing (the field shows its text without the caret); after 0 the field
// stays in editing, and after kEvRedraw the dialog draws its form anew.
//
// A dialog with pages keeps one form for the frame and its pages: each
// page calls restart(the frame's last control) before it registers its own
// controls, which drops the fields registered after that entry.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class Form {
public:
    enum Fieldkind : int { kText = 0, kNumeric = 1 };
    // A push button: kPlain is no Tab stop; kTabStop is one; kDefault is a
    // Tab stop drawn as the default button and made the level's default.
    enum Buttonkind : int { kPlain, kTabStop, kDefault };
    enum Esckey : int { kEscIgnored, kEscCancels };

    // Controls are registered after the absolute entry `after`; the level
    // is the current one.
    explicit Form(int after);

    // Drops the fields registered after the absolute entry `after` and
    // numbers on from there; no field is in editing (a page drawn anew).
    void restart(int after);
    // The controls Enter and Esc choose.
    void keys(int ok, int cancel, Esckey esc);
    // Until the next restart, Tab that leaves the focus on a control other
    // than a field, "OK" or "Cancel" opens the first field (a page whose
    // rows scroll).
    void tabtofirst() { tabfirst_ = true; }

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
    // An option button and a check box (label right of it); a disabled one
    // is drawn in the Shadow colour and never takes a click.
    int option(int x, int y, std::string_view label, bool on, bool enabled = true);
    int check(int x, int y, std::string_view label, bool on, bool enabled = true);
    // A text at (x, y), the top of a control line, in Body Foreground, or
    // in Shadow when not on.
    void label(std::string_view text, int x, int y, bool on = true);

    // The last absolute entry, for controls registered by other routines
    // (list boxes, scroll bars), which carry on from it.
    int& last() { return last_; }
    // The number of entries below the level.
    int base() const { return base_; }
    // The level's last entry becomes the form's.
    void end() const;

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

    int level_ = 0, base_ = 0, last_ = 0;
    int ok_ = 0, cancel_ = 0;
    Esckey esc_ = kEscIgnored;
    bool tabfirst_ = false;
    std::vector<Field> fields_;
    std::map<const std::string*, std::string> opened_;
    int editing_ = -1, first_ = 1, active_ = 0;
};

// text without its trailing blanks, cut further until it fits w pixels.
std::string fits(std::string_view text, int w);
// The keys a numeric field takes: digits, '.', '-', blank, Backspace and
// the navigation keys.
bool numkey(int key);
// The keys a text field takes: the printable characters, Backspace and the
// navigation keys.
bool textkey(int key);
