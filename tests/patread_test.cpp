// Pattern files: every layout, the grid and its limits, the end of the data,
// errors, empty counts and the absorption corrections.
#include "datahelp.hpp"

#include "records/datasettings.hpp"
#include "datain/patread.hpp"
#include "records/pattern.hpp"
#include "records/projopts.hpp"
#include "records/background.hpp"
#include "records/params.hpp"

#include <cmath>
#include <functional>

namespace {

using namespace datahelp;

// Counts 1, 2, 3, ... (or a given list) written n to a record.
std::string rows(const std::vector<double>& v, int n, const std::function<std::string(int, double)>& item)
{
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        out += item(int(i), v[i]);
        // A newline follows each nth item and the last one, so a short final record is still a
        // complete line: 25 values at 10 to a record give lines of 10, 10 and 5. An empty list
        // gives an empty string, and n must not be 0.
        out += (i + 1) % std::size_t(n) == 0 || i + 1 == v.size() ? "\n" : " ";
    }
    return out;
}

// With first left at 1, each value is its own position counting from 1. A test can then tell from
// a count how many values were skipped before it.
std::vector<double> ramp(int count, double first = 1.0)
{
    std::vector<double> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) v[std::size_t(i)] = first + i;
    return v;
}

// One row of the table in cases(). The rows are filled by position, so a field added or moved here
// shifts the meaning of each row below.
struct Case {
    const char* what;
    double min, max, step, lowcut;
    // type goes into projopts, sigma picks the reading function, and the other three are passed on
    // to it as arguments.
    int type, percount, readmode, caption, sigma;
    std::string format;
    std::string text; // the file
    int status;       // expected: 0 or -1
    // This and the four values after it are compared only when status is 0; in rows that expect -1
    // they are fillers.
    int npts;
    double first, last; // 2-theta of the first and last point
    double count1;      // counts of the first point
    double sigma1;
    // The first @ in a text stands for the full path of the pattern file, which is known only once
    // the fixture has its directory.
    std::vector<std::string> errors; // texts of the ERROR boxes
};

std::string plain(const std::vector<double>& v, int n)
{
    // The cast to int matters: std::to_string of a double would write 7.000000 instead of 7.
    return rows(v, n, [](int, double x) { return std::to_string(int(x)); });
}

