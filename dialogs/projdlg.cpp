// The frame of the project dialog (window, "OK", "Cancel", the page list),
// the New-mode record, the checks of "OK" and the Phases page's work on
// the record's lists.

#include "dialogs/projdlg.hpp"

#include "base/cmdfile.hpp"
#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "datain/datadir.hpp"
#include "dialogs/dirhelp.hpp"
#include "gui/fieldtext.hpp"
#include "gui/form.hpp"
#include "gui/buttons.hpp"
#include "gui/codes.hpp"
#include "gui/drawwrap.hpp"
#include "gui/events.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/msgbox.hpp"
#include "base/texthelp.hpp"
#include "platform/recio.hpp"
#include "store/anomtable.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

namespace {

// A page number and its control differ by this base: projdlg takes event - kPageRow1 + 1, so
// control 6 shows page 3, Phases. The sum holds as long as projframe puts "OK" (2) and "Cancel"
// (3) on the form before the list, and the order of kPages has to match the switch in projdlg.
constexpr int kPageRow1 = 4; // controls 4 to 8: the page list
const std::array<const char*, 5> kPages{"General", "Pattern", "Phases", "Instrument", "Corrections"};

// Trailing blanks alone go, so a text typed with leading blanks keeps them; projcheck and
// chosenfiles strip those themselves where they matter.
std::string T(std::string_view s) { return std::string(rtrim(s)); }
std::string P(std::string_view s, std::size_t n = kProjText) { return padto(rtrim(s), n); }

// The page list's rectangle and its rows, from the level's inner area.
struct Listgeom {
    int x1, y1, x2, rowh;
};
// Worked out anew at each call from the font and the window, and shared by drawpagelist and
// pagearea, so that the page area starts half a line right of the list whatever the font.
Listgeom listgeom(int lv)
{
    const int L = lineheight;
    int w = 0;
    for (const char* p : kPages) w = std::max(w, textwidth(p));
    const int x1 = winstack.inner[lv][0] + L / 2;
    return {x1, winstack.inner[lv][1] + L / 2, x1 + w + 2 * L, L + 6};
}

// With reg each row also becomes a control, counted on in lastctl; projframe does this once per
// frame. Repaints after a page change or a message box pass false and a throwaway counter, since
// the rows are registered already and a second set would shift the numbers of the page's controls.
void drawpagelist(int lv, int page, int& lastctl, bool reg)
{
    const Listgeom g = listgeom(lv);
    const int n = static_cast<int>(kPages.size());
    bevelbox(g.x1, g.y1, g.x2, g.y1 + n * g.rowh + 6, 1, 1);
    for (int i = 1; i <= n; ++i) {
        const int y = g.y1 + 3 + (i - 1) * g.rowh;
        const bool sel = i == page;
        const int back = sel ? wincolour(kTitleBack) : wincolour(kBodyBack);
        const int fore = sel ? wincolour(kTitleFore) : wincolour(kBodyFore);
        fillbox(g.x1 + 3, y, g.x2 - 3, y + g.rowh - 1, back, back);
        textat(kPages[static_cast<std::size_t>(i - 1)], g.x1 + lineheight / 2, y + (g.rowh - fontcell.height) / 2, fore);
        if (reg) regcontrol(lastctl, g.x1 + 3, y, g.x2 - 3, y + g.rowh - 1, 1, 0, 0, 0);
    }
}

// A text that is one number (and not blank), with its value.
bool numberof(const std::string& text, double& v)
{
    if (T(text).empty() || !numtext(text)) return false;
    v = str2real(T(text));
    return true;
}

std::string pathof(const std::string& dir, const std::string& name)
{
    return T(dir).empty() ? T(name) : T(dir) + "/" + T(name);
}

} // namespace

