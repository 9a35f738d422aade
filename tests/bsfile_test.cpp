// Word layer of the binary structure file: page traffic, write-back points,
// zero records, the no-extend mode and the raw word views.

#include "bsffixture.hpp"

#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/runctl.hpp"

#include <bit>
#include <cerrno>
#include <cmath>
#include <numeric>

using namespace bsftest;
using Ev = BsfIoEvent;

namespace {

class BsfWords : public BsfFixture {
protected:
    // A file of `records` records whose word a holds a + 1.
    fs::path numbered(int records)
    {
        const fs::path p = file("n.bin");
        std::ofstream out(p, std::ios::binary);
        for (std::int32_t a = 0; a < records * kBsfRecWords; ++a) {
            const std::int32_t v = a + 1;
            out.write(reinterpret_cast<const char*>(&v), 4);
        }
        return p;
    }
};

struct RunCase {
    int address, n;
    std::vector<int> records; // records read, in order
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.n << " words at " << c.address; }

class BsfRuns : public BsfWords, public ::testing::WithParamInterface<RunCase> {};

TEST_P(BsfRuns, ReadTouchesOnlyTheRecordsOfTheRun)
{
    const RunCase c = GetParam();
    attach(numbered(8));
    trace();
    std::vector<std::int32_t> got(c.n);
    bsfget(c.address, got.data(), c.n);
    std::vector<Ev> want;
    for (int r : c.records) want.push_back({'r', r});
    EXPECT_EQ(bsfbuf.trace, want);
    for (int i = 0; i < c.n; ++i) ASSERT_EQ(got[i], c.address + i + 1) << "word " << c.address + i;
}

INSTANTIATE_TEST_SUITE_P(Pages, BsfRuns,
                         ::testing::Values(RunCase{1650, 240, {4}},      // the directory
                                           RunCase{2000, 100, {4, 5}},   // across a page boundary
                                           RunCase{1536, 512, {4}},      // one whole record
                                           RunCase{2047, 2, {4, 5}},     // last and first word
                                           RunCase{0, 1, {1}},
                                           RunCase{1000, 2000, {2, 3, 4, 5, 6}}));

TEST_F(BsfWords, DirtyPageIsWrittenBeforeTheNextIsRead)
{
    const fs::path p = numbered(6);
    attach(p);
    trace();
    std::vector<std::int32_t> src(100);
    std::iota(src.begin(), src.end(), -500);
    bsfput(2000, src.data(), 100);
    EXPECT_EQ(bsfbuf.trace, (std::vector<Ev>{{'r', 4}, {'w', 4}, {'r', 5}}));
    bsfflush();
    EXPECT_EQ(bsfbuf.trace.back(), (Ev{'w', 5}));
    recio::closeunit(30);

    const std::string bytes = slurp(p);
    EXPECT_EQ(intat(bytes, 4 * 1999), 2000);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(intat(bytes, 4 * (2000 + i)), -500 + i);
    EXPECT_EQ(intat(bytes, 4 * 2100), 2101);
}

TEST_F(BsfWords, CountsOfZeroOrLessMarkNothingDirty)
{
    attach(numbered(5));
    std::int32_t w = 0;
    bsfget(1600, &w, 1);
    trace();
    for (int n : {0, -1, -512}) bsfput(1600, &w, n);
    bsfflush();
    EXPECT_TRUE(bsfbuf.trace.empty());
    EXPECT_EQ(bsfbuf.dirty, 0);
}

TEST_F(BsfWords, SecondFlushWritesNothing)
{
    attach(numbered(5));
    const std::int32_t w = 77;
    bsfput(1700, &w, 1);
    trace();
    bsfflush();
    EXPECT_EQ(bsfbuf.trace, (std::vector<Ev>{{'w', 4}}));
    bsfflush();
    EXPECT_EQ(bsfbuf.trace.size(), 1u);
}

TEST_F(BsfWords, PoolIsEmptyAfterInit)
{
    attach(numbered(5));
    std::int32_t w = 0;
    bsfget(1600, &w, 1);
    trace();
    bsfget(1601, &w, 1);
    EXPECT_TRUE(bsfbuf.trace.empty());
    bsfbufinit();
    bsfget(1601, &w, 1);
    EXPECT_EQ(bsfbuf.trace, (std::vector<Ev>{{'r', 4}}));
}

TEST_F(BsfWords, MissingRecordReadsAsZerosAndIsWritten)
{
    const fs::path p = file("empty.bin");
    attach(p);
    trace();
    std::vector<std::int32_t> got(50, -1);
    bsfget(1600, got.data(), 50);
    EXPECT_EQ(got, std::vector<std::int32_t>(50, 0));
    EXPECT_EQ(bsfbuf.trace, (std::vector<Ev>{{'r', 4}, {'w', 4}}));
    recio::closeunit(30);
    EXPECT_EQ(fs::file_size(p), 8192u);
}

TEST_F(BsfWords, NoExtendModeLeavesAShortFileAlone)
{
    const fs::path p = file("short.bin");
    {
        std::ofstream out(p, std::ios::binary);
        out << std::string(100, 'x');
    }
    attach(p, recio::Status::old);
    bsfsetnoextend(true);
    std::vector<std::int32_t> got(50, -1);
    bsfget(1600, got.data(), 50);
    EXPECT_EQ(got, std::vector<std::int32_t>(50, 0));
    bsfflush();
    recio::closeunit(30);
    EXPECT_EQ(fs::file_size(p), 100u);
}

TEST_F(BsfWords, ViewsMoveBitsWithoutConverting)
{
    const fs::path p = file("views.bin");
    attach(p);
    const float f[2] = {1.5f, -0.0f};
    const std::int32_t i[2] = {11111, -10000};
    bsfput(1600, f, 2);
    bsfput(1602, i, 2);
    std::uint32_t raw[4];
    bsfget(1600, raw, 4);
    EXPECT_EQ(raw[0], 0x3FC00000u);
    EXPECT_EQ(raw[1], 0x80000000u);
    EXPECT_EQ(raw[2], 11111u);
    float asreal[4];
    bsfget(1600, asreal, 4);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(asreal[2]), 11111u); // a denormal, not 11111.0
    EXPECT_TRUE(std::signbit(asreal[1]));
    bsfflush();
    recio::closeunit(30);
    const std::string bytes = slurp(p);
    EXPECT_EQ(intat(bytes, 6400), 0x3FC00000);
    EXPECT_EQ(intat(bytes, 6408), 11111);
    EXPECT_EQ(intat(bytes, 6412), -10000);
}