std::vector<Case> cases()
{
    std::vector<Case> c;
    // (20 - 10) / 0.02 + 1 = 501 points, so the last 99 of the 600 values lie beyond the grid and
    // must not cause an error.
    c.push_back({"grid 10 to 20 step 0.02 takes 501 of 600 values", 10, 20, 0.02, 0, 2, 10, 2, 0, 0, "",
                 plain(ramp(600), 10), 0, 501, 10.0, 20.0, 1, 0, {}});
    // (15 - 10) / 0.02 = 250 values fall below the cut. The first one kept is therefore 251, and
    // 501 - 250 leaves 251 points as well.
    c.push_back({"low cut 15 skips 250 values", 10, 20, 0.02, 15, 2, 10, 2, 0, 0, "", plain(ramp(600), 10), 0,
                 251, 15.0, 20.0, 251, 0, {}});
    // The third record holds 5 of its 10 values. The maximum follows from the data: 10 + 24 * 0.02
    // = 10.48.
    c.push_back({"short last record", 10, 20, 0.02, 0, 2, 10, 2, 0, 0, "", plain(ramp(25), 10), 0, 25, 10.0,
                 10.48, 1, 0, {}});
    c.push_back({"non-numeric token ends the data", 10, 20, 0.02, 0, 2, 10, 2, 0, 0, "",
                 plain(ramp(30), 10) + "END OF DATA\n", 0, 30, 10.0, 10.58, 1, 0, {}});
    // Twelve values at five to a record need three records. The third counts as a full five points
    // although it holds only two values, hence 15 points and 10 + 14 * 0.02 = 10.28.
    c.push_back({"type 0 with a format text", 10, 20, 0.02, 0, 0, 5, 2, 0, 0, "(5f8.0)",
                 rows(ramp(12), 5, [](int, double x) {
                     char b[16];
                     std::snprintf(b, sizeof b, "%8.0f", x);
                     return std::string(b);
                 }),
                 0, 15, 10.0, 10.28, 1, 0, {}});
    // Two records of two pairs make 4 points, the missing last pair included. The first pair gives
    // count 10 and sigma 3.
    c.push_back({"type 0 pairs count, sigma", 10, 20, 0.02, 0, 0, 2, 2, 0, 1, "(4f8.1)",
                 "    10.0     3.0    20.0     4.0\n    30.0     5.0\n", 0, 4, 10.0, 10.06, 10, 3, {}});
    // The angles 55 to 57 lie far from the grid, so a reader that used them would fail the check
    // on the first and last 2-theta.
    c.push_back({"type 1: the 2-theta beside a count is ignored", 10, 20, 0.02, 0, 1, 2, 2, 0, 0, "",
                 "55.0 7\n56.0 8\n57.0 9\n", 0, 3, 10.0, 10.04, 7, 0, {}});
    c.push_back({"type 1 with sigmas", 10, 20, 0.02, 0, 1, 1, 2, 0, 1, "", "0 7 2\n0 8 3\n", 0, 2, 10.0, 10.02, 7,
                 2, {}});
    c.push_back({"type 2 with sigmas", 10, 20, 0.02, 0, 2, 3, 2, 0, 1, "", "7 1 8 2 9 3\n", 0, 3, 10.0, 10.04, 7,
                 1, {}});
    // The angles and the counts come in separate records of three, so the first count must be 5
    // and not 10.00.
    c.push_back({"type 3: a row of 2-theta before each row of counts", 10, 20, 0.02, 0, 3, 3, 1, 0, 0, "",
                 "10.00 10.02 10.04\n5 6 7\n10.06 10.08 10.10\n8 9 10\n", 0, 6, 10.0, 10.1, 5, 0, {}});
    // The caption contains a number, which must not be taken as a count: the first one is 4.
    c.push_back({"caption record skipped", 10, 20, 0.02, 0, 2, 10, 2, 1, 0, "", "measured 2026 by us\n4 5 6\n", 0, 3,
                 10.0, 10.04, 4, 0, {}});
    // The positive counts are 5, 3 and 9, so the first point, written as 0, becomes 3.
    c.push_back({"zero and negative counts take the smallest positive", 10, 20, 0.02, 0, 2, 10, 2, 0, 0, "",
                 "0 5 -2 3 9\n", 0, 5, 10.0, 10.08, 3, 0, {}});
    // Without a positive count there is nothing to replace the zeros with, so the reading fails
    // although the three values themselves are readable.
    c.push_back({"no positive count", 10, 20, 0.02, 0, 2, 10, 2, 0, 0, "", "0 0 0\n", -1, 3, 0, 0, 0, 0,
                 {"No positive counts in the pattern file"}});
    // The format lacks its closing parenthesis. Two boxes are expected, in this order, and channel
    // 34 is the unit that read() sets.
    c.push_back({"a read error", 10, 20, 0.02, 0, 0, 5, 2, 0, 0, "(5f8.0", "       1       2\n", -1, 0, 0, 0, 0, 0,
                 {"Read error on channel 34 code =", "Counts expected"}});
    // Counts the single-precision pattern cannot hold are refused with the
    // file's line; a text first line asks for the caption option.
    const std::pair<const char*, const char*> bad[] = {
        {"nan", "nan"}, {"Inf", "Inf"}, {"-infinity", "-infinity"}, {"3.5e38", "3.5e+38"}, {"1e400", "inf"}};
    for (const auto& [typed, shown] : bad)
        c.push_back({typed, 10, 20, 0.02, 0, 2, 3, 2, 0, 0, "", "1 2 3\n4 " + std::string(typed) + " 6\n", -1, 0, 0, 0,
                     0, 0, {"Pattern file @, line 2: the count " + std::string(shown) + " is not a finite number"}});
    // The value out of range is the second sigma, yet the message calls it a count.
    c.push_back({"a sigma beyond single precision", 10, 20, 0.02, 0, 2, 2, 2, 0, 1, "", "7 1 8 4e38\n", -1, 0, 0, 0,
                 0, 0, {"Pattern file @, line 1: the count 4e+38 is not a finite number"}});
    c.push_back({"a count over two lines", 10, 20, 0.02, 0, 2, 3, 2, 0, 0, "", "1 2\n1e39 5 6\n", -1, 0, 0, 0, 0,
                 0, {"Pattern file @, lines 1 to 2: the count 1e+39 is not a finite number"}});
    // The grid has only the points 10, 10.02 and 10.04. The first record fills them, so the second
    // is not looked at.
    c.push_back({"nan beyond the grid is never read", 10, 10.04, 0.02, 0, 2, 3, 2, 0, 0, "", "1 2 3\nnan\n", 0, 3,
                 10.0, 10.04, 1, 0, {}});
    // A float reaches about 3.4028e38, so 3.4e38 is still accepted while 3.5e38 above is refused.
    c.push_back({"the largest single-precision count", 10, 20, 0.02, 0, 2, 3, 2, 0, 0, "", "1 3.4e38 3\n", 0, 3, 10.0,
                 10.04, 1, 0, {}});
    c.push_back({"a caption line not ticked", 10, 20, 0.02, 0, 1, 1, 2, 0, 0, "", "2Theta Counts\n10 5\n10.02 6\n", -1,
                 0, 0, 0, 0, 0,
                 {"Pattern file @: line 1 \"2Theta Counts\" is not numbers; if it is a caption, tick \"Caption line\""}});
    c.push_back({"a second caption line", 10, 20, 0.02, 0, 2, 10, 2, 1, 0, "", "title\nangle count\n4 5\n", -1, 0, 0,
                 0, 0, 0, {"Pattern file @: line 2 \"angle count\" is not numbers"}});
    return c;
}

