// The directive queue on the command list: a restart inserts "%prelim" and
// "%rietveld" after the running command, ahead of the commands still to come.

#include "base/cmdfile.hpp"
#include "base/dirqueue.hpp"
#include "listcapture.hpp"
#include "platform/recio.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Listed {
    std::vector<int> codes; // up to the terminating 0
    std::vector<std::vector<std::string>> lines;
};

// The list with the directive lines of each command, the cursor just after
// the lines of the command at the dispatch position.
void setlist(const Listed& l, int dispos)
{
    cmdlist = Cmdlist{};
    int k = 0;
    for (std::size_t i = 0; i < l.codes.size(); ++i) {
        const int p = static_cast<int>(i) + 1;
        cmdlist.code(p) = l.codes[i];
        cmdlist.dircount.at(static_cast<std::size_t>(p)) = static_cast<int>(l.lines[i].size());
        for (const std::string& s : l.lines[i]) cmdlist.dirline(++k) = s;
        if (p == dispos) cmdlist.dircursor = k;
    }
    cmdlist.count = static_cast<int>(l.codes.size());
    cmdlist.dispos = dispos;
}

std::vector<int> codes()
{
    std::vector<int> c;
    for (int p = 1; p <= Cmdlist::kMaxCommands && cmdlist.code(p) != 0; ++p) c.push_back(cmdlist.code(p));
    return c;
}

// A restart: 1 preliminary and Rietveld, 2 Rietveld alone.
int restart(int request)
{
    const int cursor = cmdlist.dircursor;
    int counter = 0, st = 0;
    savedirq(counter, st);
    if (st < 0) return st;
    if (request == 1) {
        queuedir(counter, "%prelim      ", 13, 13, st);
        if (st < 0) return st;
    }
    queuedir(counter, "%rietveld      ", 15, 15, st);
    if (st < 0) return st;
    loaddirq(counter, cursor);
    return 0;
}

TEST(Dirqueue, RestartsInsertAheadOfTheRemainingCommands)
{
    struct Case {
        const char* name;
        Listed list;
        int dispos, request;
        std::vector<int> after;
    };
    const std::vector<Case> cases = {
        {"rietveld in data, prelim, rietveld, continue",
         {{4, 5, 6, 8}, {{"phase a.pha", "pattern p.dat"}, {}, {"noau"}, {"c1", "c2"}}}, 3, 1, {4, 5, 6, 5, 6, 8}},
        {"only the terminator remains", {{4, 6}, {{"phase a.pha"}, {}}}, 2, 2, {4, 6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setlist(c.list, c.dispos);
        const int cursor = cmdlist.dircursor;
        ASSERT_EQ(restart(c.request), 0);
        EXPECT_EQ(codes(), c.after);
        EXPECT_EQ(cmdlist.dispos, c.dispos) << "the dispatcher runs the first inserted command next";
        EXPECT_EQ(cmdlist.dircursor, cursor);
        EXPECT_EQ(cmdlist.code(static_cast<int>(c.after.size()) + 1), 0);
    }
    // The directive lines of "%continue" are still its own.
    setlist(cases[0].list, 3);
    restart(1);
    EXPECT_EQ(cmdlist.dircount.at(6), 2);
    EXPECT_EQ(cmdlist.dirline(4), "c1");
    EXPECT_EQ(cmdlist.dirline(5), "c2");
    EXPECT_EQ(cmdlist.count, 6);
}

TEST(Dirqueue, GeneratedDirectiveLinesAreCutTo80Characters)
{
    setlist({{4, 6}, {{}, {}}}, 2);
    int counter = 0, st = 0;
    const int cursor = cmdlist.dircursor;
    savedirq(counter, st);
    queuedir(counter, "%data", 5, 5, st);
    const std::string longline = "  modify " + std::string(100, 'x');
    queuedir(counter, longline, static_cast<int>(longline.size()), static_cast<int>(longline.size()), st);
    ASSERT_EQ(st, 0);
    loaddirq(counter, cursor);
    EXPECT_EQ(codes(), (std::vector<int>{4, 6, 4}));
    EXPECT_EQ(cmdlist.dirline(1), ("modify " + std::string(100, 'x')).substr(0, 80) + std::string(176, ' '));
}

TEST(Dirqueue, LimitsLeaveTheListAsItWas)
{
    // The 101st directive line.
    Listed full{{4, 6}, {std::vector<std::string>(100, "x"), {}}};
    setlist(full, 2);
    const Cmdlist before = cmdlist;
    std::string out, out2;
    int counter = 0, st = 0;
    savedirq(counter, st);
    queuedir(counter, "%data", 5, 5, st);
    {
        ListCapture cap;
        queuedir(counter, "one more", 8, 8, st);
        out = cap.text();
    }
    EXPECT_EQ(st, -1);
    EXPECT_NE(out.find(" more than 100 directives generated"), std::string::npos) << out;
    EXPECT_EQ(codes(), (std::vector<int>{4, 6}));
    EXPECT_EQ(cmdlist.dispos, before.dispos);
    EXPECT_EQ(cmdlist.count, before.count);

    // Restart after restart in one process, as the dispatcher runs the
    // inserted commands: the list fills up and the last insertion is refused.
    setlist({{4, 5, 6, 8}, {{}, {}, {}, {}}}, 3);
    ListCapture cap2;
    int status = 0, done = 0;
    std::vector<int> kept;
    for (int i = 0; i < 120 && status == 0; ++i) {
        kept = codes();
        status = restart(1);
        if (status == 0) {
            ++done;
            cmdlist.dispos += 2; // prelim, then the new rietveld restarts again
        }
    }
    out2 = cap2.text();
    EXPECT_EQ(status, -1);
    EXPECT_LT(done, 120);
    EXPECT_NE(out2.find(" more than 200 commands generated"), std::string::npos);
    EXPECT_EQ(codes(), kept) << "the refused restart changed nothing";
    EXPECT_LE(static_cast<int>(kept.size()), Cmdlist::kMaxCommands);
}

} // namespace
