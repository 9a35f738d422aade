// The data step from the pattern on, over the quartz + corundum fixture: the
// cut of the leading gap, densities, reflection counts, the stored lists,
// the listing, two wavelengths, capacities and errors.
#include "datahelp.hpp"
#include "phasehelp.hpp"

#include "base/cmdfile.hpp"
#include "base/listing.hpp"
#include "datain/datadir.hpp"
#include "records/datasettings.hpp"
#include "datain/datastep.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "datain/reflgen.hpp"
#include "engine/calcpat.hpp"
#include "records/workarrays.hpp"
#include "records/background.hpp"
#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "records/reftable.hpp"
#include "records/workstore.hpp"
#include "store/patlists.hpp"
#include "store/reclist.hpp"

#include <cmath>
#include <map>

namespace {

using namespace datahelp;
using namespace phasehelp;

const fs::path kFixture = fs::path(VARDEL_SOURCE_DIR) / "tests/data/datastep";

struct Expected {
    double density;
    int nrefl;
};

// Reads the reference values, one phase to a row: name, density, number of reflections. Blank
// lines and lines starting with # are skipped. If the file can't be opened the map stays empty,
// and the at() calls in the tests then throw instead of letting a check pass.
std::map<std::string, Expected> expected()
{
    std::map<std::string, Expected> out;
    std::ifstream in(kFixture / "expected.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        std::string name;
        Expected e{};
        s >> name >> e.density >> e.nrefl;
        out[name] = e;
    }
    return out;
}

// The listing without its leading blanks on each line, for finding lines.
std::vector<std::string> linesof(const std::string& text)
{
    // Splits at the newlines and changes nothing else. The search for the phase table line needs
    // the blanks at the start, both for its label and for its fixed columns.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

class Datastep : public StepFixture {
protected:
    // Reads the directives, stores the phases as the phase reader would and
    // runs the rest of the data step.
    int run(const std::vector<std::string>& extra, const std::function<void()>& phases,
            const std::string& pattern = (kFixture / "qc.dat").string())
    {
        // The directives common to all cases come first, the case's own after them. The result is
        // 0 when the step succeeds, also with a warning, and -1 when it ends in an error.
        std::vector<std::string> lines = {"patt " + pattern, "rang 10 80 0.02", "filetype 2", "reco 10"};
        lines.insert(lines.end(), extra.begin(), extra.end());
        return runstep(lines, phases);
    }
    static void quartzcorundum()
    {
        // The phase numbers must follow the order of the "phas" lines in qcphases, since the names
        // are taken from phasefiles by number.
        storequartz(1, phasefiles.name[1]);
        storecorundum(2, phasefiles.name[2]);
    }
    std::vector<std::string> qcphases() const
    {
        return {"phas " + (kFixture / "quartz.pha").string(), "phas " + (kFixture / "corundum.pha").string()};
    }
    // The rows of list 6: phase and 2-theta.
    static std::vector<std::pair<int, double>> list6()
    {
        // ldrefl comes first: it gives the number of rows, and each getreflrec call then delivers
        // the next one.
        int n = 0;
        ldrefl(n);
        std::vector<std::pair<int, double>> rows;
        std::uint32_t rec[kReflRecLen];
        for (int i = 0; i < n; ++i) {
            getreflrec(rec);
            // The phase number is stored as a real, hence the rounding. It is negative for the
            // copy of a reflection at the second wavelength.
            rows.emplace_back(int(std::lround(wordreal(rec[3]))), wordreal(rec[9]));
        }
        return rows;
    }
};

TEST_F(Datastep, QuartzAndCorundum)
{
    auto lines = qcphases();
    lines.push_back("wave 1.5406");
    ASSERT_EQ(run(lines, quartzcorundum), 0);
    const std::string lis = takelisting();
    EXPECT_TRUE(boxesof(lis).empty()) << lis;

    // the leading gap below quartz 1 0 0 (20.86) is cut silently
    EXPECT_NE(lis.find("          Ncounts        =    3501"), std::string::npos);
    // The cut takes (18.04 - 10) / 0.02 = 402 points off the start, which leaves 3501 - 402 =
    // 3099.
    EXPECT_NE(lis.find("   The minimum two-theta has been moved to   18.04000"), std::string::npos);
    EXPECT_EQ(obspattern.npts, 3099);
    EXPECT_NEAR(tthrange.min, 18.04, 1e-5); // single precision in list 12

    const auto want = expected();
    const std::string names[3] = {"", "quartz", "corundum"};
    for (int p = 1; p <= 2; ++p) {
        SCOPED_TRACE(names[p]);
        // ZMV is the cell mass times the cell volume, so one division by V gives the mass and the
        // second the mass per volume. The factor 1.66 turns atomic mass units per cubic angstrom
        // into g/cm3.
        const double density = 1.66 * zmvtab.zmv[p] / zmvtab.v[p] / zmvtab.v[p];
        EXPECT_NEAR(density, want.at(names[p]).density, 5e-4 * want.at(names[p]).density);
        EXPECT_EQ(phasefiles.nrefl[p], want.at(names[p]).nrefl);
        // the phase table line: label, formula weight, density, mu, volume
        const std::string label = (p == 1 ? " 1 quartz" : " 2 corundum");
        bool found = false;
        // Shorter lines can start with the same label, so only one longer than 60 characters
        // counts as the table line. Its density is read from the 12 columns after the first 27.
        // Without the found flag a missing line would go unnoticed.
        for (const auto& l : linesof(lis))
            if (l.rfind(label, 0) == 0 && l.size() > 60) {
                EXPECT_NEAR(std::stod(l.substr(27, 12)), want.at(names[p]).density, 2e-3);
                found = true;
                break;
            }
        EXPECT_TRUE(found);
    }

    // list 13: starting weight fraction 1/2 and Scale (1/2)/ZMV
    int n = 2;
    // The scales are cleared so that the values checked below can only come from the stored list,
    // not from what the step left in memory.
    for (int p = 1; p <= 2; ++p) phasesets.phrecord[p][phrec::scale] = 0;
    ldphpar(n);
    for (int p = 1; p <= 2; ++p) {
        EXPECT_NEAR(wfraction[p], 0.5, 1e-7);
        EXPECT_NEAR(phasesets.phrecord[p][phrec::scale], 0.5 / zmvtab.zmv[p], 1e-6 * 0.5 / zmvtab.zmv[p]);
    }
    // list 6: every reflection once, sorted by 2-theta
    const auto rows = list6();
    ASSERT_EQ(int(rows.size()), want.at("quartz").nrefl + want.at("corundum").nrefl);
    // Equal angles are allowed, as reflections of the two phases may coincide.
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_LE(rows[i - 1].second, rows[i].second);
    // list 12: the cut pattern
    int npts = 0;
    ldpattern(npts);
    EXPECT_EQ(npts, 3099);
}

TEST_F(Datastep, TwoWavelengthsDoubleListSix)
{
    auto lines = qcphases();
    lines.push_back("wave 1.5406 1.54439 0.5");
    ASSERT_EQ(run(lines, quartzcorundum), 0);
    takelisting();
    const auto want = expected();
    const auto rows = list6();
    const int n = want.at("quartz").nrefl + want.at("corundum").nrefl;
    // Each reflection has one row for each wavelength, and the rows of both are sorted together by
    // angle.
    ASSERT_EQ(int(rows.size()), 2 * n);
    int copies = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].first < 0) ++copies;
        if (i > 0) {
            EXPECT_LE(rows[i - 1].second, rows[i].second);
        }
    }
    EXPECT_EQ(copies, n);
    // The count kept for a phase is that of its reflections, not doubled by the second wavelength.
    EXPECT_EQ(nphasework.nrefl[1], want.at("quartz").nrefl);
}