class Patread : public DataFixture {
protected:
    // These settings are globals that outlive a test, so they go back to their defaults before the
    // base class does its own clearing.
    void TearDown() override
    {
        datasettings = DataSettings{};
        projopts = ProjOpts{};
        patzero = 0;
        bkgmode = Bkgmode{};
        DataFixture::TearDown();
    }
    // Writes the text to pattern.dat, sets the globals the readers depend on and returns the
    // status. The messages stay in the listing, so a caller that reads more than once must call
    // takelisting() between the readings.
    int read(double min, double max, double step, double lowcut, int type, int percount, int readmode,
             int caption, int sigma, const std::string& format, const std::string& text)
    {
        const auto file = dir / "pattern.dat";
        writefile(file, text);
        // The range is set anew for each call because a reading changes it: the tests below find
        // it narrowed to the points stored.
        tthrange.min = min;
        tthrange.max = max;
        tthrange.step = step;
        projopts[kOptFileType] = type;
        datasettings.patunit = 34;
        int status = 0;
        if (sigma) rdpatsig(file.string(), format, percount, readmode, caption, lowcut, status);
        else rdpattern(file.string(), format, percount, readmode, caption, lowcut, status);
        return status;
    }
};

TEST_F(Patread, LayoutsGridAndErrors)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const int status =
            read(c.min, c.max, c.step, c.lowcut, c.type, c.percount, c.readmode, c.caption, c.sigma, c.format, c.text);
        // warnings about a short file or the 2-theta column are shown below
        auto boxes = boxesof(takelisting());
        std::erase_if(boxes, [](const Box& b) { return b.banner != "ERROR"; });
        EXPECT_EQ(status, c.status);
        // An assertion, because the loop below uses one index for both lists.
        ASSERT_EQ(boxes.size(), c.errors.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].banner, "ERROR");
            std::string want = c.errors[i];
            if (const auto at = want.find('@'); at != std::string::npos) want.replace(at, 1, (dir / "pattern.dat").string());
            EXPECT_TRUE(holds(boxes[i], want)) << boxes[i].text;
        }
        if (c.status != 0) continue;
        // The number of points must be right before it serves as an index below.
        ASSERT_EQ(obspattern.npts, c.npts);
        // Columns 1 and 7 both hold the 2-theta after a reading, column 2 the count and column 6
        // the sigma.
        EXPECT_NEAR(obspattern.at(1, 1), c.first, 1e-9);
        EXPECT_NEAR(obspattern.at(c.npts, 1), c.last, 1e-9);
        EXPECT_NEAR(tthrange.min, c.first, 1e-9);
        EXPECT_NEAR(tthrange.max, c.last, 1e-9);
        EXPECT_DOUBLE_EQ(obspattern.at(1, 2), c.count1);
        EXPECT_DOUBLE_EQ(obspattern.at(1, 6), c.sigma1);
        EXPECT_NEAR(obspattern.at(1, 7), c.first, 1e-9);
        // The background polynomial starts as the lowest count, about the
        // first point that holds it.
        int lowest = 1;
        // The strict comparison keeps the first of equal counts. For "0 5 -2 3 9", stored as 3 5 3
        // 3 9, that is point 1.
        for (int i = 2; i <= c.npts; ++i)
            if (obspattern.at(i, 2) < obspattern.at(lowest, 2)) lowest = i;
        EXPECT_DOUBLE_EQ(globpars[1], obspattern.at(lowest, 2));
        EXPECT_DOUBLE_EQ(bkgmode.reftth, obspattern.at(lowest, 1));
    }
}

