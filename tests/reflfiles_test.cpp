// R(F) of a phase, the reflection-list files and the R(F) table.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/runctl.hpp"
#include "records/phasenames.hpp"
#include "platform/recio.hpp"
#include "filehelp.hpp"
#include "profile_fixture.hpp"
#include "engine/reflfiles.hpp"
#include "records/rietwords.hpp"

namespace {

namespace fs = std::filesystem;

using filehelp::slurp;

// A scratch directory made current for the life of the object, with the
// listing (unit 6) in it.
struct Scratch {
    // back keeps the directory that was current before the test, so that the destructor can return
    // to it.
    fs::path dir, back;
    Scratch()
    {
        // mkdtemp replaces the six X characters in place, so it needs the writable buffer of a
        // named string rather than a literal.
        std::string tmpl = (fs::temp_directory_path() / "vardel-rf-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        back = fs::current_path();
        fs::current_path(dir);
        // The listing is opened by its full path, so listing() and the destructor do not depend on
        // the current directory.
        recio::openunit(6, (dir / "listing.out").string(), recio::Status::unknown, recio::Form::formatted);
        // reflwritten is shared by all tests in the program. It is emptied here and again in the
        // destructor, so that a test sees just the names its own runs added.
        reflwritten.clear();
    }
    std::string listing()
    {
        // Text written to unit 6 may still be buffered. Without the flush the file read back could
        // lack the last lines.
        recio::flushall();
        return slurp(dir / "listing.out");
    }
    ~Scratch()
    {
        // The unit is closed and the old directory made current again before the scratch directory
        // is deleted, so that neither an open file nor the working directory is left inside it.
        recio::closeunit(6);
        fs::current_path(back);
        // The error_code form of remove_all reports a failed removal through ec. The throwing form
        // could end the program from inside a destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
        reflwritten.clear();
    }
};

// Three reflections of phase p: |Fc| 10, 20, 30; |Fo1| 1, 2, 4; |Fo2| 2, 2, 2.
void threerefl(int p, int waves)
{
    pfx::resetphase(p, profiletype::gaussian);
    pfx::setgrid(25.0, 0.05, 601); // 25 to 55 degrees: all three lie in the measured range
    pfx::setrefls(p, 3, p);
    wavecount.count = waves;
    wavecount.ratio = 0.5;
    // The tables count from 0 and the engine's arrays from 1, hence the i - 1 and k - 1 below.
    const int h[3][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}};
    const double fc[3] = {10, 20, 30}, fo1[3] = {1, 2, 4}, fo2[3] = {2, 2, 2};
    for (int i = 1; i <= 3; ++i) {
        // The three lines fall at 30, 40 and 50 degrees.
        pfx::putrefl(p, i, 20.0 + 10 * i, fc[i - 1]);
        for (int k = 1; k <= 3; ++k) ihkl(i, k, p) = h[i - 1][k - 1];
        // Column 4 is the multiplicity: 2, 4, 6.
        ihkl(i, 4, p) = 2 * i;
        // Columns 4 and 6 are the Lp factors of the first and second wavelength: 10, 5, 3.333 and
        // 9, 4.5, 3.
        setfc(i, 4, p) = 10.0 / i;
        setfc(i, 6, p) = 9.0 / i;
        // Columns 1, 10 and 13 become O(1), O(2) and O(3) of the .f82 file. O(1) alone changes
        // with the reflection: 1.1, 1.2, 1.3.
        setfc1(i, 1, p) = 1.0 + 0.1 * i;
        setfc1(i, 10, p) = 0.8;
        setfc1(i, 13, p) = 1.2;
        fobs(i, 1, p) = fo1[i - 1];
        fobs(i, 2, p) = fo2[i - 1];
        // Columns 3 and 4 are the observed intensities Io of the two wavelengths. They sum to 600
        // and 240, the totals to which the calculated intensities are scaled.
        fobs(i, 3, p) = 100.0 * i;
        fobs(i, 4, p) = 40.0 * i;
    }
    // O(2) and O(3) get a weight of 0.25 each, which leaves 0.5 for O(1) in the total O(T).
    phasesets.po[p][poval::f02] = 0.25;
    phasesets.po[p][poval::f03] = 0.25;
}

// Processes all reflections of phase p. It rescales column 1 of fobs in place, so a test that
// wants the original |Fo1| again must call threerefl before the next run.
void run(int p)
{
    int mode = 1;
    reflfiles(p, ihkl, fobs, setfc, setfc1, 1, nphasework.nrefl[p], mode);
}

TEST(Reflfiles, RFOfThreeReflectionsWithOneAndTwoWavelengths)
{
    Scratch s;
    printlevel = 1;
    for (int waves : {0, 2}) {
        threerefl(1, waves);
        rfphase = {};
        // A value no R(F) can have. With one wavelength it must still be there after the run,
        // which shows that rf2 was left alone.
        rfphase.rf2[1] = -7.0;
        run(1);
        // k1 = 60 / 7: |k1 Fo1 - Fc| = 10/7, 20/7, 30/7
        EXPECT_NEAR(rfphase.rf1[1], 100.0 * (60.0 / 7) / 60, 1e-9);
        // Column 1 is multiplied by k1 in the array itself: 1 becomes 60/7 and 4 becomes 240/7.
        EXPECT_NEAR(fobs(1, 1, 1), 60.0 / 7, 1e-12);
        EXPECT_NEAR(fobs(3, 1, 1), 240.0 / 7, 1e-12);
        // column 2 keeps its scale; k2 = 10: |20 - Fc| = 10, 0, 10
        EXPECT_EQ(fobs(2, 2, 1), 2.0);
        EXPECT_NEAR(rfphase.rf2[1], waves == 2 ? 100.0 * 20 / 60 : -7.0, 1e-9) << waves;
    }
    // At print level 1 R(F) is computed but no file name is recorded.
    EXPECT_TRUE(reflwritten.empty());
}

TEST(Reflfiles, EmptySumsGiveFiniteValuesAndAWarning)
{
    Scratch s;
    printlevel = 1;
    threerefl(1, 2);
    // With every |Fo| zero the differences add up to the sum of Fc itself, so R(F) is exactly 100
    // and not a division by the zero sum.
    for (int i = 1; i <= 3; ++i) fobs(i, 1, 1) = fobs(i, 2, 1) = 0.0;
    run(1);
    EXPECT_EQ(rfphase.rf1[1], 100.0);
    EXPECT_EQ(rfphase.rf2[1], 100.0);
    EXPECT_EQ(fobs(2, 1, 1), 0.0);
    // This must be checked before the next run, which writes the warning into the same listing.
    EXPECT_EQ(s.listing().find("not computed"), std::string::npos);

    threerefl(1, 2);
    // Now the sum of Fc, the divisor of R(F), is zero. The result is set to 100 and the listing
    // says why.
    for (int i = 1; i <= 3; ++i) setfc(i, 1, 1) = 0.0;
    run(1);
    EXPECT_EQ(rfphase.rf1[1], 100.0);
    EXPECT_EQ(rfphase.rf2[1], 100.0);
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(std::isfinite(fobs(i, 1, 1)));
    const std::string lis = s.listing();
    EXPECT_NE(lis.find("WARNING"), std::string::npos);
    // The message is looked for in two pieces, so the test does not depend on what separates them
    // in the listing.
    EXPECT_NE(lis.find("R(F) of phase # 1 not"), std::string::npos) << lis;
    EXPECT_NE(lis.find("computed: the sum of Fc is zero"), std::string::npos) << lis;

    // no calculated intensity: the intensity scales are 0, not a division
    printlevel = 2;
    phasefiles.name[1] = "quartz.pha";
    run(1);
    const std::string f81 = slurp("quartz.f81");
    EXPECT_NE(f81.find("    1)  1  0  0   2.97621     100.000      40.000       0.000       0.000\n"),
              std::string::npos)
        << f81;
    EXPECT_EQ(f81.find("nan"), std::string::npos);
}

// Only reflections whose line lies within the measured range (corrected
// 2-theta of the first to the last point, each wavelength at its own
// position) enter k and R(F): a reflection listed beyond an end has an |Fo|
// from the sliver of its profile inside the pattern. The fixture's grid runs
// from 25 to 55 degrees; |Fc| 10, 20, 30 and |Fo1| 1, 2, 4 as above, |Fo2|
// 2, 2, 6.
TEST(Reflfiles, ReflectionsOutsideTheMeasuredRangeStayOutOfRF)
{
    struct Case {
        const char* what;
        double tth1, tth3;  // 2-theta (first wavelength) of reflections 1 and 3
        double tth3b;       // second-wavelength 2-theta of reflection 3
        double zero;
        double rf1, rf2, fo3; // R(F) of both wavelengths; rescaled |Fo1| of reflection 3
    };
    // Row 1, second wavelength: k2 = 60/10 = 6 gives 12, 12, 36 against 10, 20, 30, so R(F) =
    // 16/60. In row 3 reflection 3 drops out: k1 = 30/3 = 10 fits the other two exactly and R(F)
    // is 0, yet its own |Fo1| is still rescaled, 4 to 40. In row 5 reflection 1 drops out and k1 =
    // 50/6. The last row shifts the zero by 0.1, which puts 54.9 outside although 55 is inside
    // without a shift.
    const Case cases[] = {
        {"all inside", 30, 50, 50, 0, 100.0 / 7, 100.0 * 16 / 60, 240.0 / 7},
        {"the last point itself is inside", 30, 55, 55, 0, 100.0 / 7, 100.0 * 16 / 60, 240.0 / 7},
        {"beyond the upper end", 30, 55.5, 55.8, 0, 0.0, 100.0 * 10 / 30, 40.0},
        {"second wavelength beyond the end", 30, 54.9, 55.2, 0, 100.0 / 7, 100.0 * 10 / 30, 240.0 / 7},
        {"below the lower end", 24.5, 50, 50, 0, 100.0 * 20 / 150, 100.0 * 15 / 50, 200.0 / 6},
        {"the range of the corrected points", 30, 54.9, 54.9, 0.1, 0.0, 100.0 * 10 / 30, 40.0},
    };
    Scratch s;
    printlevel = 1;
    for (const Case& c : cases) {
        threerefl(1, 2);
        pfx::setzero(c.zero);
        // Column 2 holds the 2-theta of the first wavelength and column 5 that of the second. Each
        // is tested against the range separately, so one reflection can count for rf1 and not for
        // rf2.
        setfc(1, 2, 1) = setfc(1, 5, 1) = c.tth1;
        setfc(3, 2, 1) = c.tth3;
        setfc(3, 5, 1) = c.tth3b;
        fobs(3, 2, 1) = 6.0;
        run(1);
        EXPECT_NEAR(rfphase.rf1[1], c.rf1, 1e-9) << c.what;
        EXPECT_NEAR(rfphase.rf2[1], c.rf2, 1e-9) << c.what;
        EXPECT_NEAR(fobs(3, 1, 1), c.fo3, 1e-9) << c.what;
    }
    // The zero shift is shared state and is put back before the next pattern is set up.
    pfx::setzero(0.0);

    // no reflection inside: finite values and the warning
    threerefl(1, 0);
    // This has to follow threerefl, which sets its own grid. The pattern now starts at 60 degrees,
    // above all three lines.
    pfx::setgrid(60.0, 0.05, 100);
    run(1);
    EXPECT_EQ(rfphase.rf1[1], 100.0);
    EXPECT_NE(s.listing().find("the sum of Fc is zero"), std::string::npos);
}

// Golden files of the three-reflection phase: Ic = mult |Fc|^2 OT Lp
// (x ratio), scaled by sum Io / sum Ic; d from s^2 of the first wavelength.
TEST(Reflfiles, GoldenFilesForOneAndTwoWavelengths)
{
    // Fo(al1) is the rescaled value, for example 2 x 60/7 = 17.143.
    const char* one80 = "   nr.  h  k  l   Mult   2-th   Fo(al1)    Fc \n"
                        "    1)  1  0  0     2  30.000     8.571    10.000\n"
                        "    2)  1  1  0     4  40.000    17.143    20.000\n"
                        "    3)  1  1  1     6  50.000    34.286    30.000\n";
    // Row 1: 2 x 10^2 x 1.05 x 10 = 2100 out of a sum of 31600, scaled to the 600 of Io: 2100 x
    // 600 / 31600 = 39.873.
    const char* one81 = "   nr.  h  k  l     d       Io        Ic      \n"
                        "    1)  1  0  0   2.97621   100.000    39.873\n"
                        "    2)  1  1  0   2.25220   200.000   167.089\n"
                        "    3)  1  1  1   1.82268   300.000   393.038\n";
    // O(T) of row 1: 0.5 x 1.1 + 0.25 x 0.8 + 0.25 x 1.2 = 1.05.
    const char* one82 = "   nr.  h  k  l   2-th    Lp    O(1)     O(2)     O(3)    O(T)\n"
                        "    1)  1  0  0  30.000    10.000     1.100     0.800     1.200     1.050\n"
                        "    2)  1  1  0  40.000     5.000     1.200     0.800     1.200     1.100\n"
                        "    3)  1  1  1  50.000     3.333     1.300     0.800     1.200     1.150\n";
    // Fo(al2) is printed with its scale k2 = 60/6 = 10, so 2 becomes 20, although column 2 of fobs
    // keeps the unscaled 2.
    const char* two80 = "   nr.  h  k  l   Mult    2-th    Fo(al1)   Fo(al2)     Fc \n"
                        "    1)  1  0  0     2    30.000     8.571    20.000    10.000\n"
                        "    2)  1  1  0     4    40.000    17.143    20.000    20.000\n"
                        "    3)  1  1  1     6    50.000    34.286    20.000    30.000\n";
    // Each wavelength has its own scale. Ic(al2) sums to 240 and is 0.4 times Ic(al1) here, since
    // both Lp columns fall off in the same proportion.
    const char* two81 = "   nr.  h  k  l     d        Io(al1)     Io(al2)    Ic(al1)     Ic(al2)\n"
                        "    1)  1  0  0   2.97621     100.000      40.000      39.873      15.949\n"
                        "    2)  1  1  0   2.25220     200.000      80.000     167.089      66.835\n"
                        "    3)  1  1  1   1.82268     300.000     120.000     393.038     157.215\n";
    const char* two82 = "   nr.  h  k  l   2-th   Lp(al1)  Lp(al2)   O(1)    O(2)   O(3)    O(T)\n"
                        "    1)  1  0  0  30.000  10.000   9.000   1.100   0.800   1.200   1.050\n"
                        "    2)  1  1  0  40.000   5.000   4.500   1.200   0.800   1.200   1.100\n"
                        "    3)  1  1  1  50.000   3.333   3.000   1.300   0.800   1.200   1.150\n";
    Scratch s;
    printlevel = 2;
    for (int waves : {0, 2}) {
        threerefl(1, waves);
        // Only the base name counts: the files appear in the current directory, and some/dir need
        // not exist.
        phasefiles.name[1] = "some/dir/quartz.pha";
        run(1);
        EXPECT_EQ(slurp("quartz.f80"), waves ? two80 : one80) << waves;
        EXPECT_EQ(slurp("quartz.f81"), waves ? two81 : one81) << waves;
        EXPECT_EQ(slurp("quartz.f82"), waves ? two82 : one82) << waves;
    }
    // Both passes write the same three files, yet each name is recorded once.
    EXPECT_EQ(reflwritten, (std::vector<std::string>{"quartz.f80", "quartz.f81", "quartz.f82"}));
}

TEST(Reflfiles, NamesAndPrintLevels)
{
    struct Case {
        const char* what;
        int level;
        const char* name1;
        const char* name2; // a second phase, "" for none
        std::vector<std::string> files;
    };
    // The part up to and including the first dot of the base name is kept and f80, f81 or f82
    // appended. A name without a dot therefore gives quartzf80. Phases whose names differ only in
    // the directory share one set of files.
    const Case cases[] = {
        {"print level 1 touches no file", 1, "quartz.pha", "", {}},
        {"a name without a dot", 2, "quartz", "", {"quartzf80", "quartzf81", "quartzf82"}},
        {"cut after the first dot", 2, "/tmp/x/qu.artz.pha", "", {"qu.f80", "qu.f81", "qu.f82"}},
        {"two directories, one set", 2, "a/x.pha", "b/x.pha", {"x.f80", "x.f81", "x.f82"}},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so the scan below finds no files of an earlier one.
        Scratch s;
        printlevel = c.level;
        if (*c.name2) {
            // phase 1 a copy of phase 2 but for its h; phase 2, processed
            // last, leaves its values in the files
            threerefl(2, 0);
            nphasework.nrefl[1] = 3;
            phasesets.po[1] = phasesets.po[2];
            for (int i = 1; i <= 3; ++i) {
                for (int k = 1; k <= 4; ++k) ihkl(i, k, 1) = ihkl(i, k, 2);
                for (int k = 1; k <= 7; ++k) setfc(i, k, 1) = setfc(i, k, 2);
                for (int k : {1, 10, 13, 14, 15}) setfc1(i, k, 1) = setfc1(i, k, 2);
                for (int k = 1; k <= 4; ++k) fobs(i, k, 1) = fobs(i, k, 2);
                // Set after h has been copied to phase 1, so that h = 7 marks the rows of phase 2
                // alone.
                ihkl(i, 1, 2) = 7;
            }
            phasefiles.name[2] = c.name2;
        } else {
            threerefl(1, 0);
        }
        phasefiles.name[1] = c.name1;
        run(1);
        if (*c.name2) run(2);
        // The directory itself is scanned as well as reflwritten, so a file created but not
        // recorded would also show up.
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(s.dir))
            if (e.path().filename() != "listing.out") found.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order. reflwritten is compared unsorted, which also
        // checks the order f80, f81, f82.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.files) << c.what;
        EXPECT_EQ(reflwritten, c.files) << c.what;
        if (*c.name2) {
            EXPECT_NE(slurp("x.f80").find("    1)  7  0  0"), std::string::npos);
            EXPECT_NE(slurp("x.f81").find("    3)  7  1  1"), std::string::npos);
        }
    }
}