TEST_F(Datastep, Errors)
{
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        // Stores the phases when the step reaches them, in place of the phase reader. The /x/
        // names in the table thus need no files behind them.
        std::function<void()> phases;
        std::string pattern;
        std::string message;
    };
    const std::string qc = (kFixture / "qc.dat").string();
    auto bigp1 = [](double a) {
        // The cell edge is captured by value because the returned function outlives this call. The
        // phase name is looked up only when that function runs, after the directives have set it.
        return [a] { storephase(1, "p 1", {a, a, a, 90, 90, 90}, {{"si", 1}}, {}, phasefiles.name[1]); };
    };
    const Case cases[] = {
        {"missing pattern file", {"phas /x/quartz.pha", "wave 1.5406"}, quartzcorundum, (dir / "none.dat").string(),
         "Cannot open the pattern file " + (dir / "none.dat").string() + ": No such file or directory"},
        {"a phase of more than 5000 reflections", {"phas /x/big.pha", "wave 1.5406"}, bigp1(17.0), qc,
         "Too many reflections for phase 1"},
        {"more than 10000 reflections with two wavelengths",
         {"phas /x/a.pha", "phas /x/b.pha", "phas /x/c.pha", "wave 1.5406 1.54439 0.5"},
         [] {
             for (int p = 1; p <= 3; ++p)
                 storephase(p, "p 1", {15.2, 15.2, 15.2, 90, 90, 90}, {{"si", 1}}, {}, phasefiles.name[p]);
         },
         qc, "TOO MANY REFLECTIONS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.lines, c.phases, c.pattern), -1);
        const auto boxes = boxesof(takelisting());
        ASSERT_FALSE(boxes.empty());
        // The error has to be the last box, since warnings may come before it.
        EXPECT_EQ(boxes.back().banner, "ERROR");
        EXPECT_TRUE(holds(boxes.back(), c.message)) << boxes.back().text;
        // All cases run in one process, so the reflection arrays of this one are released before
        // the next run.
        freereflarrays();
    }
}

