/*
 * Lets the calculation steps talk to the user through the window: status line, yes/no questions,
 * messages and the closing panel. windowdoor bundles the local functions into a Door, and message
 * hands over to clickfinish when it is given a fatal end text. The functions share autocont, whose
 * word is set before a timed box opens and cleared after it, and pickmode is switched off while a
 * message is up.
 */
#include "app/windoor.hpp"

#include "app/workflow.hpp"
#include "base/clock.hpp"
#include "base/cmdfile.hpp"
#include "base/door.hpp"
#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "gui/gwin.hpp"
#include "gui/levels.hpp"
#include "gui/msgbox.hpp"
#include "gui/winbusy.hpp"
#include "gui/winstart.hpp"
#include "platform/display.hpp"
#include "plot/patplot.hpp"
#include "records/viewsettings.hpp"
#include "gui/drawhelp.hpp"

#include <algorithm>
#include <string>

namespace {

bool windowopen() { return winmode != 0 && grafopen != 0; }

void progress(std::string_view text, int k, int n) { statusbar(text, k, n); }

int ask(const Question& q)
{
    if (q.idle) selwindow(0);
    if (q.timeout > 0) {
        // The limit is a negative multiple of the unit amount: a timeout of 2 with an amount of 30
        // gives -60. It is cleared after the box, so that a later wait does not inherit it.
        autocont.word = -q.timeout * autocont.amount;
        waitflagon();
    }
    int result = 0;
    msgbox(q.title, q.text, msg_yesno, result);
    if (q.timeout > 0) {
        waitflagoff();
        autocont.word = 0;
    }
    if (q.idle) selwindow(1);
    return result;
}

void message(std::string_view head, std::string_view text, int kind, bool click, std::string_view fatalend)
{
    // With click the word is 0, so no time-out is armed and the box needs an answer; otherwise one
    // amount is armed.
    autocont.word = click ? 0 : -autocont.amount;
    const int savedpick = pickmode;
    pickmode = 0;
    if (windowopen()) {
        const bool wasbusy = busystate == 1;
        selwindow(0);
        int result = 0;
        msgbox(head, text, kind, result);
        waitflagoff();
        if (wasbusy) selwindow(1);
    }
    if (!fatalend.empty()) {
        // the run ends: nothing waits for the words below any more
        clickfinish(fatalend, static_cast<int>(fatalend.size()));
        return;
    }
    pickmode = savedpick;
    autocont.word = 0;
}

} // namespace

// The initialisers are positional, so their order must match the members of Door.
Door windowdoor() { return {progress, ask, stagewait, message}; }

void clickfinish(std::string_view text, int n)
{
    std::string shown;
    timeofday(shown);
    shown += std::string(text.substr(0, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(text.size())))));
    if (winmode == 0 || grafopen == 0) return;

    // A framed panel in the middle of the main window: the time and the end
    // text, below it the commands of the project, the last ones when not all fit.
    selwindow(1);
    setclip(0, 0, graphwin.width, graphwin.height);
    const Panelgeom& p = panelgeom;
    const int lp = std::max(linepitch, 1);
    const int x0 = static_cast<int>(plotxform.leftmargin);
    const int bg = wincolour(1, kBodyBack);
    const int hx = p.steps * p.xstep, hy = p.steps * p.ystep;
    const int xs[5] = {p.centrex - hx, p.centrex + hx, p.centrex + hx, p.centrex - hx, p.centrex - hx};
    const int ys[5] = {p.centrey - hy, p.centrey - hy, p.centrey + hy, p.centrey + hy, p.centrey - hy};
    for (std::size_t i = 0; i < 5; ++i) {
        graphx[i + 1] = xs[i];
        graphy[i + 1] = ys[i];
    }
    Graphs(5, kGopFilledPolygon, "", bg, bg);
    Graphs(5, kGopPolygon, "", 10, 10);
    sethilite(14);
    int y = p.centrey - hy + lp;
    graphx[1] = x0 / 2;
    graphy[1] = y;
    Graphs(static_cast<int>(rtrim(shown).size()), kGopTextBox, shown, 14, bg);
    // Lines that fit below the heading. With hy 100 and lp 20 this is (200 - 40) / 20 = 8; of 12
    // commands the loop then shows numbers 5 to 12.
    const int room = (p.centrey + hy - lp - y) / lp;
    const int count = cmdlist.count;
    const int listed = std::max(0, std::min(count, room));
    for (int i = count - listed + 1; i <= count; ++i) {
        y += lp;
        graphx[1] = static_cast<int>(0.75 * x0);
        graphy[1] = y;
        const int code = cmdlist.code(i);
        // A code outside the table gives a blank line instead of an out-of-range lookup.
        const std::string word = code >= 1 && code <= Cmdtable::kEntries ? cmdtable.word(code) : std::string();
        const std::string line = padto(word, Cmdtable::kWordLen) + std::string(80, ' ');
        Graphs(static_cast<int>(rtrim(line).size()), kGopTextBox, line, 14, bg);
    }
    gupdate();

    // The R value kept with the atoms (the first setting of their header).
    const double r = viewsettings.words[0] * 100.0;
    std::string status = " Click to finish !              ";
    if (r > 0) status = " Final R =" + fmtf(r, 7, 2) + "%      Click to finish !              ";
    statusbar(status, 0, -1);
    platform::logevent("clickfinish \"" + std::string(rtrim(shown)) + "\"");
    selwindow(0);
    int x = 0, y2 = 0, control = 0;
    getevent(x, y2, control);
    hiliteoff();
}
