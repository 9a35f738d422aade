// The form of the dialogs: registration of its controls and the wait that
// edits its fields.

#include "gui/form.hpp"

#include "gui/buttons.hpp"
#include "gui/choices.hpp"
#include "gui/codes.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/fieldtext.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/smallctl.hpp"
#include "gui/textfield.hpp"

#include <algorithm>
#include <cstdlib>

// Centres a text line in a control one line high: line height 20 and cell height 16 give y + 2.
int texty(int y) { return static_cast<int>(y + (lineheight - fontcell.height) * 0.5); }

void textat(std::string_view text, int x, int y, int colour)
{
    if (text.empty()) return;
    graphx[1] = x;
    graphy[1] = y;
    Graphs(static_cast<int>(text.size()), kGopText, text, colour, colour);
}

namespace {

// The last key of a text field: the Latin-1 characters go in as typed.
constexpr int kLastTextKey = -254;

} // namespace

// Returns a shortened copy for display; the caller's string keeps its full length. Trailing blanks
// go first, then characters from the end until the rest fits w pixels.
std::string fits(std::string_view text, int w)
{
    std::string s(text);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && textwidth(s) > w) s.pop_back();
    return s;
}

bool numkey(int key)
{
    // Key codes are negative and fall as the character rises, so the range of digits runs from the
    // code of '9' up to that of '0'.
    if (key >= charev('9') && key <= charev('0')) return true;
    return key == charev('.') || key == charev('-') || key == kEvBlank || key == kEvBackspace ||
           (key <= kEvEnd && key >= kEvDelete);
}

bool textkey(int key)
{
    return (key <= kEvBlank && key >= kLastTextKey) || key == kEvBackspace || (key <= kEvEnd && key >= kEvDelete);
}

// The current rawenter is saved because wait overwrites it; the destructor puts it back, so a
// dialog opened on top of another leaves the outer setting intact.
Form::Form(int after) : level_(winlevel), base_(levelbase(winlevel)), last_(after), rawenter_(rawenter) {}

Form::~Form() { rawenter = rawenter_; }

void Form::restart(int after)
{
    // Fields hold numbers relative to the level while after is an absolute entry: with base 10 and
    // after 14, controls 1 to 4 stay. The texts in opened_ are kept, so changes made before the
    // restart still count as changes.
    std::erase_if(fields_, [&](const Field& f) { return base_ + f.ctl > after; });
    last_ = after;
    editing_ = -1;
    active_ = 0;
    tabfirst_ = false;
}

void Form::keys(int ok, int cancel, Esckey esc, Enterkey enter)
{
    ok_ = ok;
    cancel_ = cancel;
    esc_ = esc;
    enter_ = enter;
}

int Form::okcancel(int ix1, int ix2, int by, Esckey esc)
{
    // The row registers OK and then Cancel and moves last_ past both: with base 10 and last_ at
    // 18, OK is 7 and Cancel 8.
    okcancelrow(last_, ix1, ix2, by);
    keys(last_ - 1 - base_, last_ - base_, esc);
    winstack.deffocus[level_] = ok_;
    return ok_;
}

void Form::show(const Field& f) const
{
    bevelbox(f.x, f.y, f.x2, f.y + lineheight, 1, 1);
    const std::string s = fits(*f.text, f.tw);
    textat(s, f.tx, f.ty, f.on ? wincolour(kBodyFore) : wincolour(kShadow));
}

// A field of the form's own look: the box x..x+w, the text 3 pixels in.
Form::Field Form::plain(int x, int y, int w, std::string& text, int maxlen, Fieldkind kind, bool on, int ctl)
{
    // At x 100 with w 60 the text starts at 103 and may be 54 pixels wide.
    return Field{x, y, w, &text, maxlen, kind, on, ctl, x + 3, texty(y), w - 6, x + w};
}

// The field takes the place of any field of its control; its text as it
// was first registered is what take() and changed() compare with.
void Form::keep(const Field& f)
{
    std::erase_if(fields_, [&](const Field& g) { return g.ctl == f.ctl; });
    fields_.push_back(f);
    // try_emplace does nothing for a string already known, so registering a field again during a
    // redraw keeps its first text. The key is the string's address: the string must stay in place
    // while the form is used.
    opened_.try_emplace(f.text, *f.text);
}

int Form::field(int x, int y, int w, std::string& text, int maxlen, Fieldkind kind, bool on)
{
    // The control number is not known before regcontrol has advanced last_, so the box is drawn
    // with 0, which show does not look at.
    show(plain(x, y, w, text, maxlen, kind, on, 0));
    regcontrol(last_, x, y, x + w, y + lineheight, on ? 1 : 0, 0, 0, on ? 1 : 0);
    keep(plain(x, y, w, text, maxlen, kind, on, last_ - base_));
    return last_ - base_;
}

