// Record I/O layer: every case of the golden table written by the Fortran
// oracle (tools/recio_oracle) run through readf/writef/readstr/writestr, then
// the unit table, internal files, unformatted and direct-access records, the
// program stop and the word packers.

#include "platform/recio.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace recio;

namespace {

// ---- the golden table ---------------------------------------------------------

// Values the oracle puts in the read items before each read.
constexpr int kIntSentinel = -999999;
// This value is a whole number small enough for a float to hold exactly, so checkread can compare
// after a cast to float. An expected value equal to a sentinel would look like an item that was
// never read.
constexpr double kRealSentinel = -999999.0;

// One value of the table. The field x serves both real types; checkread and checkwrite narrow it
// to float for type f.
struct Item {
    char type = 'i'; // i integer, d REAL*8, f REAL*4, c character
    long long i = 0;
    double x = 0;
    std::string text; // character value; its size is the item's length
};

// One read or write with what it must give. For a read the items are the expected values, for a
// write they are the input and out holds the expected records.
struct Step {
    std::string kind; // read, sread, write, swrite
    std::string fmt;
    size_t buflen = 0; // swrite: length of the internal file
    std::vector<Item> items;
    std::string result;
    std::vector<std::string> out;
};

// A case with its input records. They become the file on unit 20; an sread step takes the first of
// them as its internal file instead.
struct Case {
    std::string name;
    std::vector<std::string> in;
    std::vector<Step> steps;
};

// googletest finds this function by its argument type and prints the case's name in messages
// instead of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Takes everything from the first quote to the last, so quotes inside the text survive without
// escapes: the line in "say "hi"" gives say "hi". A line with no quote or just one gives an empty
// text.
std::string betweenquotes(const std::string& line)
{
    size_t a = line.find('"');
    size_t b = line.rfind('"');
    return a == std::string::npos || b == a ? std::string() : line.substr(a + 1, b - a - 1);
}

// Reads the table line by line, and each line adds to the newest case or to its newest step. The
// order is therefore part of the format: a case line comes first, a step line before its items,
// its result and its output. Lines with an unknown key are passed over.
std::vector<Case> loadcases()
{
    std::vector<Case> cases;
    std::ifstream f(VARDEL_SOURCE_DIR "/tests/golden/recio_cases.txt");
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream ws(line);
        std::string key;
        ws >> key;
        if (key == "case") {
            cases.emplace_back();
            ws >> cases.back().name;
            continue;
        }
        Case& c = cases.back();
        if (key == "in") {
            c.in.push_back(betweenquotes(line));
        } else if (key == "read" || key == "sread" || key == "write" || key == "swrite") {
            Step s;
            s.kind = key;
            // The buffer length stands between the key and the quoted format, so it is taken from
            // the stream, while the format is cut out of the whole line.
            if (key == "swrite") ws >> s.buflen;
            s.fmt = betweenquotes(line);
            c.steps.push_back(s);
        } else if (key == "i" || key == "d" || key == "f" || key == "c") {
            Item it;
            it.type = key[0];
            if (key == "i") {
                ws >> it.i;
            } else if (key == "c") {
                size_t len = 0;
                ws >> len;
                it.text = betweenquotes(line);
                // The declared length decides: a shorter text is filled up with blanks and a
                // longer one is cut. Trailing blanks thus need not be written in the table.
                it.text.resize(len, ' ');
            } else {
                std::string v;
                ws >> v;
                // strtod also takes notations such as hexadecimal floats and infinities, which
                // reading a double straight from the stream need not accept.
                it.x = std::strtod(v.c_str(), nullptr);
            }
            c.steps.back().items.push_back(it);
        } else if (key == "result") {
            ws >> c.steps.back().result;
        } else if (key == "out") {
            c.steps.back().out.push_back(betweenquotes(line));
        }
    }
    return cases;
}

// The names are the words used on the table's result lines, so outcomes can be compared as text.
const char* classname(IoClass c)
{
    switch (c) {
    case IoClass::ok: return "ok";
    case IoClass::eof: return "eof";
    case IoClass::conversion: return "conversion";
    case IoClass::other: return "other";
    }
    return "?";
}