// The counts end before the grid of the range asks: the reading stops as
// before, with one warning naming the file, the record and both angles. A
// type 1 file whose 2-theta column disagrees with the grid by more than half
// a step is named once.
TEST_F(Patread, ShortFilesAndDisagreeingAnglesAreWarned)
{
    struct Warn {
        const char* what;
        int type;
        std::string text;
        int npts;
        std::vector<std::string> warnings; // texts of the WARNING boxes, in order
    };
    const std::string path = (dir / "pattern.dat").string();
    // The grid from 10 to 11 in steps of 0.1 has 11 points. Six counts end at 10.5. In the bad
    // record the 4 before "5x" is still taken as the fourth point, at 10.3, and the record after
    // it is not read.
    const std::vector<Warn> cases = {
        {"full grid", 2, plain(ramp(11), 1), 11, {}},
        {"one count more than the grid", 2, plain(ramp(12), 1), 11, {}},
        {"end of the file", 2, plain(ramp(6), 3), 6,
         {"the counts end at the end of the file at 2-theta 10.5; the grid of \"rang 10 11 0.1\" asks for counts up "
          "to 11"}},
        {"a bad record", 2, "1 2 3\n4 5x 6\n7 8 9 10 11\n", 4,
         {"the counts end at record 2 \"4 5x 6\" at 2-theta 10.3; the grid of \"rang 10 11 0.1\" asks for counts up "
          "to 11"}},
        {"type 1 on the grid", 1, rows(ramp(11), 1, [](int i, double x) {
             // An offset of 0.04 is below half a step, 0.05, so no warning is due.
             return std::to_string(10 + 0.1 * i + 0.04) + " " + std::to_string(int(x));
         }),
         11, {}},
        {"type 1 starting one step late", 1, rows(ramp(11), 1, [](int i, double x) {
             // All eleven angles are off by a whole step, yet one warning is expected, naming the
             // first.
             return std::to_string(10.1 + 0.1 * i) + " " + std::to_string(int(x));
         }),
         11, {"2-theta 10.1 read where the grid of \"rang 10 11 0.1\" places 10;"}},
        {"type 1 drifting at the end", 1, rows(ramp(11), 1, [](int i, double x) {
             // The difference grows by 0.01 a point and passes half a step before the end. The
             // warning names the last point, where it is largest: 11.1 against 11.
             return std::to_string(10 + 0.11 * i) + " " + std::to_string(int(x));
         }),
         11, {"2-theta 11.1 read where the grid of \"rang 10 11 0.1\" places 11;"}},
    };
    for (const Warn& c : cases) {
        SCOPED_TRACE(c.what);
        const int status = read(10, 11, 0.1, 0, c.type, c.type == 1 ? 1 : 10, 2, 0, 0, "", c.text);
        const auto boxes = boxesof(takelisting());
        // A warning does not make the reading fail.
        EXPECT_EQ(status, 0);
        EXPECT_EQ(obspattern.npts, c.npts);
        ASSERT_EQ(boxes.size(), c.warnings.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].banner, "WARNING");
            EXPECT_TRUE(holds(boxes[i], "Pattern file " + path + ": ")) << boxes[i].text;
            EXPECT_TRUE(holds(boxes[i], c.warnings[i])) << boxes[i].text;
        }
    }
}

TEST_F(Patread, TooManyCounts)
{
    // 10000 points stored: one more value is the error, even beyond the
    // maximum; a grid with room ends the data normally at its maximum.
    struct Limit {
        double max;
        int values;
        int status;
    };
    // 10 + 9999 * 0.01 = 109.99 puts the 10000th point exactly on the maximum. The grid up to 400
    // asks for 39001 points, so there the storage runs out first.
    const Limit limits[] = {{10 + 9999 * 0.01, 10001, -1}, {10 + 9999 * 0.01, 10000, 0}, {400, 10001, -1}};
    for (const auto& l : limits) {
        const int status = read(10, l.max, 0.01, 0, 2, 10, 2, 0, 0, "", plain(ramp(l.values), 10));
        const auto boxes = boxesof(takelisting());
        EXPECT_EQ(status, l.status) << l.max << " " << l.values;
        if (l.status == 0) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(obspattern.npts, 10000);
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(holds(boxes[0], "Too many counts"));
        }
    }
}