// The cases that end the run in a child process.
using BsfWordsDeathTest = BsfWords;

TEST_F(BsfWordsDeathTest, PageBeforeInitEndsTheRun)
{
    attach(numbered(5));
    Child c = dies([] {
        bsfbuf.ready = -1;
        std::int32_t w;
        bsfget(1600, &w, 1);
    });
    expectfatal(c, " No buffers allocated to the disc routines");
}

TEST_F(BsfWordsDeathTest, NegativeAddressEndsTheRunAsDamage)
{
    attach(numbered(5));
    Child c = dies([] {
        std::int32_t w;
        bsfget(-3, &w, 1);
    });
    expectfatal(c, " The binary structure file has been corrupted");
}

// A unit that is no longer connected makes every transfer fail: without a
// window the run ends, the listing keeping the status code of the record
// layer and the user reading what failed and why.
TEST_F(BsfWordsDeathTest, FailedWritesEndARunWithoutWindow)
{
    attach(numbered(5));
    const std::string why = "Cannot write the structure file: the file is not open for writing (it may be read-only)";
    Child stor = dies([] {
        const std::int32_t w = 1;
        bsfput(1600, &w, 1);
        recio::closeunit(30);
        bsfflush();
    });
    expectfatal(stor, why);
    EXPECT_NE(stor.listing.find(" xstor: error writing the structure file, code =" + fmti(EBADF, 5)), std::string::npos);
    Child ftch = dies([] {
        recio::closeunit(30);
        std::int32_t w;
        bsfget(1600, &w, 1);
    });
    expectfatal(ftch, why);
    EXPECT_NE(ftch.listing.find(" xftch: error writing the structure file, code =" + fmti(EBADF, 5)), std::string::npos);
}

// With the window open the failure goes back to a caller that can keep the
// user's work: it names the file, and the page that could not be written
// is given up so that no later flush fails on it again.
TEST_F(BsfWords, FailedWriteWithWindowNamesTheFileAndGivesThePageUp)
{
    const fs::path p = numbered(5);
    recio::denywrite(p.string());
    attach(p);
    recio::denywrite("");
    winmode = 1;
    grafopen = 1;
    const std::int32_t w = 1;
    bsfput(1600, &w, 1);
    try {
        bsfflush();
        ADD_FAILURE() << "the write did not fail";
    } catch (const Writefailure& f) {
        EXPECT_EQ(f.file, recio::resolvename(p.string()));
        EXPECT_EQ(f.code, EBADF);
    }
    grafopen = 0;
    EXPECT_EQ(bsfbuf.dirty, 0);
    EXPECT_EQ(bsfbuf.page, kBsfEmpty);
    EXPECT_NO_THROW(bsfflush());
}

} // namespace