void Form::adopt(int ctl, int x, int y, int w, std::string& text, int maxlen, Fieldkind kind)
{
    // The control is already registered and drawn by the caller; the form only takes over its
    // editing.
    keep(plain(x, y, w, text, maxlen, kind, true, ctl));
}

int Form::labelled(int x, int y, int w, std::string_view label, std::string& text, int maxlen, Fieldkind kind, bool on)
{
    Fieldrects rects{};
    editfield(x, y, w, label, text, last_, rects, 1);
    const Fieldspot s = fieldspot(x, y, w);
    // The text position comes from fieldspot rather than plain, because editfield insets its text
    // differently; w may be negative here, hence the absolute value.
    keep(Field{x, y, w, &text, maxlen, kind, on, last_ - base_, s.tx, s.ty, s.tw, x + lineheight + std::abs(w)});
    return last_ - base_;
}

int Form::button(int x, int y, int w, std::string_view caption, Buttonkind kind, bool on)
{
    regcontrol(last_, x, y, x + w, y + lineheight, on ? 1 : 0, 1, 0, kind == kPlain ? 0 : 1);
    drawbutton(last_, kind == kDefault ? 2 : 0, caption);
    if (kind == kDefault) winstack.deffocus[level_] = last_ - base_;
    return last_ - base_;
}

int Form::buttonrow(int x1, int x2, int y, int w, std::initializer_list<std::string_view> captions)
{
    const int n = static_cast<int>(captions.size());
    // The space left over is split into n + 1 equal gaps: three buttons of 70 in a width of 410
    // leave gaps of 50 and start at 50, 170 and 290. The first is the default button.
    const int gap = (x2 - x1 - n * w) / (n + 1);
    int x = x1 + gap;
    Buttonkind kind = kDefault;
    for (const std::string_view c : captions) {
        button(x, y, w, c, kind);
        kind = kTabStop;
        x += gap + w;
    }
    // last_ stands on the last button, so this is the number of the first; the others follow it
    // consecutively.
    return last_ - base_ - n + 1;
}

int Form::option(int x, int y, std::string_view label, bool on, bool enabled)
{
    optionbtn(x, y + 5, label, static_cast<int>(label.size()), 20, on ? 1 : 0, enabled ? 1 : 0, last_);
    if (!enabled) {
        // Dimmed in the Shadow colour, which shows on every body colour.
        ctrltable[last_].active = 0;
        const int sh = wincolour(kShadow);
        graphx[1] = x;
        graphy[1] = y + 5;
        Graphs(9, kGopCircle, "", sh, sh);
        textat(label, x + 20, y + 5, sh);
    }
    return last_ - base_;
}

int Form::check(int x, int y, std::string_view label, bool on, bool enabled)
{
    int n = static_cast<int>(label.size());
    const int bb = wincolour(kBodyBack);
    // The old label and mark are wiped first, so that a check box can be drawn again in another
    // state at the same place.
    fillbox(x - 2, y, x + lineheight + 8 + textwidth(label), y + lineheight - 1, bb, bb);
    checkbox2(x, y, label, n, on ? 1 : 0, last_);
    if (!enabled) ctrltable[last_].active = 0;
    return last_ - base_;
}

void Form::label(std::string_view text, int x, int y, bool on)
{
    textat(text, x, texty(y), on ? wincolour(kBodyFore) : wincolour(kShadow));
}

int Form::dropdown(int slot, int arrow, std::vector<std::string>& rows, int sel) const
{
    int n = static_cast<int>(rows.size()), nvis = 5, krows = 0;
    // The arrow is given relative to the level, while the list takes an absolute entry.
    int arrowlast = base_ + arrow;
    choiceslots.slot = slot;
    choicelist(0, 0, 0, n, rows, nvis, arrowlast, sel, krows, 2);
    return sel;
}

// Controls registered after this call are not counted in the level until it is called again.
void Form::end() const { winstack.lastentry[level_] = last_; }

int Form::fieldof(int ctl) const
{
    // A field that is switched off is not found, so it cannot be edited, and a press on it would
    // go to the caller like any other control.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].ctl == ctl && fields_[i].on) return static_cast<int>(i);
    return -1;
}

void Form::stopedit()
{
    // The box is drawn again in its resting look, cut to fit, before the editing is given up.
    if (editing_ >= 0) show(fields_[static_cast<std::size_t>(editing_)]);
    editing_ = -1;
}