void projnew(Projrec& rec)
{
    rec = Projrec{};
    int n = 0;
    getcurdir(rec.home, n);
    rec.home = P(rec.home);
    rec.workdir = rec.home;
    rec.name = rec.title = rec.patfile = P("");
    rec.tthstart = rec.tthend = rec.tthstep = rec.percount = P("");
    rec.wave1 = rec.wave2 = rec.ratio = P("");
    rec.userformat = P("", kProjFormat);
    rec.polfrac = rec.mut = P("", kProjShort);
    rec.stdweight = P("0.00", kProjShort);
    rec.patdir = rec.patname = P("");
    // The slots count from 1, like the phase numbers. Their texts start empty instead of
    // blank-padded, which makes no difference to the checks because these trim first.
    for (std::size_t k = 1; k <= Projrecord::kSlots; ++k) {
        rec.phasedir[k] = rec.phasename[k] = rec.paramdir[k] = rec.paramname[k] = "";
        rec.extdir[k] = rec.extname[k] = rec.extints[k] = "";
    }
    rec.nphases = 0;
    rec.opts = ProjOpts{};
}

// Returns at the first failure, so the order decides which message the user sees: missing fields,
// then ranges and pairs, then texts that are no numbers, then the file names and the lines they
// make. Later steps lean on earlier ones, as the wavelength limits do on wave1 being a number.
std::string projcheck(Projrec& rec)
{
    const ProjOpts& o = rec.opts;
    if (T(rec.name).empty()) return "You have to assign a name to the project!";
    // Leading blanks go; a blank inside the name is refused below.
    stripleft(rec.workdir);
    stripleft(rec.name);
    for (const std::string* f : {&rec.patfile, &rec.tthstart, &rec.tthend, &rec.tthstep, &rec.percount})
        if (T(*f).empty()) return "Please fill all the necessary Pattern fields!";
    if (rec.nphases < 1) return "No phases have been supplied!";
    if (T(rec.wave1).empty()) return "The wavelength has not been supplied!";

    // What the DATA directive reader would refuse.
    if (T(rec.name).find(' ') != std::string::npos) return "The project name must not contain blanks!";
    double t1 = 0, t2 = 0, st = 0;
    if (numberof(rec.tthstart, t1) && numberof(rec.tthend, t2) && numberof(rec.tthstep, st)) {
        // The last test refuses a step that rounds to nothing in units of 0.00001: 0.02 gives 2000
        // and passes, 0.000004 gives 0 and fails. A step wider than the range fails too, such as 3
        // for 10 to 12.
        if (t1 < 0 || t2 <= t1 || st <= 0 || t2 > 180 || st > t2 - t1 || std::lround(st * 1e5) < 1)
            return "The 2-Theta range is not valid!";
    }
    double pc = 0;
    if (numberof(rec.percount, pc) && (pc < 1 || pc > 10 || pc != std::floor(pc)))
        return "The # of counts per record must be between 1 and 10!";
    if (o.w[9] == 0 && T(rec.userformat).find('(') == std::string::npos) return "The user format must contain '(' !";
    const bool l2 = !T(rec.wave2).empty(), ra = !T(rec.ratio).empty();
    if (l2 != ra) return "Lambda 2 and the Intensity ratio 1/2 go together!";
    double r = 0;
    if (ra && numberof(rec.ratio, r) && (r < 0 || r > 1)) return "The Intensity ratio 1/2 must lie between 0 and 1!";
    if (o.w[7] != 0 && T(rec.polfrac).empty()) return "The Polarization Factor has not been supplied!";
    const bool absorbs = o.w[8] > 0 && o.w[5] >= 2 && o.w[5] <= 4;
    if (absorbs && T(rec.mut).empty()) return "The mut value has not been supplied!";
    // Option word 3 is the number of the standard phase, 0 for none. The upper bound matters
    // because the word is used below as an index into phasename.
    const bool standard = o.w[3] > 0 && o.w[3] <= rec.nphases;
    if (standard && T(rec.stdweight).empty()) return "The weight of the standard phase has not been supplied!";

    struct Num {
        const std::string* text;
        const char* label;
        bool used;
    };
    const Num nums[] = {
        {&rec.tthstart, "Starting 2-Th", true}, {&rec.tthend, "Final 2-Th", true},
        {&rec.tthstep, "Step", true},           {&rec.percount, "# of counts per record", true},
        {&rec.wave1, "Lambda 1", true},         {&rec.wave2, "Lambda 2", true},
        {&rec.ratio, "Intensity ratio 1/2", true}, {&rec.polfrac, "Polarization Factor", o.w[7] != 0},
        {&rec.mut, "mut", absorbs},             {&rec.stdweight, "w%", standard},
    };
    // A field that the options switch off is passed over, so a leftover text in it does not block
    // "OK".
    for (const Num& n : nums)
        if (n.used && !numtext(*n.text)) return "Not a number in " + std::string(n.label) + "!";

    // Goes over all slots, not just the first nphases, so a name left behind in a slot past the
    // last phase would still be checked; deletephases clears the slots it frees.
    for (std::size_t k = 1; k <= Projrecord::kSlots; ++k) {
        if (T(rec.extname[k]).empty()) continue;
        const std::string p = pathof(rec.extdir[k], rec.extname[k]);
        if (p.find(' ') != std::string::npos) return "Blanks are not allowed in the file name " + p;
    }
    // The standard phase is checked by its bare name without the directory, the same text that is
    // measured for its line below.
    if (standard) {
        const std::string s = T(rec.phasename[static_cast<std::size_t>(o.w[3])]);
        if (s.find(' ') != std::string::npos) return "Blanks are not allowed in the file name " + s;
    }

    // Every text that goes on a line, with the line it makes.
    struct Line {
        std::string text;
        std::size_t length;
    };
    // Each length is a fixed part plus the texts put on the line: a standard phase name of 12
    // characters with the weight "0.00" makes 13 + 12 + 4 = 29. For the project name just the root
    // counts towards the length, while the whole name is searched for '!'.
    std::vector<Line> lines;
    lines.push_back({T(rec.title), 5 + T(rec.title).size()});
    lines.push_back({T(rec.name), 9 + pathroot(T(rec.name)).size()});
    for (int k = 1; k <= rec.nphases && k <= Projrecord::kSlots; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const std::string ph = pathof(rec.phasedir[i], rec.phasename[i]);
        lines.push_back({ph, 8 + ph.size()});
        if (!T(rec.paramname[i]).empty()) {
            const std::string pa = pathof(rec.paramdir[i], rec.paramname[i]);
            lines.push_back({pa, 8 + pa.size()});
        }
    }
    for (std::size_t k = 1; k <= Projrecord::kSlots; ++k) {
        if (T(rec.extname[k]).empty()) continue;
        const std::string e = pathof(rec.extdir[k], rec.extname[k]);
        lines.push_back({e, 8 + e.size() + T(rec.extints[k]).size()});
    }
    lines.push_back({T(rec.patfile), 10 + T(rec.patfile).size()});
    if (o.w[9] == 0) lines.push_back({T(rec.userformat), 9 + T(rec.userformat).size()});
    if (standard) {
        const std::string s = T(rec.phasename[static_cast<std::size_t>(o.w[3])]);
        lines.push_back({s, 13 + s.size() + T(rec.stdweight).size()});
    }
    // Two passes, so that a '!' in a late line is reported before an overlong early one.
    for (const Line& l : lines)
        if (l.text.find('!') != std::string::npos) return "The character '!' is not allowed in: " + l.text;
    for (const Line& l : lines)
        if (l.length > static_cast<std::size_t>(kMaxProjectLine)) return "Line longer than 256 characters: " + l.text;

    // Files are matched to their phases by root name, and a name that
    // begins with "." has none.
    std::vector<std::string> files;
    for (int k = 1; k <= rec.nphases && k <= Projrecord::kSlots; ++k) {
        const auto i = static_cast<std::size_t>(k);
        files.push_back(pathof(rec.phasedir[i], rec.phasename[i]));
        if (!T(rec.paramname[i]).empty()) files.push_back(pathof(rec.paramdir[i], rec.paramname[i]));
    }
    for (std::size_t k = 1; k <= Projrecord::kSlots; ++k)
        if (!T(rec.extname[k]).empty()) files.push_back(pathof(rec.extdir[k], rec.extname[k]));
    for (const std::string& f : files)
        if (rootless(f)) return f + " - The full path is required";

    double w1 = 0, w2 = 0;
    // Written as a negation so that zero and a value that is not a number fail along with the
    // negative ones.
    if (numberof(rec.wave1, w1) && !(w1 > 0)) return "The wavelength must be positive!";
    if (l2 && numberof(rec.wave2, w2) && !(w2 > 0)) return "No wavelength or a negative value supplied";
    // X-ray anomalous-scattering terms are tabulated over a limited range.
    if (o.w[4] != 3) {
        // The second wavelength joins the test when it was given; 1.54 passes the limits named in
        // the message, 4.0 does not.
        std::vector<double> waves{w1};
        if (l2 && numberof(rec.wave2, w2)) waves.push_back(w2);
        for (double lambda : waves)
            if (lambda > 0 && (lambda < kAnomLambdaMin || lambda > kAnomLambdaMax))
                return "Error in DATA directive : wavelength" + fmtf(lambda, 9, 5) + " A outside the X-ray range 0.1 - 3.0 A";
    }
    return "";
}