TEST_F(Datastep, MoreThanTwentyThousandReflections)
{
    // five phases of some 4700 reflections each up to 81 degrees
    std::vector<std::string> lines;
    for (int p = 1; p <= 5; ++p) lines.push_back("phas /x/p" + std::to_string(p) + ".pha");
    lines.push_back("wave 1.5406");
    const auto phases = [] {
        // The cells differ slightly, with a from 15.21 to 15.25. Each phase stays under its own
        // limit of 5000, but five times 4700 is about 23500, too many for the whole list.
        for (int p = 1; p <= 5; ++p)
            storephase(p, "p 1", {15.2 + 0.01 * p, 15.2, 15.2, 90, 90, 90}, {{"si", 1}}, {}, phasefiles.name[p]);
    };
    // With one wavelength the excess is not an error: the step shortens the range, warns and goes
    // on.
    ASSERT_EQ(run(lines, phases), 0);
    const auto boxes = boxesof(takelisting());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].banner, "WARNING");
    // The warning has to quote the limit that the step really stored, so the expected text is
    // formatted from tthrange.
    EXPECT_TRUE(holds(boxes[0], "Too many reflections : the pattern has been reduced up to" +
                                    fmtf(tthrange.max, 10, 4)))
        << boxes[0].text;
    EXPECT_LT(tthrange.max, 80.0);
    EXPECT_LE(refltab.nrows, Refltab::kMaxRows);
    // the regenerated list is complete up to one degree beyond the new range
    EXPECT_LE(refltab.row(refltab.nrows).r[12], tthrange.max + 1.0 + 1e-9);
    // The counts of the phases must belong to the regenerated list; counts left from the first,
    // longer one would add up to more than its rows.
    int total = 0;
    for (int p = 1; p <= 5; ++p) total += phasefiles.nrefl[p];
    EXPECT_EQ(total, refltab.nrows);
}

} // namespace
