// Space-group symbols: checking, interpretation, listing and absences.
#include <gtest/gtest.h>

#include "store/spacegroup.hpp"

#include <string>

namespace {

std::string pad(std::string s, std::size_t n)
{
    s.resize(n, ' ');
    return s;
}

} // namespace

TEST(Sgcheck, SqueezeModeReturnsTrimmedLength)
{
    std::string text = "  p   21/c ";
    int count = 0, status = 9;
    sgcheck(text, static_cast<int>(text.size()), count, status);
    EXPECT_EQ(text, pad(" p 21/c", 11));
    EXPECT_EQ(count, 7);
    EXPECT_EQ(status, 0);

    // Only the given length is squeezed; what lies beyond it is left alone.
    std::string line = "a   b    c|  x  y";
    count = 0;
    sgcheck(line, 10, count, status);
    EXPECT_EQ(line, "a b c     |  x  y");
    EXPECT_EQ(count, 5);

    // A blank field has length 0; a short string is taken as blank-padded.
    std::string blank;
    count = 0;
    sgcheck(blank, 8, count, status);
    EXPECT_EQ(blank, pad("", 8));
    EXPECT_EQ(count, 0);
}

TEST(Sgcheck, ChecksTheWholeSymbolForAnyCount)
{
    struct Case {
        const char* symbol;
        int status;
    };
    const Case cases[] = {
        {"p 21/c", 0},          {"p   21/c", 0},         {"p 1", 0},
        {"p -1", 0},            {"f m -3 m", 0},         {"f m 3 m", 0},
        {"p 63/m m c", 0},      {"p 1 21/c 1", 0},       {"p 1 1 21/b", 0},
        {"i 41/a", 0},          {"p 41 3 2", 0},         {"r -3 c", 0},
        {"i 41/a m d", 0},      {"p 42/n c m", 0},       {"c m c a", 0},
        {"p 5", -1},            {"p 44", -1},            {"p 65 2 2", 0},
        {"p 2/m 2/m 2/m 2/m", -1}, {"p 6/m m m m", -1},  {"pm 2", -1},
        {"x 2", -1},            {" p 2", -1},            {"p -", -1},
        {"p m -", -1},          {"p - 3", -1},           {"p 2/", -1},
        {"p 2m", -1},           {"p m2", -1},            {"p 2/3", -1},
        {"p 4x", -1},           {"p --1", -1},           {"p -321", -1},
        {"p 1 2 3 4", -1},      {"p 21/c 21/c 21/cc", -1}, {"p", 0},
        {"p 0", -1},            {"p 2/mm", -1},
    };
    for (int count : {1, 16}) {
        for (const Case& c : cases) {
            std::string text = pad(c.symbol, 80);
            int n = count, status = 9;
            sgcheck(text, 80, n, status);
            EXPECT_EQ(status, c.status) << "'" << c.symbol << "' count " << count;
        }
    }
}

TEST(Sgcheck, CheckModeSqueezesIntoSixteenCells)
{
    std::string text = pad("p  63/m   m  c", 40) + "tail";
    int count = 16, status = 9;
    sgcheck(text, 40, count, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text.substr(0, 16), pad("p 63/m m c", 16));
    EXPECT_EQ(count, 16);
}
