// The directive queue. The remainder of the list after the running command
// is kept aside ("jrel": entry records of code and directive count, each
// followed by its directive lines, the last one the terminating 0 or 7),
// the generated lines are written after the running command, and the kept
// remainder is put back behind them. The scratch file lives in memory.
//
// A queue that would not fit (200 commands, 100 directive lines, the kept
// remainder included) puts the list back as it was at the save and reports
// it; the caller then leaves without loaddirq.
#include "base/dirqueue.hpp"

#include "base/cmdfile.hpp"
#include "base/listing.hpp"
#include "base/text.hpp"
#include "platform/recio.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Entry {
    int code = 0;
    std::vector<std::string> lines;
};

struct Jrel {
    bool open = false;
    std::vector<Entry> entries; // the kept remainder, terminator last
    int remlines = 0;           // directive lines of the kept remainder
    Cmdlist before;             // the list as it was at the save
};
Jrel jrel;

int savedlines()
{
    int n = 0;
    for (const Entry& e : jrel.entries) n += static_cast<int>(e.lines.size());
    return n;
}

// Gives the list back as it was at the save and forgets the kept remainder.
void undo()
{
    cmdlist = jrel.before;
    jrel = Jrel{};
}

} // namespace

void savedirq(int& counter, int& status)
{
    status = 0;
    counter = 0;
    jrel = Jrel{};
    jrel.before = cmdlist;
    int k = cmdlist.dircursor;
    for (int p = cmdlist.dispos + 1; p <= Cmdlist::kMaxCommands + 1; ++p) {
        Entry e;
        e.code = cmdlist.code(p);
        if (e.code != 0 && e.code != cmd_end) {
            const int n = cmdlist.dircount.at(static_cast<std::size_t>(p));
            for (int i = 1; i <= n && k + i <= Cmdlist::kMaxDirectives; ++i) e.lines.push_back(cmdlist.dirline(k + i));
            k += n;
        }
        const bool last = e.code == 0 || e.code == cmd_end;
        jrel.entries.push_back(std::move(e));
        if (last) break;
    }
    jrel.remlines = savedlines();
    jrel.open = true;
}

void queuedir(int& counter, std::string_view line, int length, int n, int& status)
{
    status = 0;
    std::string text(line.substr(0, static_cast<std::size_t>(std::max(0, std::min<int>(length, static_cast<int>(line.size()))))));
    int used = 0;
    leftjust(text, static_cast<int>(text.size()), used);
    const std::size_t take = static_cast<std::size_t>(std::max(0, std::min({n, 80, static_cast<int>(text.size())})));
    const std::string work = padto(text.substr(0, take), 80);

    if (work[0] == '%') {
        int code = 0;
        for (int c = 1; c <= Cmdtable::kEntries; ++c)
            if (padto(cmdtable.word(c), 4).substr(0, 3) == work.substr(1, 3)) code = c;
        if (code == 0) recio::stopwith("7777");
        // The inserted command and the kept remainder (terminator included)
        // must fit in the list.
        const int newpos = cmdlist.dispos + 1;
        if (newpos + static_cast<int>(jrel.entries.size()) > Cmdlist::kMaxCommands) {
            listline(" more than 200 commands generated ");
            undo();
            status = -1;
            return;
        }
        cmdlist.dispos = newpos;
        cmdlist.code(newpos) = code;
        cmdlist.dircount.at(static_cast<std::size_t>(newpos)) = 0;
        cmdlist.count += 1;
        counter += 1;
        return;
    }

    if (cmdlist.dircursor + 1 + jrel.remlines > Cmdlist::kMaxDirectives) {
        listline(" more than 100 directives generated ");
        listline(" reduce the number of reflections to modify");
        undo();
        status = -1;
        return;
    }
    cmdlist.dircursor += 1;
    cmdlist.dirline(cmdlist.dircursor) = padto(work, Cmdlist::kDirLen);
    cmdlist.dircount.at(static_cast<std::size_t>(cmdlist.dispos)) += 1;
}

void loaddirq(int counter, int savedcursor)
{
    const int b = cmdlist.dispos;
    int p = b;
    for (const Entry& e : jrel.entries) {
        ++p;
        cmdlist.code(p) = e.code;
        cmdlist.dircount.at(static_cast<std::size_t>(p)) = static_cast<int>(e.lines.size());
        for (const std::string& l : e.lines) {
            cmdlist.dircursor += 1;
            cmdlist.dirline(cmdlist.dircursor) = l;
        }
    }
    cmdlist.dispos = b - counter;
    cmdlist.dircursor = savedcursor;
    jrel = Jrel{};
}
