// List layer of the binary structure file: creation, the directory, storing,
// moving and loading lists, the store limits, record lists and the failure
// texts that end the run.

#include "bsffixture.hpp"

#include "base/cmdfile.hpp"
#include "store/reclist.hpp"

#include <bit>
#include <cmath>

using namespace bsftest;

namespace {

// Reads one word of the file by its word address, as an integer. The file header, the directory
// and the end mark of a record list are integers and are checked through this.
std::int32_t fileword(int address)
{
    std::int32_t w = 0;
    bsfget(address, &w, 1);
    return w;
}

// Reads the same 32 bits as fileword but into a float, with no conversion. List words are stored
// as reals, so each check must use the reader that matches how the word was written.
float filereal(int address)
{
    float w = 0;
    bsfget(address, &w, 1);
    return w;
}

// Builds list k of n words at the store's top (the header, then words
// numbered from 100) and stores it.
void storen(listtype k, int n)
{
    store.top = store.base;
    putlisthdr(k);
    // putlisthdr has filled the first five words, so the numbering starts at offset 5 with 105.
    // With n = 5 the loop adds nothing.
    for (int i = 5; i < n; ++i) store.setreal(store.top + i, float(100 + i));
    storelist(k, n);
}

// Gives each test a newly created file on unit 30; the result 1 asserted in SetUp tells a created
// file from one that was found.
class BsfLists : public BsfFixture {
protected:
    // Kept so that a test can close unit 30 and open the same file again.
    fs::path bin;
    void SetUp() override
    {
        BsfFixture::SetUp();
        bin = file("t.bin");
        jobtitle = "Lists test";
        jobtitle.resize(80, ' ');
        ASSERT_EQ(openbsf(bin), 1);
    }
};

// The header starts at word 1600 and the directory at 1650. Entry k takes six words from 1650 + 6
// * k, so entries 0 to 39 fill 240 words up to 1889 and the first list goes to 1890. Entry 0
// describes the directory itself and begins with the mark 10000.
TEST_F(BsfLists, NewFileHasHeaderAndEmptyDirectory)
{
    const std::int32_t hdr[10] = {1890, 240, 1650, 50, 11, 6, -10000, 10000, -10000, -10000};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(fileword(1600 + i), hdr[i]) << "header word " << i + 1;
    const std::int32_t dir[6] = {10000, 39, 1650, 1889, 6, 240};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(fileword(1650 + i), dir[i]) << "directory word " << i + 1;
    for (int k = 1; k <= 39; ++k) EXPECT_EQ(info(k).first, -1) << "list " << k;
    // Numbers outside 1 to 39 get the same answer as a list that was never stored; looking them up
    // does not end the run.
    for (int k : {0, -3, 40}) EXPECT_EQ(info(k).first, -1) << "list " << k;
    EXPECT_EQ(bsfdir.loaded, 1);
}

TEST_F(BsfLists, ListStoredAgainStaysMovesOrShrinks)
{
    struct Step {
        int n;
        int first, count, length, nextfree;
    };
    // Same length stays; longer moves to the end; shorter stays in place; the
    // test is against the length written last, not the space once given.
    const Step steps[] = {{40, 1890, 1, 40, 1930},
                          {40, 1890, 2, 40, 1930},
                          {60, 1930, 3, 60, 1990},
                          {30, 1930, 4, 30, 1990},
                          {45, 1990, 5, 45, 2035}};
    // The fourth step leaves 30 words at 1930, where 60 were once given. The fifth needs 45, which
    // is more than 30, so the list moves to the free word 1990 and the next free word becomes 1990
    // + 45 = 2035.
    for (const Step& s : steps) {
        SCOPED_TRACE("n = " + std::to_string(s.n));
        storen(12, s.n);
        const Entry e = info(12);
        EXPECT_EQ(e.first, s.first);
        EXPECT_EQ(e.count, s.count);
        EXPECT_EQ(e.length, s.length);
        // A plain list has header length 0; a nonzero value marks a record list.
        EXPECT_EQ(e.hdrlen, 0);
        EXPECT_EQ(fileword(1600), s.nextfree);
        EXPECT_EQ(filereal(e.first + 1), 12.0f);
        EXPECT_EQ(filereal(e.first + 2), float(s.count)); // times stored in list word 3
    }
}

TEST_F(BsfLists, DirectoryEntryReachesTheFile)
{
    // An entry holds list number, times stored, first word, last word, header length and length.
    // Entry 3 starts at 1650 + 6 * 3, and 20 words from 1890 end at 1909.
    storen(3, 20);
    const std::int32_t want[6] = {3, 1, 1890, 1909, 0, 20};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(fileword(1650 + 18 + i), want[i]);
}

TEST_F(BsfLists, LoadedListMatchesWhatWasStored)
{
    storen(15, 30);
    store.top = 200;
    int count = 0, first = 0, last = 0;
    // The list goes to the store's top, so 30 words from 200 end at 229. The call also registers
    // it in storelists as number, count, first and last.
    loadlist(15, count, first, last);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(first, 200);
    EXPECT_EQ(last, 229);
    EXPECT_EQ(store.real(200), 11111.0f);
    EXPECT_EQ(store.real(201), 15.0f);
    EXPECT_EQ(store.real(204), -1.0f);
    for (int i = 5; i < 30; ++i) EXPECT_EQ(store.real(200 + i), float(100 + i));
    EXPECT_EQ(store.top, 200); // the caller moves the top
    ASSERT_EQ(storelists.n, 1);
    EXPECT_EQ(storelists.e[0], (std::array<int, 4>{15, 1, 200, 229}));

    // Loading again replaces the entry of the same number.
    store.top = 300;
    loadlist(15, count, first, last);
    ASSERT_EQ(storelists.n, 1);
    EXPECT_EQ(storelists.e[0][2], 300);
    int loaded = 0;
    // fetchlist takes the store address as an argument instead of using the top, and reports how
    // many words it loaded.
    fetchlist(15, count, 400, loaded);
    EXPECT_EQ(loaded, 30);
}

TEST_F(BsfLists, InitForgetsEveryList)
{
    for (int k : {1, 2, 3, 15}) storen(k, 25);
    ASSERT_EQ(fileword(1600), 1890 + 100);
    recio::closeunit(30);
    // With true, an existing file is started afresh and the result is 1, as for a new one. Space
    // is then given out from 1890 again, although four lists of 25 words had moved the free word
    // to 1990.
    EXPECT_EQ(openbsf(bin, true), 1);
    for (int k = 1; k <= 39; ++k) EXPECT_EQ(info(k).first, -1) << "list " << k;
    storen(2, 10);
    EXPECT_EQ(info(2).first, 1890);
}

TEST_F(BsfLists, SecondOpeningKeepsListsAndRestoresTheTitle)
{
    storen(13, 50);
    recio::closeunit(30);
    // A different title in memory shows that the one found after opening was read from the file.
    jobtitle = "Other";
    jobtitle.resize(80, ' ');
    EXPECT_EQ(openbsf(bin), 0);
    EXPECT_EQ(jobtitle.substr(0, 12), "Lists test  ");
    EXPECT_EQ(jobtitle.size(), 80u);
    EXPECT_EQ(info(13).first, 1890);
}

TEST_F(BsfLists, EachOpeningReadsItsOwnDirectory)
{
    // B holds list 5 only; A holds list 3. Opening B after A must answer
    // from B and must not carry A's directory into B.
    const fs::path a = file("a.bin"), b = bin;
    storen(5, 12);
    recio::closeunit(30);
    ASSERT_EQ(openbsf(a), 1);
    storen(3, 30);
    store.top = 500;
    int count, first, last;
    loadlist(3, count, first, last);
    recio::closeunit(30);

    EXPECT_EQ(openbsf(b), 0);
    EXPECT_EQ(info(3).first, -1);
    EXPECT_EQ(info(5).first, 1890);
    // Opening also empties the table of loaded lists and sets the top back to 1, because what the
    // store held belonged to A.
    EXPECT_EQ(storelists.n, 0);
    EXPECT_EQ(store.top, 1);
    storen(7, 10); // writes B's directory back
    recio::closeunit(30);
    EXPECT_EQ(openbsf(b), 0);
    EXPECT_EQ(info(3).first, -1);
    // List 5 takes 1890 to 1901, so list 7 follows at 1902. A free word carried over from A would
    // have given 1920.
    EXPECT_EQ(info(7).first, 1902);
}

TEST_F(BsfLists, InvalidListTypeInStorelistIsListedAndTheRunGoesOn)
{
    const fs::path lst = file("t.out");
    ASSERT_TRUE(recio::openunit(6, lst.string(), recio::Status::unknown, recio::Form::formatted).ok());
    // storelist takes the five words, 1890 to 1894, even though the number is bad, but makes no
    // directory entry. Passing 0 straight to setdirentry ends the run instead, as the
    // DirectoryEntry0 case shows.
    storen(0, 5);
    recio::closeunit(6);
    EXPECT_EQ(slurp(lst), "\n      0 is not a valid list type\n");
    EXPECT_EQ(fileword(1600), 1895); // the space given is abandoned
    for (int k = 1; k <= 39; ++k) EXPECT_EQ(info(k).first, -1);
}

TEST_F(BsfLists, RegisteringBelowTheLimitPasses)
{
    // StoreLimit makes the same call one word higher, at 4996, and the run ends there; the two
    // tests together pin the limit.
    store.top = 4995;
    reglist(12, 1, 4995, 5000);
    EXPECT_EQ(storelists.n, 1);
}

// Failure texts: each call ends the run in a child process.
struct Failure {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::function<void(const fs::path&)> act; // given the file on unit 30
    const char* text;
    const char* before; // a listing line that must precede the message, or ""
};

// Without this GoogleTest would describe a failing case by its raw bytes.
void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class BsfFailuresDeathTest : public BsfLists, public ::testing::WithParamInterface<Failure> {};

TEST_P(BsfFailuresDeathTest, EndTheRunWithTheirText)
{
    const Failure& f = GetParam();
    Child c = dies([&] { f.act(bin); });
    expectfatal(c, f.text);
    if (*f.before) {
        // The extra line says what was wrong with the list, so it has to stand before the error
        // banner.
        const std::size_t pos = c.listing.find(f.before);
        EXPECT_NE(pos, std::string::npos) << c.listing;
        EXPECT_LT(pos, c.listing.find(" >>>>>>> ERROR <<<<<<< "));
    }
}

// Fetches list k to store address 1. The callers expect the run to end inside fetchlist, so the
// results are dropped.
void fetchmissing(listtype k)
{
    int count = 0, loaded = 0;
    fetchlist(k, count, 1, loaded);
}

// Stores a sound list of 40 words, overwrites one word of the file and fetches the list. Resetting
// loaded keeps the directory in memory from hiding the damage. The cases use entry 4, where
// offsets 2 to 5 are first, last, header length and length; a length of 41 is one more than the
// words 1890 to 1929 can hold.
void damagedword(int address, std::int32_t value, listtype k)
{
    storen(k, 40);
    bsfput(address, &value, 1);
    bsfflush();
    bsfdir.loaded = -1;
    fetchmissing(k);
}

// Overwrites the next-free word, then stores a list that needs new space. The length matters for
// the high case: 2147483000 + 2000 passes 2147483647, the largest 32-bit integer, while a list of
// 100 words would still fit.
void freeword(std::int32_t value)
{
    bsfput(kHdrAddr, &value, 1);
    bsfflush();
    store.top = store.base;
    putlisthdr(1);
    storelist(1, 2000);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BsfFailuresDeathTest,
    ::testing::Values(
        Failure{"MissingList1", [](const fs::path&) { fetchmissing(1); },
                "No cell parameters stored in direct access file.  (list  1)", ""},
        Failure{"MissingList6", [](const fs::path&) { fetchmissing(6); },
                "Garbage stored in direct access file.  (list  6)", ""},
        Failure{"MissingList12ByLoad",
                [](const fs::path&) {
                    int c, f, l;
                    loadlist(12, c, f, l);
                },
                "Garbage stored in direct access file.  (list 12)", ""},
        Failure{"WrongNumberInWord2",
                [](const fs::path&) {
                    store.top = 1;
                    // Built as list 13 but stored as 12, so word 2 of the list disagrees with the
                    // entry it is fetched by.
                    putlisthdr(13);
                    storelist(12, 20);
                    fetchmissing(12);
                },
                "Garbage stored in direct access file.  (list 12)",
                " requested list  12 has been corrupted"},
        Failure{"StoreLimit",
                [](const fs::path&) {
                    store.top = 4996;
                    reglist(12, 1, 4996, 5000);
                },
                "1***store overflow*** (list type   12)", ""},
        Failure{"DirectoryEntry40", [](const fs::path&) { setdirentry(40, 1, 1890, 1900, 0, 11); },
                "     40 is not a valid list type", ""},
        Failure{"DirectoryEntry0", [](const fs::path&) { setdirentry(0, 1, 1890, 1900, 0, 11); },
                "      0 is not a valid list type", ""},
        Failure{"DirectoryMarkOnDisc",
                [](const fs::path& p) {
                    // A sound directory begins with 10000. The file is closed and the state reset
                    // so that bsfstart has to meet the changed mark in the file.
                    const std::int32_t bad = 9999;
                    bsfput(1650, &bad, 1);
                    bsfflush();
                    recio::closeunit(30);
                    bsfreset();
                    recio::openunit(30, p.string(), recio::Status::old,
                                    recio::Form::unformatted, recio::Access::direct);
                    bsfstart(false);
                },
                " The binary structure file has been corrupted", ""},
        Failure{"FetchPastTheStore",
                [](const fs::path&) {
                    // The list is sound; only about 100 words are left at the target address for
                    // its 200.
                    storen(3, 200);
                    int count = 0, loaded = 0;
                    fetchlist(3, count, kStoreWords - 100, loaded);
                },
                "1***store overflow*** (list type    3)", ""},
        Failure{"BuildPastTheStore",
                [](const fs::path&) {
                    // The five words of a list header do not fit from here, so building the list
                    // already ends the run.
                    store.top = kStoreWords - 2;
                    putlisthdr(15);
                },
                "1***store overflow*** (list type   15)", ""},
        Failure{"StorePastTheStore",
                [](const fs::path&) {
                    // Here the header still fits, but the 20 words to be stored do not.
                    store.top = kStoreWords - 10;
                    putlisthdr(1);
                    storelist(1, 20);
                },
                "1***store overflow*** (list type    1)", ""},
        // Entries that point outside the space the file has given out.
        Failure{"EntryBeforeTheLists", [](const fs::path&) { damagedword(1650 + 6 * 4 + 2, 1000, 4); },
                " The binary structure file has been corrupted", ""},
        Failure{"EntryPastTheFreeWord", [](const fs::path&) { damagedword(1650 + 6 * 4 + 3, 900000, 4); },
                " The binary structure file has been corrupted", ""},
        Failure{"EntryLongerThanItsSpace", [](const fs::path&) { damagedword(1650 + 6 * 4 + 5, 41, 4); },
                " The binary structure file has been corrupted", ""},
        // A next-free word below the lists, or so high that a list would
        // pass the largest word address.
        Failure{"FreeWordBeforeTheLists", [](const fs::path&) { freeword(1000); },
                " The binary structure file has been corrupted", ""},
        Failure{"FreeWordNearTheLargestAddress", [](const fs::path&) { freeword(2147483000); },
                " The binary structure file has been corrupted", ""},
        Failure{"HeaderLongerThanList", [](const fs::path&) { damagedword(1650 + 6 * 4 + 4, 41, 4); },
                " The binary structure file has been corrupted", ""}),
    [](const ::testing::TestParamInfo<Failure>& i) { return std::string(i.param.name); });

// Record lists.

// Writes record list k with nrec records of reclen words (record r holds
// r * 100 + word number) after a header of hdrlen words.
void writereclist(Recreader& st, listtype k, int rectype, int reclen, int nrec, int hdrlen)
{
    store.top = store.base;
    putlisthdr(k);
    putrechdr(store.top, rectype, reclen, nrec, hdrlen);
    // putlisthdr and putrechdr have set words 1 to 10; each later header word holds its own
    // number. Words count from 1, hence the - 1.
    for (int i = 11; i <= hdrlen; ++i) store.setreal(store.top + i - 1, float(i));
    recliststart(st, k, store.top);
    std::vector<std::uint32_t> rec(reclen);
    for (int r = 1; r <= nrec; ++r) {
        // Records are passed as raw 32-bit words, so the real's bits are copied unchanged. Word 2
        // of record 3 is 302.
        for (int w = 0; w < reclen; ++w) rec[w] = std::bit_cast<std::uint32_t>(float(r * 100 + w + 1));
        reclistput(st, rec.data());
    }
    // The number of records put must equal the nrec given in the header by now, or the run ends.
    reclistend(st);
}

struct RecCase {
    listtype k;
    // The header length comes before the record count here, while writereclist takes them the
    // other way round.
    int rectype, reclen, hdrlen, nrec;
};

void PrintTo(const RecCase& c, std::ostream* os)
{
    *os << "list " << c.k << ", " << c.nrec << " records of " << c.reclen;
}

class BsfRecordLists : public BsfLists, public ::testing::WithParamInterface<RecCase> {};

TEST_P(BsfRecordLists, LengthEntryAndEndRecord)
{
    const RecCase c = GetParam();
    writereclist(c.k == 12 || c.k == 32 ? patreader : reflreader, c.k, c.rectype, c.reclen, c.nrec,
                 c.hdrlen);
    // The one extra record is the end record: 3 records of 11 words after a header of 190 make 190
    // + 4 * 11 = 234.
    const int length = c.hdrlen + (c.nrec + 1) * c.reclen;
    const Entry e = info(c.k);
    EXPECT_EQ(e.first, 1890);
    EXPECT_EQ(e.length, length);
    EXPECT_EQ(e.hdrlen, c.hdrlen);
    EXPECT_EQ(e.last, 1890 + length - 1);
    EXPECT_EQ(fileword(1600), 1890 + length);

    const float hdr[10] = {11111.0f, float(c.k), 1.0f, 0.0f, -1.0f, float(c.rectype),
                           float(c.reclen), float(c.nrec), 0.0f, float(c.hdrlen)};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(filereal(1890 + i), hdr[i]) << "header word " << i + 1;

    const int end = 1890 + c.hdrlen + c.nrec * c.reclen;
    // The end mark is the integer 11111, unlike the real 11111 that opens a list. Read as a real,
    // its exponent bits are all zero, which makes it subnormal, so the two cannot be confused.
    EXPECT_EQ(fileword(end), 11111);
    const float asreal = filereal(end);
    EXPECT_EQ(std::fpclassify(asreal), FP_SUBNORMAL);
    EXPECT_NE(asreal, 11111.0f);
    for (int w = 1; w < c.reclen; ++w) {
        // After its mark the end record repeats the last record written, so word 2 is 302 after
        // three records; with no records it is zero.
        const float want = c.nrec == 0 ? 0.0f : float(c.nrec * 100 + w + 1);
        EXPECT_EQ(filereal(end + w), want) << "end record word " << w + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, BsfRecordLists,
                         ::testing::Values(RecCase{12, 12, 11, 190, 3}, RecCase{12, 12, 11, 190, 0},
                                           RecCase{6, 7, 17, 22, 3}, RecCase{36, 7, 17, 22, 0},
                                           RecCase{32, 12, 11, 190, 1}));

TEST_F(BsfLists, RecordListRewrittenInPlaceAndMovedWhenLonger)
{
    writereclist(reflreader, 6, 7, 17, 5, 22);
    // Five records took 22 + 6 * 17 = 124 words, up to 2013. Two records need 73 and stay in
    // place, which makes 73 the length the next store is measured against.
    writereclist(reflreader, 6, 7, 17, 2, 22);
    Entry e = info(6);
    EXPECT_EQ(e.first, 1890);
    EXPECT_EQ(e.count, 2);
    EXPECT_EQ(e.length, 22 + 3 * 17);
    EXPECT_EQ(filereal(1892), 2.0f);
    // Four records need 107 words, more than 73, so the list moves to 2014 although the old place
    // once held 124.
    writereclist(reflreader, 6, 7, 17, 4, 22);
    e = info(6);
    EXPECT_EQ(e.first, 1890 + 22 + 6 * 17);
    EXPECT_EQ(e.count, 3);
}

TEST_F(BsfLists, PatternRecordsGiveSixWordsThenZeros)
{
    writereclist(patreader, 12, 12, 11, 3, 190);
    store.top = store.base;
    reclistopen(patreader, 12);
    EXPECT_EQ(patreader.first, 1890);
    EXPECT_EQ(patreader.next, 1890 + 190);
    // The header is loaded at the top and the record buffer comes straight after it, so anything
    // else put in the store must lie beyond both.
    EXPECT_EQ(patreader.buf, store.base + 190);
    EXPECT_EQ(patreader.reclen, 11);
    EXPECT_EQ(store.real(store.base + 10), 11.0f); // the list's own settings came with the header
    for (int r = 1; r <= 3; ++r) {
        std::uint32_t rec[9];
        // Filling the array with ones first shows that getpatrec itself writes the zeros in words
        // 7 to 9.
        std::fill(std::begin(rec), std::end(rec), 0xFFFFFFFFu);
        getpatrec(rec);
        for (int w = 0; w < 6; ++w) EXPECT_EQ(std::bit_cast<float>(rec[w]), float(r * 100 + w + 1));
        for (int w = 6; w < 9; ++w) EXPECT_EQ(rec[w], 0u) << "record " << r << " word " << w + 1;
    }
    EXPECT_EQ(patreader.done, 3);
    int count = 0, loaded = 0;
    fetchlist(12, count, 1000, loaded);
    // The minus sign tells the caller that the 190 words are a header and that the records must be
    // read one by one.
    EXPECT_EQ(loaded, -190); // a record list loads its header only
}

TEST_F(BsfLists, ReflectionRecordsComeWhole)
{
    writereclist(reflreader, 36, 7, 17, 2, 22);
    store.top = store.base;
    reclistopen(reflreader, 36);
    for (int r = 1; r <= 2; ++r) {
        std::uint32_t rec[17];
        getreflrec(rec);
        for (int w = 0; w < 17; ++w) EXPECT_EQ(std::bit_cast<float>(rec[w]), float(r * 100 + w + 1));
    }
    std::uint32_t endrec[17];
    // A third read after two records gives the end record, so a caller can stop on the integer
    // 11111 in word 1 without knowing the count.
    getreflrec(endrec);
    EXPECT_EQ(endrec[0], 11111u);
}

// The cases that end the run in a child process.
using BsfListsDeathTest = BsfLists;

TEST_F(BsfListsDeathTest, RecordCountMustMatchTheHeader)
{
    Child more = dies([] {
        store.top = 1;
        putlisthdr(6);
        // The header promises one record and two are put. reclistend is never called, so the
        // surplus has to be caught while putting.
        putrechdr(1, 7, 17, 1, 22);
        recliststart(reflreader, 6, 1);
        std::uint32_t rec[17] = {};
        reclistput(reflreader, rec);
        reclistput(reflreader, rec);
    });
    expectfatal(more, " record list   6: header and records do not agree");
    Child fewer = dies([] {
        store.top = 1;
        putlisthdr(6);
        // Two records are promised and none is put, which can only show when the list is ended.
        putrechdr(1, 7, 17, 2, 22);
        recliststart(reflreader, 6, 1);
        reclistend(reflreader);
    });
    expectfatal(fewer, " record list   6: header and records do not agree");
}

} // namespace