// Draws on the current window level, so the caller must have opened its dialog level first. The
// order of the controls is fixed here: the buttons, then the page rows, and the pages add theirs
// after the number returned.
int projframe(int x, int y, int mode, int page, Form& form)
{
    const int lv = winlevel;
    int last = 0;
    winopen(x, y, x + 560, y + 380, mode == 1 ? "New project" : "Modify project", 0, last);
    form.restart(last);
    const int ix1 = winstack.inner[lv][0], ix2 = winstack.inner[lv][2], iy2 = winstack.inner[lv][3];
    const int L = lineheight;
    const int bw = (ix2 - ix1) / 3 - L;
    // What the two buttons leave free is split into three equal gaps. With an inner width of 550
    // and a line height of 16, bw is 183 - 16 = 167 and gap (550 - 334) / 3 = 72.
    const int gap = (ix2 - ix1 - 2 * bw) / 3;
    const int by = static_cast<int>(iy2 - 1.5 * L);
    form.button(ix1 + gap, by, bw, "OK", Form::kDefault);
    form.button(ix1 + 2 * gap + bw, by, bw, "Cancel", Form::kTabStop);
    drawpagelist(lv, page, form.last(), true);
    form.end();
    return form.last();
}

namespace {

// The page's area right of the page list.
Pagearea pagearea(int lv)
{
    const Listgeom g = listgeom(lv);
    const int L = lineheight;
    return {g.x2 + L / 2, winstack.inner[lv][1] + L / 2, winstack.inner[lv][2] - L / 2,
            static_cast<int>(winstack.inner[lv][3] - 2 * L)};
}

} // namespace