TEST(Reflfiles, AFileThatCannotBeOpenedIsAWarningAndRFStillComes)
{
    Scratch s;
    // A directory with the name of the second file makes its opening fail whatever the user's
    // permissions.
    fs::create_directory(s.dir / "quartz.f81");
    printlevel = 2;
    threerefl(1, 0);
    phasefiles.name[1] = "quartz.pha";
    rfphase = {};
    run(1);
    EXPECT_NEAR(rfphase.rf1[1], 100.0 / 7, 1e-9);
    const std::string lis = s.listing();
    EXPECT_NE(lis.find("WARNING"), std::string::npos);
    EXPECT_NE(lis.find("*** error ***  open error,"), std::string::npos) << lis;
    EXPECT_NE(lis.find("file is quartz.f81"), std::string::npos) << lis;
    // Writing stops at the failed file: f80 is complete and recorded, f82 is never created.
    EXPECT_FALSE(fs::exists(s.dir / "quartz.f82"));
    EXPECT_EQ(reflwritten, (std::vector<std::string>{"quartz.f80"}));
}

TEST(Rftable, GoldenForOneFiveAndSevenPhases)
{
    struct Case {
        int phases, waves;
        const char* text;
    };
    // Phases are printed in blocks of five. A further block repeats the Phase line but not the
    // R(F) title, and the second row of values appears only with two wavelengths.
    const Case cases[] = {
        {1, 0, "\n      R(F)\n      Phase :     1\n                 1.50\n"},
        {1, 2, "\n      R(F) alpha1/alpha2\n      Phase :     1\n                 1.50\n                11.50\n"},
        {5, 0,
         "\n      R(F)\n      Phase :     1         2         3         4         5\n"
         "                 1.50      2.50      3.50      4.50      5.50\n"},
        {5, 2,
         "\n      R(F) alpha1/alpha2\n      Phase :     1         2         3         4         5\n"
         "                 1.50      2.50      3.50      4.50      5.50\n"
         "                11.50     12.50     13.50     14.50     15.50\n"},
        {7, 2,
         "\n      R(F) alpha1/alpha2\n      Phase :     1         2         3         4         5\n"
         "                 1.50      2.50      3.50      4.50      5.50\n"
         "                11.50     12.50     13.50     14.50     15.50\n"
         "      Phase :     6         7\n"
         "                 6.50      7.50\n"
         "                16.50     17.50\n"},
        {7, 0,
         "\n      R(F)\n      Phase :     1         2         3         4         5\n"
         "                 1.50      2.50      3.50      4.50      5.50\n"
         "      Phase :     6         7\n"
         "                 6.50      7.50\n"},
    };
    for (const Case& c : cases) {
        Scratch s;
        nphasework.nphase = c.phases;
        wavecount.count = c.waves;
        // Ten entries are filled whatever the number of phases, so a table running past nphase
        // would show. The values tell their origin: 13.50 is phase 3, second wavelength.
        for (int p = 1; p <= 10; ++p) {
            rfphase.rf1[p] = p + 0.5;
            rfphase.rf2[p] = p + 10.5;
        }
        rftable();
        EXPECT_EQ(s.listing(), c.text) << c.phases << " phases, " << c.waves;
    }
}

} // namespace
