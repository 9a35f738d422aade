// The script player of the headless display. A script is lines of steps
// ("#" starts a comment, ";" separates steps that are queued at the same
// poll); one line is taken each time a poll finds the input queue empty.
//
//   move X Y | press X Y [right] | release X Y [right] | click X Y [right]
//   drag X1 Y1 X2 Y2 [N]     press at 1, N moves (one per poll), release at 2
//   key "text" | key <Enter|Esc|Tab|BS|Del|Home|End|Left|Right|Up|Down|PgUp|PgDn|Ctrl-A..Ctrl-Z>
//   close | focus-lost | ctl N | entry N
//   resize W H               the user resizes the frame to a client area W x H
//   display-lost             the window system goes away
//   atom N | atom "LABEL"    clicks the pixel centre of the structure viewer's
//                            atom N (or the first shown atom of that label)
//   menu "Bar label" "Item" ...  clicks the bar item, then each item by its
//                            label, one click per poll, as the menus open
//   wait N                   the virtual clock advances 1 at each of N empty polls
//   snap NAME | expect NAME [mask X1 Y1 X2 Y2]... | expect-pixel X Y INDEX
//   expect-log "text"        a log line since the previous expect-log contains it

#include "platform/display.hpp"
#include "platform/hooks.hpp"
#include "platform/images.hpp"
#include "platform/input.hpp"
#include "platform/keycodes.hpp"
#include "platform/recio.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {

struct Step {
    std::string verb;
    std::vector<std::string> args;
    int line = 0;
};
using Group = std::vector<Step>; // queued at one poll

struct Player {
    bool loaded = false;
    std::string name = "script";
    std::vector<Group> groups;
    std::size_t next = 0;
    long long waitleft = 0;
    std::size_t logmark = 0;
};
Player p;

// What the toolkit and the viewer install: kept when a script is loaded or
// the player is reset.
struct Hooks {
    Ctlresolver resolver;
    Menuresolver menuresolver;
    Exhaustnote note;
    Atomresolver atomresolver;
    Snapnote snapnote;
};
Hooks h;

[[noreturn]] void fail(const std::string& text) { recio::stopwith(text); }

struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Words of one step; "..." is one word (with \" and \\ inside).
std::vector<std::string> words(const std::string& s)
{
    std::vector<std::string> out;
    std::size_t k = 0;
    while (k < s.size()) {
        if (s[k] == ' ' || s[k] == '\t') {
            ++k;
            continue;
        }
        std::string w;
        if (s[k] == '"') {
            ++k;
            bool closed = false;
            while (k < s.size()) {
                if (s[k] == '\\' && k + 1 < s.size()) {
                    w += s[k + 1];
                    k += 2;
                } else if (s[k] == '"') {
                    ++k;
                    closed = true;
                    break;
                } else {
                    w += s[k++];
                }
            }
            if (!closed) throw Bad("unclosed quote");
            out.push_back("\"" + w);
            continue;
        }
        while (k < s.size() && s[k] != ' ' && s[k] != '\t') w += s[k++];
        out.push_back(w);
    }
    return out;
}

// The line split at ";" and "#" outside quotes.
std::vector<std::string> stepsof(const std::string& line)
{
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t k = 0; k < line.size(); ++k) {
        const char c = line[k];
        if (quoted && c == '\\' && k + 1 < line.size()) {
            out.back() += c;
            out.back() += line[++k];
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '#') break;
        if (!quoted && c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

int number(const std::string& w)
{
    char* end = nullptr;
    const long v = std::strtol(w.c_str(), &end, 10);
    if (w.empty() || *end != '\0' || w[0] == '"') throw Bad("\"" + w + "\" is not a number");
    return static_cast<int>(v);
}

bool isquoted(const std::string& w) { return !w.empty() && w[0] == '"'; }

// Latin-1 bytes of a UTF-8 text; other characters cannot be typed.
std::string latin1(const std::string& s)
{
    std::string out;
    for (std::size_t k = 0; k < s.size(); ++k) {
        const auto c = static_cast<unsigned char>(s[k]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((c & 0xe0) == 0xc0 && k + 1 < s.size()) {
            const int cp = ((c & 0x1f) << 6) | (static_cast<unsigned char>(s[++k]) & 0x3f);
            if (cp > 255) throw Bad("a character beyond Latin-1 cannot be typed");
            out += static_cast<char>(cp);
        } else {
            throw Bad("a character beyond Latin-1 cannot be typed");
        }
    }
    return out;
}

RawEvent namedkey(const std::string& name)
{
    struct Key {
        const char* name;
        RawEvent::Kind kind;
        int code;
    };
    static const Key keys[] = {{"Enter", RawEvent::Char, kKeyEnter},  {"Esc", RawEvent::Char, kKeyEscape},
                               {"Tab", RawEvent::Char, kKeyTab},      {"BS", RawEvent::Char, kKeyBackspace},
                               {"Del", RawEvent::Nav, kKeyDelete},    {"Home", RawEvent::Nav, kKeyHome},
                               {"End", RawEvent::Nav, kKeyEnd},       {"Left", RawEvent::Nav, kKeyLeft},
                               {"Right", RawEvent::Nav, kKeyRight},   {"Up", RawEvent::Nav, kKeyUp},
                               {"Down", RawEvent::Nav, kKeyDown},     {"PgUp", RawEvent::Nav, kKeyPageUp},
                               {"PgDn", RawEvent::Nav, kKeyPageDown}};
    for (const Key& k : keys)
        if (name == k.name) return {k.kind, k.code};
    if (name.size() == 6 && name.compare(0, 5, "Ctrl-") == 0 && name[5] >= 'A' && name[5] <= 'Z') return {RawEvent::Char, name[5] - 'A' + kKeyCtrlA};
    throw Bad("unknown key <" + name + ">");
}

void checkargs(const Step& s, std::size_t lo, std::size_t hi)
{
    if (s.args.size() < lo || s.args.size() > hi) throw Bad("wrong number of arguments for " + s.verb);
}

int button(const Step& s, std::size_t at)
{
    if (s.args.size() <= at) return 1;
    if (s.args[at] != "right") throw Bad("\"" + s.args[at] + "\" is not \"right\"");
    return 2;
}

// Checks one step's form; drags come back as several groups.
void addline(const std::string& text, int lineno)
{
    Group group;
    for (const std::string& part : stepsof(text)) {
        std::vector<std::string> w = words(part);
        if (w.empty()) continue;
        Step s{w[0], std::vector<std::string>(w.begin() + 1, w.end()), lineno};
        const std::string& v = s.verb;
        if (v == "move") {
            checkargs(s, 2, 2);
            number(s.args[0]), number(s.args[1]);
        } else if (v == "press" || v == "release" || v == "click") {
            checkargs(s, 2, 3);
            number(s.args[0]), number(s.args[1]), button(s, 2);
        } else if (v == "drag") {
            checkargs(s, 4, 5);
            const int x1 = number(s.args[0]), y1 = number(s.args[1]), x2 = number(s.args[2]), y2 = number(s.args[3]);
            const int n = s.args.size() > 4 ? number(s.args[4]) : 8;
            if (n < 1) throw Bad("a drag needs at least one move");
            auto xy = [](int x, int y) { return std::vector<std::string>{std::to_string(x), std::to_string(y)}; };
            group.push_back({"move", xy(x1, y1), lineno});
            group.push_back({"press", xy(x1, y1), lineno});
            p.groups.push_back(group);
            group.clear();
            for (int k = 1; k <= n; ++k)
                p.groups.push_back({{"move", xy(x1 + (x2 - x1) * k / n, y1 + (y2 - y1) * k / n), lineno}});
            group.push_back({"release", xy(x2, y2), lineno});
            continue;
        } else if (v == "key") {
            checkargs(s, 1, 1);
            const std::string& a = s.args[0];
            if (isquoted(a))
                latin1(a.substr(1));
            else if (a.size() > 2 && a.front() == '<' && a.back() == '>')
                namedkey(a.substr(1, a.size() - 2));
            else
                throw Bad("a key is \"text\" or <Name>");
        } else if (v == "close" || v == "focus-lost" || v == "display-lost") {
            checkargs(s, 0, 0);
        } else if (v == "resize") {
            checkargs(s, 2, 2);
            if (number(s.args[0]) < 1 || number(s.args[1]) < 1) throw Bad("a frame is at least 1 x 1");
        } else if (v == "ctl" || v == "entry" || v == "wait") {
            checkargs(s, 1, 1);
            if (number(s.args[0]) < 0) throw Bad("negative " + v);
        } else if (v == "atom") {
            checkargs(s, 1, 1);
            if (!isquoted(s.args[0]) && number(s.args[0]) < 1) throw Bad("atom numbers start at 1");
        } else if (v == "menu") {
            if (s.args.empty()) throw Bad("menu needs the labels to click");
            for (const std::string& a : s.args)
                if (!isquoted(a)) throw Bad("menu takes quoted labels");
            // One click per poll: each label is looked up once the menu
            // that shows it is open.
            for (std::size_t k = 1; k < s.args.size(); ++k) {
                group.push_back({"menu", std::vector<std::string>(s.args.begin(), s.args.begin() + static_cast<std::ptrdiff_t>(k)), lineno});
                p.groups.push_back(group);
                group.clear();
            }
        } else if (v == "snap") {
            checkargs(s, 1, 1);
        } else if (v == "expect") {
            if (s.args.empty() || (s.args.size() - 1) % 5 != 0) throw Bad("expect NAME [mask X1 Y1 X2 Y2]...");
            for (std::size_t k = 1; k < s.args.size(); k += 5) {
                if (s.args[k] != "mask") throw Bad("expect NAME [mask X1 Y1 X2 Y2]...");
                for (std::size_t i = 1; i <= 4; ++i) number(s.args[k + i]);
            }
        } else if (v == "expect-pixel") {
            checkargs(s, 3, 3);
            number(s.args[0]), number(s.args[1]), number(s.args[2]);
        } else if (v == "expect-log") {
            checkargs(s, 1, 1);
            if (!isquoted(s.args[0])) throw Bad("expect-log takes a quoted text");
        } else {
            throw Bad("unknown step \"" + v + "\"");
        }
        group.push_back(s);
    }
    if (!group.empty()) p.groups.push_back(group);
}

void load(std::string_view text, std::string_view name)
{
    p = Player{false, std::string(name), {}, 0, 0, 0};
    p.loaded = true;
    std::istringstream in{std::string(text)};
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        try {
            addline(line, n);
        } catch (const Bad& e) {
            fail("HEADLESS SCRIPT ERROR " + p.name + " line " + std::to_string(n) + ": " + e.what() + ": " + line);
        }
    }
}

void loadfromenv()
{
    const char* path = std::getenv("VARDEL_SCRIPT");
    if (!path || !*path) {
        load("", "script");
        return;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) fail(std::string("HEADLESS SCRIPT ERROR: cannot read ") + path);
    std::ostringstream all;
    all << f.rdbuf();
    load(all.str(), path);
}

void click(int x, int y, int b)
{
    pushinput({RawEvent::Move, 0, x, y, 0});
    pushinput({RawEvent::Press, 0, x, y, b});
    pushinput({RawEvent::Release, 0, x, y, b});
}

std::string where(const Step& s) { return p.name + " line " + std::to_string(s.line); }

void snap(const std::string& name)
{
    const std::string path = (std::filesystem::path(snapdir()) / (name + ".png")).string();
    if (!writepng(path, canvas().snapshot())) fail("HEADLESS SNAP FAILED: cannot write " + path);
}

void run(const Step& s)
{
    const auto& a = s.args;
    const std::string& v = s.verb;
    if (v == "move") {
        pushinput({RawEvent::Move, 0, number(a[0]), number(a[1]), 0});
    } else if (v == "press" || v == "release") {
        pushinput({v == "press" ? RawEvent::Press : RawEvent::Release, 0, number(a[0]), number(a[1]), button(s, 2)});
    } else if (v == "click") {
        click(number(a[0]), number(a[1]), button(s, 2));
    } else if (v == "key") {
        if (isquoted(a[0])) {
            for (char c : latin1(a[0].substr(1))) pushinput({RawEvent::Char, static_cast<unsigned char>(c)});
        } else {
            pushinput(namedkey(a[0].substr(1, a[0].size() - 2)));
        }
    } else if (v == "close") {
        pushinput({RawEvent::Close});
    } else if (v == "focus-lost") {
        pushinput({RawEvent::FocusLost});
    } else if (v == "display-lost") {
        displaylost("the window system went away");
    } else if (v == "resize") {
        pushinput({RawEvent::Resize, 0, number(a[0]), number(a[1])});
    } else if (v == "ctl" || v == "entry") {
        int x = 0, y = 0;
        if (!h.resolver) fail("HEADLESS SCRIPT ERROR " + where(s) + ": " + v + " needs the control table, which no window level has set up");
        if (!h.resolver(v == "entry", number(a[0]), x, y)) fail("HEADLESS SCRIPT ERROR " + where(s) + ": no control " + v + " " + a[0]);
        click(x, y, 1);
    } else if (v == "atom") {
        int x = 0, y = 0;
        const bool quoted = isquoted(a[0]);
        const std::string arg = quoted ? a[0].substr(1) : a[0];
        if (!h.atomresolver) fail("HEADLESS SCRIPT ERROR " + where(s) + ": atom needs the structure viewer, which is not shown");
        if (!h.atomresolver(arg, quoted, x, y)) fail("HEADLESS SCRIPT ERROR " + where(s) + ": no atom " + arg);
        click(x, y, 1);
    } else if (v == "menu") {
        std::vector<std::string> path;
        for (const std::string& w : a) path.push_back(w.substr(1));
        int x = 0, y = 0;
        if (!h.menuresolver) fail("HEADLESS SCRIPT ERROR " + where(s) + ": menu needs the menu bar, which is not shown");
        if (!h.menuresolver(path, x, y)) fail("HEADLESS SCRIPT ERROR " + where(s) + ": no menu item \"" + path.back() + "\"");
        click(x, y, 1);
    } else if (v == "wait") {
        p.waitleft = number(a[0]);
    } else if (v == "snap") {
        snap(a[0]);
        if (h.snapnote) h.snapnote(a[0]);
    } else if (v == "expect") {
        std::vector<Maskrect> masks;
        for (std::size_t k = 1; k < a.size(); k += 5) masks.push_back({number(a[k + 1]), number(a[k + 2]), number(a[k + 3]), number(a[k + 4])});
        const Imagediff d = compareimage(canvas().snapshot(), (std::filesystem::path(goldendir()) / (a[0] + ".png")).string(), snapdir(), a[0], masks);
        if (!d.same) fail("HEADLESS EXPECT FAILED " + where(s) + ": " + d.text);
    } else if (v == "expect-pixel") {
        const int got = canvas().pixel(number(a[0]), number(a[1]));
        if (got != number(a[2]))
            fail("HEADLESS EXPECT-PIXEL FAILED " + where(s) + ": pixel " + a[0] + " " + a[1] + " is " + std::to_string(got) + ", not " + a[2]);
    } else if (v == "expect-log") {
        const std::string want = a[0].substr(1);
        const auto& log = eventlog();
        for (std::size_t k = p.logmark; k < log.size(); ++k) {
            if (log[k].find(want) != std::string::npos) {
                p.logmark = k + 1;
                return;
            }
        }
        fail("HEADLESS EXPECT-LOG FAILED " + where(s) + ": no log line with \"" + want + "\"");
    }
}

void scriptreset()
{
    p = Player{};
}

void scriptstart()
{
    if (!p.loaded) loadfromenv();
}

void scriptstep()
{
    scriptstart();
    if (p.waitleft > 0) {
        --p.waitleft;
        advanceclock(1);
        return;
    }
    if (p.next >= p.groups.size()) {
        writepng((std::filesystem::path(snapdir()) / "exhausted.png").string(), canvas().snapshot());
        fail(h.note ? "HEADLESS SCRIPT EXHAUSTED " + h.note() : "HEADLESS SCRIPT EXHAUSTED");
    }
    const Group g = p.groups[p.next++]; // a copy: a wait may insert groups
    for (std::size_t k = 0; k < g.size(); ++k) {
        run(g[k]);
        if (g[k].verb == "wait" && p.waitleft > 0) {
            // This poll is the first of the wait; later steps of the line follow it.
            --p.waitleft;
            advanceclock(1);
            if (k + 1 < g.size()) p.groups.insert(p.groups.begin() + static_cast<std::ptrdiff_t>(p.next), Group(g.begin() + static_cast<std::ptrdiff_t>(k) + 1, g.end()));
            return;
        }
    }
}

// The player reads its script as soon as the display is headless, steps at
// an empty poll and forgets everything with a new display.
[[maybe_unused]] const bool installed = (onheadless(scriptstart), onemptyinput(scriptstep), ondisplayreset(scriptreset), true);

} // namespace

void loadscript(std::string_view text, std::string_view name) { load(text, name); }

void setctlresolver(Ctlresolver r) { h.resolver = std::move(r); }
void setmenuresolver(Menuresolver r) { h.menuresolver = std::move(r); }
void setexhaustnote(Exhaustnote n) { h.note = std::move(n); }
void setatomresolver(Atomresolver r) { h.atomresolver = std::move(r); }
void setsnapnote(Snapnote n) { h.snapnote = std::move(n); }

} // namespace platform