// A loop that runs one page until it hands back a control of the frame, then acts on that control.
// The pages edit rec directly and no copy is kept, so after "Cancel" the edits are still in rec
// and the caller has to go by status.
void projdlg(int x, int y, int mode, Projrec& rec, int& status)
{
    status = kProjCancel;
    Dialoglevel dlg;
    const int lv = dlg.level();
    Form form(0);
    form.keys(kProjOK, kProjCancel, Form::kEscCancels);
    // The selector lives out here so that the Phases page finds its last state when the user comes
    // back to it from another page.
    int page = 1, selector = 1;
    Pagectx c{pagearea(lv), form, projframe(x, y, mode, page, form), x, y, mode};
    waitflagon();

    for (;;) {
        // Taken again on each turn: the braces above evaluate pagearea before projframe has opened
        // the window, so the first value of area does not yet rest on this frame.
        c.area = pagearea(lv);
        c.page = page;
        int event = 0;
        switch (page) {
        case 1: pagegeneral(c, rec, event); break;
        case 2: pagepattern(c, rec, event); break;
        case 3: pagephases(c, rec, selector, event); break;
        case 4: pageinstr(c, rec, event); break;
        default: pagecorr(c, rec, event); break;
        }
        // A failed check ends nothing: the message is shown, the page list that the box may have
        // covered is painted again, and the same page runs on with the record as typed.
        if (event == kProjOK) {
            const std::string why = projcheck(rec);
            if (why.empty()) {
                status = kProjOK;
                break;
            }
            int res = 0;
            msgbox("W A R N I N G ...", why, 0, res);
            waitflagoff();
            int dummy = 0;
            drawpagelist(lv, page, dummy, false);
            waitflagon();
            continue;
        }
        if (event == kProjCancel) {
            status = kProjCancel;
            break;
        }
        waitflagoff();
        if (event == kEvRedraw) {
            // The frame is registered from the start again, so framelast must be renewed before
            // the page adds its controls after it.
            c.framelast = projframe(x, y, mode, page, form);
        } else if (event >= kPageRow1 && event < kPageRow1 + static_cast<int>(kPages.size())) {
            page = event - kPageRow1 + 1;
            int dummy = 0;
            drawpagelist(lv, page, dummy, false);
        }
        waitflagon();
    }

}