void Form::startedit(int i, int xpos)
{
    if (editing_ >= 0 && editing_ != i) stopedit();
    Field& f = fields_[static_cast<std::size_t>(i)];
    // Editing starts again from the first character, except when a held field is re-entered, which
    // keeps its scroll position.
    if (!hold_ || editing_ != i) first_ = 1;
    editing_ = i;
    focusctl(base_ + f.ctl);
    // A negative xpos means that no press chose the place, so the left edge of the text is used.
    int x = xpos < 0 ? f.tx : xpos;
    textfield(f.tx, f.ty, f.tw, *f.text, first_, f.maxlen, 0, x, active_, f.kind);
}

void Form::edit(int ctl)
{
    if (const int i = fieldof(ctl); i >= 0) startedit(i, -1);
}

// Tab and the keys of the field in editing; false for the other events.
bool Form::ownkey(int ctl)
{
    if (ctl == kEvTab && hold_) return true;
    if (ctl == kEvTab) {
        // The focus is read to see where Tab led: a field is edited, OK or Cancel ends the
        // editing, and elsewhere the first registered field is taken if tabfirst_ is set.
        const int k = winstack.deffocus[level_];
        if (const int i = fieldof(k); i >= 0) startedit(i, -1);
        else if (k == ok_ || k == cancel_) stopedit();
        else if (tabfirst_ && !fields_.empty()) startedit(0, -1);
        return true;
    }
    // Controls, redraw, Enter and Esc are left to wait; every other negative code is consumed
    // here, even when no field is being edited or the field does not accept the key.
    if (ctl >= 0 || ctl == kEvRedraw || ctl == kEvEnter || ctl == kEvEscape) return false;
    if (editing_ < 0) return true;
    Field& f = fields_[static_cast<std::size_t>(editing_)];
    if (f.kind == kNumeric ? numkey(ctl) : textkey(ctl)) {
        int x = f.tx;
        textfield(f.tx, f.ty, f.tw, *f.text, first_, f.maxlen, ctl, x, active_, f.kind);
    }
    return true;
}

int Form::wait(int& px, int& py)
{
    for (;;) {
        int ctl = 0;
        // Enter comes raw: the focus may rest on a text field.
        rawenter = enter_ == kEnterFocus ? rawenter_ : 1;
        getevent(px, py, ctl);
        // This comes before ownkey, which would consume the Tab. With tabpress_ 5, a focus on 7 is
        // returned as if 7 had been pressed, and a focus on 4 gives kEvNone.
        if (ctl == kEvTab && tabpress_ > 0) {
            const int k = winstack.deffocus[level_];
            return k > tabpress_ ? k : kEvNone;
        }
        if (ownkey(ctl)) continue;
        // Without a draw function the redraw event goes to the caller.
        if (ctl == kEvRedraw && draw_) {
            waitflagoff();
            draw_();
            waitflagon();
            continue;
        }
        if (ctl == kEvEscape && esc_ == kEscIgnored) continue;
        if (ctl == kEvEnter && hold_) continue;
        if (ctl > 0) {
            // A press on a field stays inside the form: it starts the editing at the pointer, and
            // the caller does not see it.
            if (const int i = fieldof(ctl); i >= 0) {
                startedit(i, px);
                continue;
            }
        }
        // The field is put back to its resting look before the caller acts on the event; a redraw,
        // an empty event or a held field leaves the editing open.
        if (ctl != kEvRedraw && ctl != kEvNone && !hold_) stopedit();
        if (ctl == kEvEscape) return cancel_;
        // Enter means OK unless the form uses kEnterOk and the focus is on Cancel.
        if (ctl == kEvEnter) return enter_ == kEnterOk && winstack.deffocus[level_] == cancel_ ? cancel_ : ok_;
        return ctl;
    }
}

int Form::pagewait(int framelast, const std::function<void(int ctl, int py)>& own)
{
    for (;;) {
        int px = 0, py = 0;
        const int ctl = wait(px, py);
        if (ctl == kEvNone) continue;
        // Negative codes, 0 and the controls of the surrounding frame end the wait; higher numbers
        // belong to the page and go to own, or are dropped when there is none.
        if (ctl <= framelast) return ctl;
        if (own) own(ctl, py);
    }
}

bool Form::changed(const std::string& text) const
{
    // The lookup goes by address, so the registered string itself must be passed; a copy of it is
    // not found and counts as changed.
    const auto o = opened_.find(&text);
    return o == opened_.end() || fieldchanged(text, o->second);
}

bool Form::take(const std::string& text, double& value, int phase, std::string_view label) const
{
    const auto o = opened_.find(&text);
    return takefield(text, o == opened_.end() ? std::string() : o->second, value, phase, label);
}
