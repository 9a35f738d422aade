#include "base/messages.hpp"

#include "base/clock.hpp"
#include "base/cmdfile.hpp"
#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "base/sysdir.hpp"
#include "gui/gwin.hpp"
#include "gui/msgbox.hpp"
#include "gui/levels.hpp"
#include "gui/winstart.hpp"
#include "platform/display.hpp"
#include "plot/patplot.hpp"
#include "gui/drawhelp.hpp"
#include "viewer/viewsettings.hpp"

#include <algorithm>
#include "platform/recio.hpp"

#include <cctype>

namespace {


std::string banner(int severity)
{
    if (severity == 1) return " >>>>>>> ERROR <<<<<<< ";
    if (severity == 9) return " INFO....";
    return " >>>>>> WARNING <<<<<< ";
}

// The text of the message box: the step that reports tells the user where
// it happened; outside the steps the listing's "Main program" word says
// nothing to the user and is left out.
std::string boxtext(const std::string& module, std::string_view text)
{
    if (module != "Main program") return module + " module: " + std::string(text);
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

} // namespace

std::string moduleword()
{
    std::string word = "main program";
    const int pos = cmdlist.dispos;
    if (pos >= 1 && pos <= Cmdlist::kMaxCommands) {
        const int code = cmdlist.code(pos);
        if (code >= 1 && code <= Cmdtable::kEntries) word = std::string(rtrim(cmdtable.word(code)));
    }
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!word.empty()) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    return word;
}

std::vector<std::string> msgwrap(std::string_view message, int width)
{
    std::vector<std::string> lines;
    const std::string_view msg = rtrim(message);
    const std::size_t w = static_cast<std::size_t>(width);
    std::size_t start = 0;
    while (start < msg.size()) {
        if (msg.size() - start <= w) {
            lines.emplace_back(msg.substr(start));
            break;
        }
        // The last blank after the first character of the next width
        // characters ends the line; the next line starts at that blank.
        std::size_t cut = 0;
        for (std::size_t k = w - 1; k >= 1; --k)
            if (msg[start + k] == ' ') {
                cut = k;
                break;
            }
        if (cut == 0) cut = w; // no blank to break at: break inside the word
        lines.emplace_back(msg.substr(start, cut));
        start += cut;
    }
    return lines;
}

void msgreport(int code, std::string_view text, int severity)
{
    if (msgdivert != nullptr) {
        msgdivert(text, severity);
        return;
    }
    autocont.word = -autocont.amount;
    const int savedpick = pickmode;
    pickmode = 0;

    const std::string module = moduleword();
    std::string message = module + " module: " + std::string(text);
    const std::string head = banner(severity);

    if (code != kMsgBoxOnly) {
        std::string line(kMsgWidth, ' ');
        listline("");
        msglistline(code, kMsgWidth, line, std::string(kMsgWidth, '*'));
        msglistline(code, kMsgWidth, line, head);
        for (const std::string& part : msgwrap(message)) msglistline(code, kMsgWidth, line, part);
        msglistline(code, kMsgWidth, line, std::string(kMsgWidth, '*'));
    }

    if (winmode != 0 && grafopen != 0) {
        const int kind = severity == 9 ? 9 : 0;
        const bool wasbusy = busystate == 1;
        selwindow(0);
        int result = 0;
        msgbox(head, boxtext(module, text), kind, result);
        waitflagoff();
        if (wasbusy) selwindow(1);
    }

    if (code == kMsgFatal) {
        const std::string endtext = " VARDEL  ends in error";
        clickfinish(endtext, static_cast<int>(endtext.size()));
        listline("");
        listline("");
        listline(" " + endtext);
        recio::stopwith(" Error");
    }

    pickmode = savedpick;
    autocont.word = 0;
}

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
    Graphs(5, 14, "", bg, bg);
    Graphs(5, 13, "", 10, 10);
    sethilite(14);
    int y = p.centrey - hy + lp;
    graphx[1] = x0 / 2;
    graphy[1] = y;
    Graphs(static_cast<int>(rtrim(shown).size()), 9, shown, 14, bg);
    const int room = (p.centrey + hy - lp - y) / lp;
    const int count = cmdlist.count;
    const int listed = std::max(0, std::min(count, room));
    for (int i = count - listed + 1; i <= count; ++i) {
        y += lp;
        graphx[1] = static_cast<int>(0.75 * x0);
        graphy[1] = y;
        const int code = cmdlist.code(i);
        const std::string word = code >= 1 && code <= Cmdtable::kEntries ? cmdtable.word(code) : std::string();
        const std::string line = padto(word, Cmdtable::kWordLen) + std::string(80, ' ');
        Graphs(static_cast<int>(rtrim(line).size()), 9, line, 14, bg);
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