// Prefers the list file and falls back on the name in req when the list is absent or gives no
// usable name. The result can be empty, for example when req still holds a mask such as "*.par".
std::vector<Chosenfile> chosenfiles(const Chooserreq& req)
{
    std::vector<Chosenfile> out;
    const int u = unitnos.rewrite;
    if (recio::openunit(u, "belvoro.tmp", recio::Status::old, recio::Form::formatted).ok()) {
        std::string dir, name;
        // A directory line without a name line after it ends the loop and is dropped.
        while (recio::readline(u, dir).ok() && recio::readline(u, name).ok()) {
            Chosenfile f{T(dir), T(name)};
            std::size_t b = 0;
            while (b < f.name.size() && f.name[b] == ' ') ++b;
            f.name.erase(0, b);
            if (!f.name.empty()) out.push_back(f);
        }
        recio::closeunit(u);
        // The list is the chooser's message to this dialog alone: once read
        // it goes, so that the working folder keeps only the user's files.
        std::error_code ec;
        // The error code overload keeps a failed removal from throwing; the names already read are
        // returned all the same.
        std::filesystem::remove("belvoro.tmp", ec);
    }
    if (out.empty()) {
        const std::string n = T(req.name);
        if (!n.empty() && n.find_first_of("*?") == std::string::npos) out.push_back({T(req.dir), n});
    }
    return out;
}

int addphases(Projrec& rec, const std::vector<Chosenfile>& files)
{
    int added = 0;
    for (const Chosenfile& f : files) {
        // Files past the last free slot are dropped without a message; the returned count lets the
        // caller notice. With eight phases in the list and four files given, two are added.
        if (rec.nphases >= Projrecord::kSlots) break;
        const auto k = static_cast<std::size_t>(++rec.nphases);
        rec.phasedir[k] = f.dir;
        rec.phasename[k] = f.name;
        // A new phase starts without companions, whatever the slot held before.
        rec.paramdir[k] = rec.paramname[k] = rec.extdir[k] = rec.extname[k] = rec.extints[k] = "";
        ++added;
    }
    return added;
}