// Each test gets a directory of its own as the current directory (fort.N
// files land there), removed afterwards.
class RecioDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_ = fs::current_path();
        // The process number keeps test programs that run side by side apart. A parameterised test
        // has a slash in its name, which adds a directory level, so create_directories is needed
        // to make the parent as well. Remains of an earlier run under the same name are removed
        // first.
        dir_ = fs::temp_directory_path()
             / ("recio_" + std::to_string(::getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override
    {
        // The units live in a table that outlasts a test, so all those used in this file are
        // closed here, even after a failed assertion. A new test that opens another number should
        // add it to the list; closing an unconnected unit does no harm.
        for (int u : {6, 20, 21, 30, 31, 32, 33, 40, 47, 48}) closeunit(u);
        // The current directory is changed back before the test's own directory is deleted, so the
        // process is never left standing in a directory that is gone.
        fs::current_path(home_);
        fs::remove_all(dir_);
    }
    static void writefile(const std::string& name, const std::string& text)
    {
        // Binary mode keeps CR and LF as given, which the tests of record ends depend on. The
        // temporary stream is closed at the end of the statement, so the text is on disc when the
        // function returns.
        std::ofstream(name, std::ios::binary) << text;
    }
    static std::string readfile(const std::string& name)
    {
        std::ifstream f(name, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    fs::path home_;
    fs::path dir_;
};

class GoldenCase : public RecioDir, public ::testing::WithParamInterface<Case> {};

// Runs one read step on a record source and compares items and outcome.
void checkread(const Step& s, const std::string* internal)
{
    // Each type has its own vector because the read items are pointers to typed variables. All
    // vectors are filled before the first address is taken in the second loop; a push_back after
    // that could move the elements and leave the pointers dangling.
    std::vector<int> iv;
    std::vector<double> dv;
    std::vector<float> fv;
    std::vector<std::string> cv;
    for (const Item& it : s.items) {
        if (it.type == 'i') iv.push_back(kIntSentinel);
        if (it.type == 'd') dv.push_back(kRealSentinel);
        if (it.type == 'f') fv.push_back(static_cast<float>(kRealSentinel));
        // A character item gets the length from the table, since the length of the target is part
        // of what the format works on.
        if (it.type == 'c') cv.push_back(std::string(it.text.size(), '#'));
    }
    std::vector<InItem> items;
    size_t ni = 0, nd = 0, nf = 0, nc = 0;
    for (const Item& it : s.items) {
        if (it.type == 'i') items.push_back(&iv[ni++]);
        if (it.type == 'd') items.push_back(&dv[nd++]);
        if (it.type == 'f') items.push_back(&fv[nf++]);
        if (it.type == 'c') items.push_back(&cv[nc++]);
    }
    // Without an internal text the step reads from unit 20, going on at the record where the step
    // before it stopped.
    IoResult r = internal ? readstr(*internal, s.fmt, items) : readf(20, s.fmt, items);
    EXPECT_STREQ(classname(r.cls), s.result.c_str()) << s.fmt;

    // Items completed: all for a whole read, else those before the first
    // item still holding its sentinel.
    int completed = 0;
    ni = nd = nf = nc = 0;
    bool stopped = false;
    // Every item is compared, also after a failed read, where those not reached must still hold
    // the expected leftover value. The loop also works out how many items were completed: once one
    // is unchanged, later ones no longer count.
    for (const Item& it : s.items) {
        bool changed = false;
        switch (it.type) {
        case 'i':
            EXPECT_EQ(iv[ni], it.i) << s.fmt << " item " << ni;
            changed = iv[ni++] != kIntSentinel;
            break;
        case 'd':
            EXPECT_EQ(dv[nd], it.x) << s.fmt << " item " << nd;
            changed = dv[nd++] != kRealSentinel;
            break;
        case 'f':
            EXPECT_EQ(static_cast<double>(fv[nf]), it.x) << s.fmt << " item " << nf;
            changed = fv[nf++] != static_cast<float>(kRealSentinel);
            break;
        default:
            EXPECT_EQ(cv[nc], it.text) << s.fmt;
            changed = cv[nc++].find('#') == std::string::npos;
            break;
        }
        if (!changed) stopped = true;
        if (!stopped) ++completed;
    }
    // A whole read may fetch a value that equals the sentinel or a text that contains "#", so for
    // "ok" the worked-out count is replaced by the full number.
    if (s.result == "ok") completed = static_cast<int>(s.items.size());
    EXPECT_EQ(r.items, completed) << s.fmt;
    if (s.result == "eof") {
        EXPECT_EQ(r.code, kEofCode);
    }
    if (s.result == "conversion") {
        EXPECT_EQ(r.code, kConversionCode);
    }
}

// Runs one write step. The items are passed with the type the table names, because the descriptor
// must fit the type: an integer given to an f descriptor is an error of its own.
void checkwrite(const Step& s)
{
    std::vector<OutItem> items;
    for (const Item& it : s.items) {
        if (it.type == 'i') items.push_back(static_cast<int>(it.i));
        if (it.type == 'd') items.push_back(it.x);
        if (it.type == 'f') items.push_back(static_cast<float>(it.x));
        if (it.type == 'c') items.push_back(std::string_view(it.text));
    }
    if (s.kind == "swrite") {
        // The buffer starts full of question marks, so any position that writestr neither writes
        // nor blanks shows up in the comparison.
        std::string buf(s.buflen, '?');
        IoResult r = writestr(buf, s.fmt, items);
        EXPECT_STREQ(classname(r.cls), s.result.c_str()) << s.fmt;
        ASSERT_EQ(s.out.size(), 1u);
        EXPECT_EQ(buf, s.out[0]) << s.fmt;
        return;
    }
    // The file is opened afresh with status unknown in every step, which replaces what an earlier
    // step wrote; got therefore holds the records of this step only. The unit is closed before the
    // file is read so that buffered records reach it.
    ASSERT_TRUE(openunit(21, "written.txt", Status::unknown, Form::formatted).ok());
    IoResult r = writef(21, s.fmt, items);
    closeunit(21);
    EXPECT_STREQ(classname(r.cls), s.result.c_str()) << s.fmt;
    std::ifstream f("written.txt");
    std::vector<std::string> got;
    for (std::string line; std::getline(f, line);) got.push_back(line);
    EXPECT_EQ(got, s.out) << s.fmt;
}

TEST_P(GoldenCase, MatchesOracle)
{
    const Case& c = GetParam();
    ASSERT_FALSE(c.steps.empty());
    std::string records;
    for (const std::string& r : c.in) records += r + "\n";
    writefile("input.txt", records);
    ASSERT_TRUE(openunit(20, "input.txt", Status::old, Form::formatted).ok());
    // The steps share the state of unit 20, so their order matters: a read that takes two records
    // leaves the third for the next step.
    for (const Step& s : c.steps) {
        if (s.kind == "read") checkread(s, nullptr);
        else if (s.kind == "sread") checkread(s, &c.in.at(0));
        else checkwrite(s);
    }
}

// The case names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Oracle, GoldenCase, ::testing::ValuesIn(loadcases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// ---- unit table -----------------------------------------------------------------

using RecioUnits = RecioDir;

TEST_F(RecioUnits, ScratchFileIsNamelessAndGoneAtClose)
{
    // A scratch unit takes no notice of the name it is given. The directory is looked at only
    // after the close, when nothing may be left in it.
    ASSERT_TRUE(openunit(30, "ignored", Status::scratch, Form::formatted).ok());
    EXPECT_TRUE(isconnected(30));
    EXPECT_EQ(unitname(30), "");
    ASSERT_TRUE(writef(30, "(a,i3)", {"x", 7}).ok());
    ASSERT_TRUE(rewindunit(30).ok());
    std::string line;
    ASSERT_TRUE(readline(30, line).ok());
    EXPECT_EQ(line, "x  7");
    EXPECT_TRUE(closeunit(30).ok());
    EXPECT_FALSE(isconnected(30));
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(RecioUnits, OldMustExist)
{
    IoResult r = openunit(31, "missing.txt", Status::old, Form::formatted);
    EXPECT_EQ(r.cls, IoClass::other);
    EXPECT_EQ(r.code, ENOENT);
    // A failed open must leave the unit free, not half connected. The code is the system's own
    // error number.
    EXPECT_FALSE(isconnected(31));
}

TEST_F(RecioUnits, UnknownCreatesAndReplaces)
{
    // The explicit length of 12 is needed because the string would otherwise end at its first NUL:
    // seven letters, three blanks and two NULs. Both kinds of filling are cut from the end of the
    // name.
    ASSERT_TRUE(openunit(32, std::string_view("new.txt   \0\0", 12), Status::unknown, Form::formatted).ok());
    EXPECT_EQ(unitname(32), "new.txt");
    ASSERT_TRUE(writeline(32, "first").ok());
    ASSERT_TRUE(closeunit(32).ok());
    EXPECT_EQ(readfile("new.txt"), "first\n");

    writefile("old.txt", "one\ntwo\nthree\n");
    // Status unknown opens an existing file at its start, and the first write cuts off the rest.
    // Otherwise "two" and "three" would still follow the new record.
    ASSERT_TRUE(openunit(32, "old.txt", Status::unknown, Form::formatted).ok());
    ASSERT_TRUE(writeline(32, "new").ok());
    ASSERT_TRUE(closeunit(32).ok());
    EXPECT_EQ(readfile("old.txt"), "new\n");
}

TEST_F(RecioUnits, WriteAfterReadEndsTheFileThere)
{
    writefile("seq.txt", "one\ntwo\nthree\n");
    ASSERT_TRUE(openunit(32, "seq.txt", Status::old, Form::formatted).ok());
    std::string line;
    ASSERT_TRUE(readline(32, line).ok());
    // The write lands after the one record read and ends the file there, as Fortran does for
    // sequential files: "three" is lost as well as "two".
    ASSERT_TRUE(writeline(32, "TWO").ok());
    ASSERT_TRUE(closeunit(32).ok());
    EXPECT_EQ(readfile("seq.txt"), "one\nTWO\n");
}

TEST_F(RecioUnits, CloseDeletesWhenAsked)
{
    ASSERT_TRUE(openunit(32, "gone.txt", Status::unknown, Form::formatted).ok());
    ASSERT_TRUE(writeline(32, "x").ok());
    ASSERT_TRUE(closeunit(32, true).ok());
    EXPECT_FALSE(fs::exists("gone.txt"));
    EXPECT_TRUE(closeunit(32).ok()); // closing an unconnected unit is harmless
}

TEST_F(RecioUnits, NamesFallBackToTheOneCaseInsensitiveMatch)
{
    fs::create_directory("sub");
    writefile("sub/Data.TXT", "d\n");
    writefile("Dup.txt", "1\n");
    writefile("DUP.txt", "2\n");
    writefile("Exact.txt", "e\n");
    writefile("EXACT.txt", "E\n");
    struct Row {
        const char* given;
        const char* resolved;
    } rows[] = {
        {"sub/data.txt  ", "sub/Data.TXT"}, // one match in its directory
        {"SUB/data.txt", "SUB/data.txt"},   // only the last part is matched
        {"dup.txt", "dup.txt"},             // two matches: no fallback
        {"EXACT.txt", "EXACT.txt"},         // the exact name wins
        {"  lead.txt", "  lead.txt"},       // leading blanks are part of the name
    };
    for (const Row& r : rows) EXPECT_EQ(resolvename(r.given), r.resolved) << r.given;
    EXPECT_TRUE(fileexists("sub/DATA.txt   "));
    EXPECT_FALSE(fileexists("dup.txt"));
    ASSERT_TRUE(openunit(33, "./sub/data.txt", Status::old, Form::formatted).ok());
    std::string line;
    ASSERT_TRUE(readline(33, line).ok());
    EXPECT_EQ(line, "d");
    // The unit is still connected to another file here, and the open must report the missing name
    // all the same.
    EXPECT_EQ(openunit(33, "dup.txt", Status::old, Form::formatted).code, ENOENT);
}

TEST_F(RecioUnits, UnopenedUnitUsesFortN)
{
    // A write to a unit that was never opened creates fort.N, with N the unit number. A read does
    // not create the file but fails with the system's code for a missing one.
    ASSERT_TRUE(writef(47, "(i3)", {5}).ok());
    EXPECT_EQ(unitname(47), "fort.47");
    closeunit(47);
    EXPECT_EQ(readfile("fort.47"), "  5\n");
    int v = 0;
    IoResult r = readf(48, "(i3)", {&v});
    EXPECT_EQ(r.cls, IoClass::other);
    EXPECT_EQ(r.code, ENOENT);
}

TEST_F(RecioUnits, Unit6IsStandardOutputExceptWhileAFileIsOpen)
{
    ::testing::internal::CaptureStdout();
    writeline(6, "to stdout");
    // Opening unit 6 diverts it to the file, and closing it gives standard output back. The
    // captured text must hold the records written before and after but not the one in between.
    ASSERT_TRUE(openunit(6, "listing.out", Status::unknown, Form::formatted).ok());
    writef(6, "(a)", {"to file"});
    closeunit(6);
    writef(6, "(a,i2)", {"again", 1});
    // Records may still be waiting in a buffer, so they are flushed before the captured text is
    // fetched.
    flushall();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "to stdout\nagain 1\n");
    EXPECT_EQ(readfile("listing.out"), "to file\n");
}

TEST_F(RecioUnits, RecordsEndAtNewlineWithoutCarriageReturn)
{
    writefile("crlf.txt", "a\r\n\r\n  7\r\nlast");
    ASSERT_TRUE(openunit(20, "crlf.txt", Status::old, Form::formatted).ok());
    std::string line;
    for (const char* want : {"a", "", "  7"}) {
        ASSERT_TRUE(readline(20, line).ok());
        EXPECT_EQ(line, want);
    }
    ASSERT_TRUE(rewindunit(20).ok());
    int v = 0;
    // Each slash passes over one record: "a" and the empty one are skipped, and i3 reads the 7
    // from the third. The unit then stands at "last", which counts as a record although no line
    // end follows it.
    ASSERT_TRUE(readf(20, "(//i3)", {&v}).ok());
    EXPECT_EQ(v, 7);
    ASSERT_TRUE(readline(20, line).ok());
    EXPECT_EQ(line, "last");
    IoResult r = readline(20, line);
    EXPECT_EQ(r.cls, IoClass::eof);
    EXPECT_EQ(r.code, kEofCode);
}

// LF, CR LF and a lone CR all end a record; a CR LF pair is one end, not two.
TEST_F(RecioUnits, RecordEndsOfEveryLineConvention)
{
    struct Case {
        const char* text;
        std::vector<std::string> records;
    };
    // The line end after the last record does not open another, empty one: a lone CR is one empty
    // record and then the end of the file. LF followed by CR, unlike CR LF, is two ends, so
    // "a\n\rb\r" has an empty record in the middle.
    const Case cases[] = {
        {"5.00 177\r5.02 182\r", {"5.00 177", "5.02 182"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\r\nb\n", {"a", "b"}},
        {"a\n\rb\r", {"a", "", "b"}},
        {"\r", {""}},
    };
    for (const Case& c : cases) {
        writefile("ends.txt", c.text);
        ASSERT_TRUE(openunit(20, "ends.txt", Status::old, Form::formatted).ok());
        std::string line;
        for (const std::string& want : c.records) {
            ASSERT_TRUE(readline(20, line).ok()) << c.text;
            EXPECT_EQ(line, want);
        }
        EXPECT_EQ(readline(20, line).cls, IoClass::eof) << c.text;
        closeunit(20);
    }
    // list-directed reading of two numbers per record across lone CRs
    writefile("ends.txt", "  5.000   58\r  5.020  174\r");
    ASSERT_TRUE(openunit(20, "ends.txt", Status::old, Form::formatted).ok());
    double t = 0, y = 0;
    // Each list-directed read uses up one record, so the second call must give the numbers after
    // the first CR. If a lone CR were not a record end, the second read would find nothing left.
    ASSERT_TRUE(readf(20, "*", {&t, &y}).ok());
    ASSERT_TRUE(readf(20, "*", {&t, &y}).ok());
    EXPECT_DOUBLE_EQ(t, 5.02);
    EXPECT_DOUBLE_EQ(y, 174.0);
    closeunit(20);
}

// ---- format texts and internal files ------------------------------------------

TEST(RecioFormat, BadFormatTextsAreErrorsNotCrashes)
{
    // Each text breaks the grammar in its own way: a parenthesis missing at either end, an unknown
    // letter, a width or digit count left out, an open quote, a negative skip, column 0 where
    // columns count from 1, or no text at all. Reading and writing must both give the format code.
    const char* bad[] = {"(3i4", "3i4)", "(q5)", "(i)", "(f8.)", "('open)", "(-2x)", "(3(i2)", "(t0,i2)", ""};
    for (const char* f : bad) {
        std::string buf(10, ' ');
        IoResult w = writestr(buf, f, {1});
        EXPECT_EQ(w.cls, IoClass::other) << f;
        EXPECT_EQ(w.code, kFormatCode) << f;
        int v = 0;
        IoResult r = readstr("123", f, {&v});
        EXPECT_EQ(r.code, kFormatCode) << f;
    }
}

TEST(RecioFormat, DeeplyNestedGroups)
{
    // A hundred levels read as the bare descriptor; far deeper ones are a bad
    // format, not a stack overflow.
    auto nested = [](int levels) {
        // Wraps the descriptor in the given number of groups inside the outer pair, so nested(2)
        // is "(((f8.1)))". The limit lies between 100 and 101, and the length of 200000 would
        // exhaust the stack if every level were followed by recursion.
        return "(" + std::string(levels, '(') + "f8.1" + std::string(levels, ')') + ")";
    };
    double v = 0;
    ASSERT_TRUE(readstr("    12.5", nested(100), {&v}).ok());
    EXPECT_DOUBLE_EQ(v, 12.5);
    for (int levels : {101, 200000}) {
        EXPECT_EQ(readstr("    12.5", nested(levels), {&v}).code, kFormatCode) << levels;
        std::string buf(10, ' ');
        EXPECT_EQ(writestr(buf, nested(levels), {1.5}).code, kFormatCode) << levels;
    }
}

TEST(RecioFormat, ItemsThatDoNotFitTheDescriptor)
{
    std::string buf(10, ' ');
    struct Row {
        const char* fmt;
        OutItem item;
    } rows[] = {{"(f8.2)", 1}, {"(i5)", 1.5}, {"(a5)", 2}, {"(i5)", std::string_view("x")}};
    for (const Row& r : rows) EXPECT_EQ(writestr(buf, r.fmt, {r.item}).code, kFormatCode) << r.fmt;
    double d = 0;
    EXPECT_EQ(readstr("  12", "(i4)", {&d}).code, kFormatCode);
    // Items left over and a format without data descriptors would never end.
    EXPECT_EQ(writestr(buf, "('x')", {1}).code, kFormatCode);
    // The 1 goes to i2. For the 2 the format starts again at its last group, as Fortran
    // prescribes, and that group has only a literal text, so no descriptor would ever take the
    // item.
    EXPECT_EQ(writestr(buf, "(i2,2('x'))", {1, 2}).code, kFormatCode);
}

TEST(RecioFormat, InternalWriteMustFitItsBuffer)
{
    std::string buf(5, ' ');
    // The field of six does not fit into five characters. The second format fails for another
    // reason: its slash starts a second record, and a single string is only one. A shorter record
    // is filled up with blanks to the buffer's length.
    EXPECT_EQ(writestr(buf, "(i6)", {1}).cls, IoClass::other);
    EXPECT_EQ(writestr(buf, "(i1/i1)", {1, 2}).cls, IoClass::other);
    ASSERT_TRUE(writestr(buf, "(i2)", {42}).ok());
    EXPECT_EQ(buf, "42   ");
}

TEST(RecioFormat, ListDirectedWriteSeparatesItemsByBlanks)
{
    // The buffer starts empty and is as long as the record afterwards, so a list-directed write
    // sets the length itself, unlike the writes with a format above, which must fit what they are
    // given.
    std::string buf;
    ASSERT_TRUE(writestr(buf, "*", {1, 2.5, 3.0f, std::string_view("abc"), -4}).ok());
    EXPECT_EQ(buf, " 1 2.5 3. abc -4");
}

TEST(RecioFormat, EmptyCharacterItemTakesTheWholeField)
{
    // An empty string has no length of its own and takes that of the field: three characters for
    // a3, and for a without a width the rest of the record, blanks included. Strings that already
    // have a length are tested through the golden table.
    std::string a, b;
    ASSERT_TRUE(readstr("abc  defg", "(a3,a)", {&a, &b}).ok());
    EXPECT_EQ(a, "abc");
    EXPECT_EQ(b, "  defg");
}

// ---- unformatted and direct-access records -------------------------------------

TEST_F(RecioUnits, UnformattedSequentialRecords)
{
    ASSERT_TRUE(openunit(40, "", Status::scratch, Form::unformatted).ok());
    std::vector<std::int32_t> a{1, -2, 3}, b{7, 8};
    ASSERT_TRUE(writeu(40, a).ok());
    ASSERT_TRUE(writeu(40, b).ok());
    ASSERT_TRUE(rewindunit(40).ok());
    // rb is shorter than the second record on purpose. The read takes the first word and passes
    // over the other, so the next read finds the end of the file and not the 8.
    std::vector<std::int32_t> ra(3), rb(1);
    ASSERT_TRUE(readu(40, ra).ok());
    EXPECT_EQ(ra, a);
    ASSERT_TRUE(readu(40, rb).ok()); // part of a record; the rest is skipped
    EXPECT_EQ(rb[0], 7);
    EXPECT_EQ(readu(40, rb).cls, IoClass::eof);
    ASSERT_TRUE(rewindunit(40).ok());
    std::vector<std::int32_t> big(4);
    // The first record has three words, and a request for four must fail instead of running on
    // into the next record.
    EXPECT_EQ(readu(40, big).cls, IoClass::other); // more words than the record holds
    EXPECT_EQ(writeline(40, "text").cls, IoClass::other);
}

TEST_F(RecioUnits, DirectAccessRecords)
{
    std::vector<std::int32_t> one(kRecordWords), three(kRecordWords);
    for (int i = 0; i < kRecordWords; ++i) {
        one[static_cast<size_t>(i)] = i + 1;
        three[static_cast<size_t>(i)] = -i;
    }
    ASSERT_TRUE(openunit(30, "direct.bin", Status::unknown, Form::unformatted, Access::direct).ok());
    ASSERT_TRUE(writerec(30, 1, one).ok());
    ASSERT_TRUE(writerec(30, 3, three).ok());
    ASSERT_TRUE(closeunit(30).ok());
    // Three records make 6144 bytes, that is 2048 bytes or 512 words each. Record 2 was never
    // written, but its place exists and must read as zeros.
    EXPECT_EQ(fs::file_size("direct.bin"), 6144u);

    ASSERT_TRUE(openunit(30, "direct.bin", Status::old, Form::unformatted, Access::direct).ok());
    std::vector<std::int32_t> got(kRecordWords, 99);
    ASSERT_TRUE(readrec(30, 2, got).ok());
    EXPECT_EQ(got, std::vector<std::int32_t>(kRecordWords, 0));
    ASSERT_TRUE(readrec(30, 3, got).ok());
    EXPECT_EQ(got, three);
    // The buffer is filled again so that the check after the failed read proves that a record
    // beyond the end leaves the caller's words alone.
    std::fill(got.begin(), got.end(), 99);
    IoResult r = readrec(30, 4, got);
    EXPECT_EQ(r.cls, IoClass::other);
    EXPECT_GT(r.code, 0);
    EXPECT_EQ(got[0], 99);
    // Records count from 1, so 0 is refused, as is a block longer than one record. The file size
    // at the end shows that the refused record 5 did not lengthen the file.
    EXPECT_EQ(readrec(30, 0, got).cls, IoClass::other);
    std::vector<std::int32_t> toolong(kRecordWords + 1);
    EXPECT_EQ(writerec(30, 5, toolong).cls, IoClass::other);
    std::vector<std::int32_t> part{5, 6};
    ASSERT_TRUE(writerec(30, 2, part).ok()); // a short record is padded with zeros
    ASSERT_TRUE(readrec(30, 2, got).ok());
    EXPECT_EQ(got[0], 5);
    EXPECT_EQ(got[2], 0);
    EXPECT_EQ(fs::file_size("direct.bin"), 6144u);
}

// A file on a full disc: the write that no longer fits fails, and so do the
// flush and the close of its unit, whatever the buffering kept back; the
// file keeps the records written before.
TEST_F(RecioUnits, FullDiscFailsTheWriteTheFlushAndTheClose)
{
    fillafter("full.txt", 10);
    ASSERT_TRUE(openunit(32, "full.txt", Status::unknown, Form::formatted).ok());
    // The limit stays with the unit that was opened under it, and this call lifts it for later
    // opens. "first" takes 6 of the 10 bytes with its line end. "second" would need 7 more and
    // fails. "3" would need only 2 but must fail too, because the error stays with the unit.
    fillafter("", -1);
    ASSERT_TRUE(writeline(32, "first").ok());
    EXPECT_EQ(writeline(32, "second").code, ENOSPC);
    EXPECT_EQ(writeline(32, "3").code, ENOSPC); // fits, but the disc is full
    EXPECT_EQ(flushunit(32).code, ENOSPC);
    EXPECT_EQ(closeunit(32).code, ENOSPC);
    EXPECT_EQ(readfile("full.txt"), "first\n");
}

// A device takes records as they come: nothing to cut before the first
// write, and a device that is full fails when the records reach it.
TEST_F(RecioUnits, DeviceTakesWritesAndReportsItsFailures)
{
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(openunit(32, "/dev/null", Status::unknown, Form::formatted).ok());
    EXPECT_TRUE(writeline(32, "gone").ok());
    EXPECT_TRUE(flushunit(32).ok());
    EXPECT_TRUE(closeunit(32).ok());
    ASSERT_TRUE(openunit(32, "/dev/full", Status::unknown, Form::formatted).ok());
    // The write only reaches the buffer and succeeds; the device refuses the data when the flush
    // passes them on, and the close must not hide that.
    EXPECT_TRUE(writeline(32, "kept back in the buffer").ok());
    EXPECT_EQ(flushunit(32).code, ENOSPC);
    EXPECT_FALSE(closeunit(32).ok());
}

// ---- program stop ------------------------------------------------------------------

using RecioStop = RecioDir;

TEST_F(RecioStop, UnitsClosedAndStatusZeroOnlyForOK)
{
    struct Row {
        const char* text;
        // Only the exact text "OK" gives status 0. "OKAY" and the empty text are there to catch a
        // test for a prefix or for any text at all.
        int status;
    } rows[] = {{"OK", 0}, {"inv3x3: singular matrix", 1}, {" OVERFLOW in sortrefD", 1}, {"", 1}, {"OKAY", 1}};
    for (const Row& r : rows) {
        openunit(32, "unit.txt", Status::unknown, Form::formatted);
        writeline(32, "buffered");
        try {
            // stopwith leaves by throwing, so the line after it is reached only if no stop came.
            // The units must already be closed when the exception arrives, which the checks after
            // the handler confirm.
            stopwith(r.text);
            ADD_FAILURE() << "no stop: " << r.text;
        } catch (const Stop& s) {
            EXPECT_EQ(s.text, r.text);
            EXPECT_EQ(s.status, r.status) << r.text;
        }
        EXPECT_FALSE(isconnected(32));
        EXPECT_EQ(readfile("unit.txt"), "buffered\n"); // flushed and closed
    }
}

// A file that cannot take what was written to it is no OK end: the stop
// names the file and the reason; a stop in error keeps its own text.
TEST_F(RecioStop, FileLostAtTheCloseTurnsOKIntoAnError)
{
    for (const char* text : {"OK", " Error"}) {
        // The record is longer than the 4 bytes allowed, so it is lost at the latest when the stop
        // closes the unit. The limit is lifted right after the open so that it does not reach
        // other files.
        fillafter("last.txt", 4);
        openunit(32, "last.txt", Status::unknown, Form::formatted);
        fillafter("", -1);
        writeline(32, "too long for the disc");
        try {
            stopwith(text);
            ADD_FAILURE() << "no stop: " << text;
        } catch (const Stop& s) {
            const std::string lost = "Cannot write last.txt: " + std::string(std::strerror(ENOSPC));
            EXPECT_EQ(s.text, std::string(text) == "OK" ? lost : std::string(text));
            EXPECT_EQ(s.status, 1) << text;
        }
        EXPECT_FALSE(isconnected(32));
    }
}

TEST_F(RecioStop, TextOnItsOwnLineOnStandardOutput)
{
    // Order matters here. Pending output is flushed to the real standard output, and descriptor 1
    // is duplicated before freopen takes it over. The stop text is flushed before dup2 puts the
    // old descriptor back; otherwise it would end up on the real output instead of in the file.
    std::fflush(stdout);
    const int saved = dup(1);
    ASSERT_TRUE(std::freopen("stop.out", "w", stdout));
    writestop(Stop{" Error", 1});
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    EXPECT_EQ(readfile("stop.out"), " Error\n");
}

// ---- confinement and locks --------------------------------------------------------

TEST_F(RecioDir, ConfinedOpensStayInsideTheRoot)
{
    fs::create_directories("root/sub");
    writefile("outside.pha", "cell 5 5 5 90 90 90\n");
    // Two ways out that the name alone does not show: a link to a file outside the root and a link
    // to the directory above it. The path has to be judged by where it leads, since
    // "root/sub/../new2.txt" contains ".." and still stays inside.
    fs::create_symlink(fs::absolute("outside.pha"), "root/link.pha");
    fs::create_directory_symlink(fs::absolute("."), "root/up");
    confine("root");
    struct Row {
        std::string name;
        Status status;
        bool opens;
    } rows[] = {
        {"root/sub/new.txt", Status::unknown, true},
        {"root/sub/../new2.txt", Status::unknown, true},
        {"root/../x.bin", Status::unknown, false},
        {fs::absolute("y.bin").string(), Status::unknown, false},
        {"root/link.pha", Status::old, false},
        {"root/up/z.bin", Status::unknown, false},
    };
    for (const Row& r : rows) {
        const IoResult res = openunit(20, r.name, r.status, Form::formatted);
        EXPECT_EQ(res.ok(), r.opens) << r.name;
        if (!r.opens) {
            EXPECT_EQ(res.code, EACCES) << r.name;
        }
        closeunit(20);
    }
    // The confinement is global, so it is lifted before the remaining checks and does not reach
    // other tests. The refused opens must neither have created a file nor touched the one outside.
    confine("");
    EXPECT_FALSE(fs::exists("x.bin"));
    EXPECT_FALSE(fs::exists("y.bin"));
    EXPECT_FALSE(fs::exists("z.bin"));
    EXPECT_EQ(readfile("outside.pha"), "cell 5 5 5 90 90 90\n");
    EXPECT_TRUE(openunit(20, "root/link.pha", Status::old, Form::formatted).ok()); // lifted
}

TEST_F(RecioDir, SecondLockOnAFileFailsAtOnce)
{
    writefile("held.out", "kept\n");
    ASSERT_TRUE(openunit(20, "held.out", Status::old, Form::formatted).ok());
    ASSERT_TRUE(lockunit(20).ok());
    ASSERT_TRUE(openunit(21, "held.out", Status::old, Form::formatted).ok());
    // Two units are open on one file, and the second lock must report that the file is taken
    // instead of waiting, which would hang here because the same thread holds the first. Closing
    // unit 20 releases its lock.
    EXPECT_EQ(lockunit(21).code, EWOULDBLOCK);
    closeunit(20);
    EXPECT_TRUE(lockunit(21).ok()); // released with the unit
    EXPECT_EQ(readfile("held.out"), "kept\n");
}

// ---- packers -------------------------------------------------------------------------

TEST(RecioPack, CharactersInWordsFirstInLowestByte)
{
    // Builds the expected word by shifts, so the first character is in the lowest byte whatever
    // the byte order of the machine; "abcd" is 0x64636261. The cast to unsigned char keeps a
    // character such as '\xff' from being sign-extended into the bytes above it.
    auto word = [](char a, char b, char c, char d) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned char>(a))
                                         | static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8
                                         | static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16
                                         | static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24);
    };
    EXPECT_EQ(pack4("abcd"), word('a', 'b', 'c', 'd'));
    // Short texts are filled up with blanks, not zeros, and characters beyond the packer's own
    // width are dropped: four for pack4, two for pack2.
    EXPECT_EQ(pack4("ab"), word('a', 'b', ' ', ' '));
    EXPECT_EQ(pack4("abcdef"), word('a', 'b', 'c', 'd'));
    EXPECT_EQ(pack2("xyz"), word('x', 'y', ' ', ' '));
    EXPECT_EQ(pack1('q'), word('q', ' ', ' ', ' '));
    EXPECT_EQ(pack4("\xff\x80zz"), word('\xff', '\x80', 'z', 'z'));
    EXPECT_EQ(unpack4(word('S', 'i', '4', '+')), "Si4+");
    EXPECT_EQ(unpack2(pack2("Fe")), "Fe");
    EXPECT_EQ(unpack1(pack1('O')), 'O');
    // Bytes above 127 must survive the way into the word and back unchanged.
    EXPECT_EQ(unpack4(pack4("\xff\x80zz")), "\xff\x80zz");
}

} // namespace