TEST_F(Patread, MissingFile)
{
    int status = 0;
    tthrange = {10, 20, 0.02};
    datasettings.patunit = 34;
    const std::string name = (dir / "nothere.dat").string();
    // Called directly, since read() would create the file first.
    rdpattern(name, "", 10, 2, 0, 0, status);
    const std::string listing = takelisting();
    const auto boxes = boxesof(listing);
    EXPECT_EQ(status, -1);
    // The user reads what failed, on which file and why; the code stays in the listing.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(holds(boxes[0], "Cannot open the pattern file " + name + ": No such file or directory"))
        << boxes[0].text;
    EXPECT_FALSE(holds(boxes[0], "code")) << boxes[0].text;
    // Code 2 is the system's number for a missing file.
    EXPECT_NE(listing.find(" *** error ***  open error, code =    2 file is " + name + "\n"), std::string::npos);
}

TEST_F(Patread, CountsFollowingTheProjectFile)
{
    const auto project = dir / "mix.vdl";
    writefile(project, "%data\npatt follow\n%end\n5 6 7 8\n9 10\n");
    ASSERT_TRUE(recio::openunit(5, project.string(), recio::Status::old, recio::Form::formatted).ok());
    std::string line;
    // Three lines are consumed, up to and including %end, so the next record on the unit is "5 6 7
    // 8".
    for (int i = 0; i < 3; ++i) recio::readline(5, line); // where the command reader stops
    tthrange = {10, 20, 0.02};
    projopts[kOptFileType] = 2;
    // The pattern unit is the one the project file is already open on, so the counts are taken
    // from where it stands.
    datasettings.patunit = 5;
    int status = 0;
    rdpattern("follow", "", 4, 2, 0, 0, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(obspattern.npts, 6);
    EXPECT_DOUBLE_EQ(obspattern.at(6, 2), 10);
    EXPECT_TRUE(recio::isconnected(5)); // the project file stays open
    recio::closeunit(5);
}

TEST_F(Patread, AbsorptionCorrections)
{
    struct Abs {
        const char* what;
        int debye, bbtrans;
        double mut, factor;
    };
    // At 2-theta 60 the angle theta is 30 degrees; the transmission factor 2.74796 is cos 30 times
    // exp(1 / cos 30).
    const Abs table[] = {
        {"Debye-Scherrer mut 0.5", 1, 0, 0.5, 2.23768},
        {"Bragg-Brentano transmission mut 1.0", 0, 1, 1.0, 2.74796},
        {"reflection geometry", 0, 0, 1.0, 1.0},
    };
    for (const auto& a : table) {
        SCOPED_TRACE(a.what);
        datasettings.debye = a.debye;
        datasettings.bbtrans = a.bbtrans;
        datasettings.mut = a.mut;
        // one point at 2-theta 60
        ASSERT_EQ(read(60, 61, 0.5, 0, 2, 2, 2, 0, 1, "", "1000 10\n"), 0);
        // The single point ends well short of 61; the listing is emptied so that its messages do
        // not pile up over the cases.
        takelisting();
        // The factors are given to five decimals, so the tolerance is scaled with the value. Count
        // and sigma take the same factor, which keeps their ratio.
        EXPECT_NEAR(obspattern.at(1, 2), 1000 * a.factor, 1000 * 6e-6);
        EXPECT_NEAR(obspattern.at(1, 6), 10 * a.factor, 10 * 6e-6);
    }
}

} // namespace

// The polynomial background starts as the lowest count, with its reference
// angle at that count's 2-theta (the polynomial's variable is 2-theta over
// the reference angle less 1).
TEST_F(Patread, LowestCountStartsTheBackground)
{
    bkgmode = Bkgmode{};
    globpars = {};
    // The lowest count, 4, is the fourth value, at 10 + 3 * 0.02 = 10.06.
    ASSERT_EQ(read(10, 20, 0.02, 0, 2, 10, 2, 0, 0, "", "9 5 7 4 8 6\n"), 0);
    EXPECT_DOUBLE_EQ(globpars[1], 4.0);
    EXPECT_NEAR(bkgmode.reftth, 10.06, 1e-9);
    bkgmode = Bkgmode{};
    // The fixture's own TearDown does not reset globpars, so the test clears it here.
    globpars = {};
}