namespace {

// The name up to and including its first "."; "" without one.
std::string dotroot(const std::string& name)
{
    const std::size_t dot = name.find('.');
    // "quartz.v2.par" and "quartz.str" both give "quartz." and so belong together. A name without
    // a dot gives "", which addcompanions takes as no root, so that two dotless names do not match
    // each other.
    return dot == std::string::npos ? std::string() : name.substr(0, dot + 1);
}

} // namespace

// A later file with the same root replaces an earlier one, and its phase number then stands twice
// in the result. The comparison minds upper and lower case.
std::vector<int> addcompanions(Projrec& rec, int kind, const std::vector<Chosenfile>& files)
{
    std::vector<int> placed;
    for (const Chosenfile& f : files) {
        const std::string root = dotroot(f.name);
        if (root.empty()) continue;
        for (int k = 1; k <= rec.nphases; ++k) {
            const auto i = static_cast<std::size_t>(k);
            if (dotroot(T(rec.phasename[i])) != root) continue;
            if (kind == 2) {
                rec.paramdir[i] = f.dir;
                rec.paramname[i] = f.name;
            } else {
                // The settings in extints are not touched here, so a replaced intensity file keeps
                // those of the one before it.
                rec.extdir[i] = f.dir;
                rec.extname[i] = f.name;
            }
            placed.push_back(k);
            break;
        }
    }
    return placed;
}

// Kinds 2 and 3 blank fields in place and leave the numbering alone. Kind 1 closes the gaps, so
// phase numbers held elsewhere are out of date afterwards; the standard phase is renumbered here.
void deletephases(Projrec& rec, int kind, const std::vector<int>& marked)
{
    auto ismarked = [&](int k) { return std::find(marked.begin(), marked.end(), k) != marked.end(); };
    if (kind == 2 || kind == 3) {
        for (int k : marked) {
            if (k < 1 || k > rec.nphases) continue;
            const auto i = static_cast<std::size_t>(k);
            if (kind == 2) {
                rec.paramdir[i] = rec.paramname[i] = "";
            } else {
                rec.extdir[i] = rec.extname[i] = rec.extints[i] = "";
            }
        }
        return;
    }
    int& stdph = rec.opts[3];
    // The kept phases move down in one pass; out never exceeds k, so no slot is overwritten before
    // it is read. With four phases, 2 marked and 3 the standard, phase 3 goes to slot 2 and 4 to
    // slot 3, slot 4 is cleared and the standard becomes 2. If the standard itself is deleted,
    // newstd stays 0, no standard.
    int out = 0;
    int newstd = 0;
    for (int k = 1; k <= rec.nphases; ++k) {
        if (ismarked(k)) continue;
        ++out;
        const auto i = static_cast<std::size_t>(k), o = static_cast<std::size_t>(out);
        if (k == stdph) newstd = out;
        if (o == i) continue;
        rec.phasedir[o] = rec.phasedir[i];
        rec.phasename[o] = rec.phasename[i];
        rec.paramdir[o] = rec.paramdir[i];
        rec.paramname[o] = rec.paramname[i];
        rec.extdir[o] = rec.extdir[i];
        rec.extname[o] = rec.extname[i];
        rec.extints[o] = rec.extints[i];
    }
    // Runs to the old count, so nphases may be lowered only after it. Names left in these slots
    // would still be found by projcheck, which searches all slots for intensity files.
    for (int k = out + 1; k <= rec.nphases; ++k) {
        const auto i = static_cast<std::size_t>(k);
        rec.phasedir[i] = rec.phasename[i] = rec.paramdir[i] = rec.paramname[i] = "";
        rec.extdir[i] = rec.extname[i] = rec.extints[i] = "";
    }
    rec.nphases = out;
    stdph = newstd;
}

// Content 2, sigma 1 and 4 per record give "  2  1  4". The leading blanks keep the numbers apart
// and count in the line length that projcheck works out.
std::string reflwords(int content, int sigma, int perrec) { return fmti(content, 3) + fmti(sigma, 3) + fmti(perrec, 3); }
