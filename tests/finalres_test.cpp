// The final results report and the final parameters listing: golden
// reports for one and two wavelengths, the Brindley and internal-standard
// tables, standards that cannot be used, the short-results unit holding
// only the latest report, and the parameter listing's optional blocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "records/datasettings.hpp"
#include "records/phasenames.hpp"
#include "engine/calcpat.hpp"
#include "platform/recio.hpp"
#include "records/background.hpp"
#include "engine/brindley.hpp"
#include "rietveld/finalres.hpp"
#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "engine/reflfiles.hpp"
#include "records/rietwords.hpp"
#include "engine/summary.hpp"
#include "records/workstore.hpp"

namespace fs = std::filesystem;

namespace {

// Unit 71 stays apart from unit 70, which the short-results test passes to the reports itself.
constexpr int kUnit = 71;

// Runs the writer on a unit connected to a temporary file and returns what
// it wrote.
template <class F>
std::string capture(F writer)
{
    // The process id keeps test programs running at the same time off each other's file. Within
    // one process every call uses the same name, so captures must follow one another and cannot be
    // nested.
    const fs::path file = fs::temp_directory_path() / ("finalres_" + std::to_string(::getpid()) + ".txt");
    recio::openunit(kUnit, file.string(), recio::Status::unknown, recio::Form::formatted);
    writer(kUnit);
    // The unit must be closed before the stream below opens the file, or text still held in a
    // buffer could be absent from the result.
    recio::closeunit(kUnit);
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    fs::remove(file);
    return text;
}

std::vector<std::string> lines(const std::string& text)
{
    // getline drops the line ends, so an index into the result counts printed lines from 0, blank
    // ones included, and expected strings carry no newline.
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// Three phases: quartz (in a directory), corundum, and a phase file without
// an extension whose name is longer than the label.
void threephases()
{
    // The records are globals shared by all tests in the program, so each is replaced or set here
    // instead of relying on what an earlier test left. Phases count from 1; the leading 0 in the
    // lists below fills the unused slot 0.
    nphasework = NPhaseWork{};
    nphasework.nphase = 3;
    phasefiles = Phasefiles{};
    // The three names cover the label rules: the directory and the extension go, leaving "quartz",
    // and a long name is cut to 11 characters, so the third phase prints as "anatasemicr".
    phasefiles.name[1] = "/data/minerals/quartz.pha";
    phasefiles.name[2] = "corundum.pha";
    phasefiles.name[3] = "anatasemicrocrystal";
    // Fractions and their e.s.d.s are stored as parts of 1 and printed as percentages: 0.5 with
    // 0.01234 becomes 50.000 and 1.234.
    wfraction = {0, 0.5, 0.25, 0.25};
    phwesd = {0, 0.01234, 0.005, 0.004};
    rfphase = RfPhase{};
    rfphase.rf1 = {0, 3.21, 4.5, 6.7};
    rfphase.rf2 = {0, 3.3, 4.6, 6.8};
    rfacs = {};
    rfacs[rfac::rp] = 10.1;
    rfacs[rfac::rwp] = 12.25;
    rfacs[rfac::re] = 8;
    rfacs[rfac::gof] = 1.5;
    rfacs[rfac::rpnet] = 20;
    rfacs[rfac::rwpnet] = 22;
    rfacs[rfac::renet] = 15;
    brindley = 0;
    brindleyw = BrindleyW{};
    // These differ from wfraction on purpose of the check: 0.45 against 0.5 for quartz shows which
    // set of fractions a table was built from.
    brindleyw.w = {0, 0.45, 0.3, 0.25};
    brindleyesd = {0, 0.011, 0.012, 0.013};
    brindleytau = {0, 1.1, 0.9, 1.0};
    // With -1 the report has no block about a standard. The same holds for 0, even with a weight
    // given, as the second row of the golden table shows.
    datasettings.stdphase = -1;
    datasettings.stdweight = 0;
    // A count of 0 selects the table with a single R(F) column; the two-wavelength rows set 2
    // after this call.
    wavecount.count = 0;
    esdsknown = true;
}

const std::string kHead = "\n"
                          "                     VARDEL FINAL RESULTS \n"
                          "\n"
                          "     Rp =  10.100         Rwp =  12.250\n"
                          "     Re =   8.000         GoF =   1.500\n"
                          "     Rp'=  20.000         Rwp'=  22.000\n"
                          "     Re'=  15.000\n"
                          "\n"
                          "\n";
const std::string kRule = " -----------------------------------------------------------\n";
const std::string kShort = "   -----------------------------\n";

} // namespace

TEST(Finalresults, GoldenReports)
{
    const std::string one = kRule + "  Phase           %w      e.s.d(%w)          R(F) \n" + kRule +
                            " 1 quartz        50.000   1.234                3.21\n"
                            " 2 corundum      25.000   0.500                4.50\n"
                            " 3 anatasemicr   25.000   0.400                6.70\n" +
                            kRule;
    // The second wavelength adds a column taken from rf2 and changes the header; the fractions and
    // e.s.d.s are the same as in the table above.
    const std::string two = kRule + "   Phase           %w      e.s.d(%w)     R(F) alpha1/alpha2 \n" + kRule +
                            " 1 quartz        50.000   1.234                3.21    3.30\n"
                            " 2 corundum      25.000   0.500                4.50    4.60\n"
                            " 3 anatasemicr   25.000   0.400                6.70    6.80\n" +
                            kRule;
    // This table follows the first one and does not replace it. Its last column is tau in place of
    // R(F), so R(F) appears once per report.
    const std::string brind = "\n\n   Weights % after Brindley absorption correction \n\n" + kRule +
                              "   Phase           %w      e.s.d(%w)      tau \n" + kRule +
                              " 1 quartz        45.000   1.100         1.100\n"
                              " 2 corundum      30.000   1.200         0.900\n"
                              " 3 anatasemicr   25.000   1.300         1.000\n" +
                              kRule;
    // standard phase 2, 20 % of the prepared sample, w(2) = 0.25: f = 0.8
    const std::string standard = "\n\n   Weights % riscaled by the standard \n\n" + kShort + "    Phase           %w \n" +
                                 kShort +
                                 "   1 quartz        40.000\n"
                                 "   2 corundum      20.000\n"
                                 "   3 anatasemicr   20.000\n" +
                                 kShort +
                                 "\n"
                                 "        Estimated Amorphous content =    20.00\n"
                                 "\n"
                                 "\n\n   Weights % in the original mixture  \n\n" +
                                 kShort + "  Phase           %w \n" + kShort +
                                 "   1 quartz        50.000\n"
                                 "    Amorphous      25.000\n"
                                 "   3 anatasemicr   25.000\n" +
                                 kShort;
    // with the Brindley correction the standard rescales the corrected
    // fractions: f = 20 / 30
    const std::string standardbrind = "\n\n   Weights % riscaled by the standard \n\n" + kShort +
                                      "    Phase           %w \n" + kShort +
                                      "   1 quartz        30.000\n"
                                      "   2 corundum      20.000\n"
                                      "   3 anatasemicr   16.667\n" +
                                      kShort +
                                      "\n"
                                      "        Estimated Amorphous content =    33.33\n"
                                      "\n"
                                      "\n\n   Weights % in the original mixture  \n\n" +
                                      kShort + "  Phase           %w \n" + kShort +
                                      "   1 quartz        37.500\n"
                                      "    Amorphous      41.667\n"
                                      "   3 anatasemicr   20.833\n" +
                                      kShort;
    // An expected text is built from the blocks above in print order, so a row states both which
    // blocks appear and in what sequence.
    struct Row {
        const char* name;
        int waves, brindley, stdphase;
        double stdweight;
        std::string expect;
    };
    // In the standard rows the fractions are first scaled so that phase 2 gets its 20 %: quartz 50
    // x 0.8 = 40, and the sum of 80 leaves 20 amorphous. Taking the standard out divides the rest
    // by 0.8: quartz 40 / 0.8 = 50, amorphous 20 / 0.8 = 25. With Brindley the factor is 2/3:
    // quartz 45 becomes 30, then 37.5, and amorphous 33.33 becomes 41.667.
    const std::vector<Row> rows = {
        {"one wavelength, nothing more", 0, 0, -1, 0, kHead + one},
        {"standard given but not matched", 0, 0, 0, 20, kHead + one},
        {"two wavelengths", 2, 0, -1, 0, kHead + two},
        {"Brindley", 0, 1, -1, 0, kHead + one + brind},
        {"standard", 0, 0, 2, 20, kHead + one + standard},
        {"Brindley and standard", 0, 1, 2, 20, kHead + one + brind + standardbrind},
        {"standard out of range", 0, 0, 4, 20, kHead + one + "\n\n   Internal standard not used: phase number out of range\n"},
        {"standard of weight 100", 0, 0, 2, 100,
         kHead + one + "\n\n   Internal standard not used: its weight percentage must lie between 0 and 100\n"},
        {"standard of weight 0", 0, 0, 2, 0,
         kHead + one + "\n\n   Internal standard not used: its weight percentage must lie between 0 and 100\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The reset comes first in every pass because it also sets the four values assigned below;
        // called later it would undo the row's settings.
        threephases();
        wavecount.count = r.waves;
        brindley = r.brindley;
        datasettings.stdphase = r.stdphase;
        datasettings.stdweight = r.stdweight;
        // The whole text is compared, so an extra block, a missing blank line or a shifted column
        // fails as surely as a wrong number.
        EXPECT_EQ(capture(finalresults), r.expect);
    }
}

// Values no least-squares cycle has refined yet (a project reopened from
// its structure file): their e.s.d.s and Re, GoF, Re' (which count the
// refined parameters) are not available, and the report says so instead of
// printing zeros.
TEST(Finalresults, WithoutACycleTheEsdsAndReAreNotAvailable)
{
    threephases();
    // This must follow threephases(), which sets the flag to true. Brindley is switched on as well
    // so that the e.s.d. column of the second table is covered.
    esdsknown = false;
    brindley = 1;
    const std::vector<std::string> l = lines(capture(finalresults));
    ASSERT_GE(l.size(), 25u);
    EXPECT_EQ(l[3], "     Rp =  10.100         Rwp =  12.250");
    EXPECT_EQ(l[4], "     Re =     n/a         GoF =     n/a");
    EXPECT_EQ(l[6], "     Re'=     n/a");
    // Only the e.s.d. gives way to n/a; the fraction and R(F) are still printed.
    EXPECT_EQ(l[12], " 1 quartz        50.000     n/a                3.21");
    // The last character of kRule is its newline, which lines() has already removed from the
    // report.
    EXPECT_EQ(l[15], kRule.substr(0, kRule.size() - 1));
    EXPECT_EQ(l[16], "   n/a: no refinement cycle has run on these values yet");
    EXPECT_EQ(l[24], " 1 quartz        45.000     n/a         1.100");
    // onephasemodel() does not set this flag, so a false value would stay in force for later tests
    // in the same process.
    esdsknown = true;
}

TEST(Finalresults, HeaderWidthsAndStandardOfZeroWeight)
{
    threephases();
    std::vector<std::string> l = lines(capture(finalresults));
    EXPECT_EQ(l[10], "  Phase           %w      e.s.d(%w)          R(F) ");
    EXPECT_EQ(l[10].size(), 50u);
    wavecount.count = 2;
    l = lines(capture(finalresults));
    EXPECT_EQ(l[10].size(), 60u);
    EXPECT_EQ(l[10][0], ' ');

    // a standard whose fraction is zero gives no division and no NaN
    threephases();
    // The scale factor is the standard's given percentage over its calculated one, here 20 / 0.
    // The report has to turn the standard down before that division.
    wfraction[2] = 0;
    datasettings.stdphase = 2;
    datasettings.stdweight = 20;
    const std::string text = capture(finalresults);
    EXPECT_NE(text.find("   Internal standard not used: its weight fraction is zero\n"), std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    // Both tables that use a standard begin with a title containing this word, so its absence
    // shows that no rescaled figures were printed after the message.
    EXPECT_EQ(text.find("riscaled"), std::string::npos);
}

// The two reports share one unit: a new results report starts the content afresh, while the
// parameter listing is added behind it. Running the pair twice tells these two behaviours apart.
TEST(Finalresults, ShortResultsUnitHoldsTheLatestReportAndTheParameters)
{
    threephases();
    finalresults(70);
    finalparams(70);
    // The changed fraction marks the second report: 75.000 in the text can only come from it, as
    // the first one printed 50.000.
    wfraction[1] = 0.75;
    finalresults(70);
    finalparams(70);
    // After writing, the unit stands at its end, so it must be rewound before the lines can be
    // read back.
    recio::rewindunit(70);
    std::string text;
    for (std::string l; recio::readline(70, l).ok();) text += l + "\n";
    recio::closeunit(70);
    // First and last position agree only if the title does not occur twice, which is what a report
    // left over from the first round would cause.
    EXPECT_EQ(text.find(" VARDEL FINAL RESULTS "), text.rfind(" VARDEL FINAL RESULTS "));
    EXPECT_EQ(text.find("  FINAL GLOBAL PARAMETERS "), text.rfind("  FINAL GLOBAL PARAMETERS "));
    EXPECT_NE(text.find(" 1 quartz        75.000"), std::string::npos);
    EXPECT_LT(text.find(" VARDEL FINAL RESULTS "), text.find("  FINAL GLOBAL PARAMETERS "));
}

namespace {

// One Pearson VII phase with a cell, profile values, two atoms and their
// e.s.d.s; a polynomial background of `terms` fitted coefficients.
void onephasemodel(int terms)
{
    nphasework = NPhaseWork{};
    nphasework.nphase = 1;
    phasefiles = Phasefiles{};
    phasefiles.name[1] = "dir/quartz.pha";
    phasesets = PhaseSets{};
    phpars.esdc = ParVector{};
    anisoflags = AnisoFlags{};
    globpars = {};
    bkgmode = Bkgmode{};
    bkgmode.code = bkgcode::polynomial;
    bkgmode.polydegree = terms;
    bkgmode.nbkgterms = terms;
    // Value and e.s.d. are both derived from the index, so a shifted or swapped coefficient shows:
    // b7 must print 70 with 3.5. All twelve are filled whatever `terms` is, which is why unfitted
    // ones appear with numbers in the listings.
    for (int b = 1; b <= 12; ++b) {
        globpars[std::size_t(b)] = 10.0 * b;
        phpars.esdc.gl(b) = 0.5 * b;
    }
    globpars[globslot::zero] = -0.01234;
    phpars.esdc.gl(globslot::zero) = 0.0021;
    phcells.cell[1] = {0, 4.9134, 4.9134, 5.4052, 90, 90, 120};
    // Only places 1 and 3 get an e.s.d., so the listing must show 0.00012 under a, zero under the
    // equal b, and 0.00034 under c.
    phpars.esdc(1, 1) = 0.00012;
    phpars.esdc(3, 1) = 0.00034;
    phasesets.profiletype[1] = profiletype::pearson7;
    auto& rec = phasesets.phrecord[1];
    rec[phrec::asym] = 0.01;
    rec[phrec::m0] = 1.5;
    rec[phrec::w] = 0.02;
    // The listing has five decimals, so this scale prints as 0.00123.
    rec[phrec::scale] = 0.001234;
    phpars.esdc(parslot::m0, 1) = 0.02;
    phpars.esdc(parslot::scale, 1) = 0.00001;
    phcontents.ph[1] = PhContents::Slot{};
    phcontents.ph[1].ntypes = 2;
    phcontents.ph[1].el[1].symbol = "Si  ";
    phcontents.ph[1].el[2].symbol = "O   ";
    phatoms.ph[1] = PhAtoms::Slot{};
    phatoms.ph[1].natoms = 2;
    // typeidx points into the el table above and gives the atom its printed symbol.
    phatoms.ph[1].at[1].typeidx = 1;
    // After the unused slot 0 come x, y, z, B and occupancy. The site value is kept outside this
    // record and has no e.s.d. in the listing.
    phatoms.ph[1].at[1].rec = {0, 0.4697, 0, 0, 0.5, 1};
    phatoms.ph[1].at[1].site = 0.5;
    phatoms.ph[1].at[2].typeidx = 2;
    phatoms.ph[1].at[2].rec = {0, 0.4135, 0.2669, 0.1191, 0.8, 1};
    // This count decides whether the atom block is printed at all; tests set it to 0 to leave the
    // block out.
    phatomuse[1] = 2;
    // atomplace takes the atom and the place in its record: place 1 is x and place 5 the
    // occupancy, so these two e.s.d.s belong under the x and Occ columns of the O atom.
    phpars.esdc(atomplace(2, 1), 1) = 0.0004;
    phpars.esdc(atomplace(2, 5), 1) = 0.01;
}

const std::string kPhaseHead =
    "\n\n  FINAL PHASE PARAMETERS \n\n\n"
    " -------------------------------------------------------------------------      \n"
    "\n"
    "  Phase #  1 - quartz         \n"
    "\n"
    "   Cell :    4.91340   4.91340   5.40520  90.00000  90.00000 120.00000\n"
    " e.s.d. :    0.00012   0.00000   0.00034   0.00000   0.00000   0.00000\n"
    "\n"
    "  Profile Shape function : Pearson VII\n"
    "\n"
    "                Asym      m0        m1        m2     \n"
    "             0.01000   1.50000   0.00000   0.00000\n"
    " e.s.d. :    0.00000   0.02000   0.00000   0.00000\n"
    "\n"
    "                w         v         u         Scale  \n"
    "             0.02000   0.00000   0.00000   0.00123\n"
    " e.s.d. :    0.00000   0.00000   0.00000   0.00001\n";
const std::string kAtoms = "\n"
                           "  Atoms : \n"
                           "                   x         y         z         B         Occ      Site    \n"
                           "           Si   0.46970   0.00000   0.00000   0.50000   1.00000   0.50000\n"
                           " e.s.d. :       0.00000   0.00000   0.00000   0.00000   0.00000\n"
                           "           O    0.41350   0.26690   0.11910   0.80000   1.00000   1.00000\n"
                           " e.s.d. :       0.00040   0.00000   0.00000   0.00000   0.01000\n";
// The same rule opens the phase block in kPhaseHead and closes the listing, after whichever
// optional blocks were printed.
const std::string kSep = " -------------------------------------------------------------------------      \n";
const std::string kZero = "\n   Zero :   -0.01234\n e.s.d. :    0.00210\n";
// Coefficients come in groups of six, with the values on one line and their e.s.d.s below. A group
// is printed whole, even if only some of its terms were fitted.
const std::string kGroup1 = "     b1          b2          b3          b4          b5          b6     \n"
                            "   0.100E+02   0.200E+02   0.300E+02   0.400E+02   0.500E+02   0.600E+02\n"
                            "   0.500E+00   0.100E+01   0.150E+01   0.200E+01   0.250E+01   0.300E+01\n";
const std::string kGroup2 = "     b7          b8          b9          b10         b11         b12    \n"
                            "   0.700E+02   0.800E+02   0.900E+02   0.100E+03   0.110E+03   0.120E+03\n"
                            "   0.350E+01   0.400E+01   0.450E+01   0.500E+01   0.550E+01   0.600E+01\n";

} // namespace

TEST(Finalparams, GoldenListings)
{
    const std::string global = "\n\n  FINAL GLOBAL PARAMETERS \n\n";
    const std::string coef = "\n      Background Coefficients / e.s.d. :\n";
    struct Row {
        const char* name;
        int code, terms, atoms;
        std::array<int, 4> sw; // anisotropy switches of w, v, u
        std::string expect;
    };
    // The v tensor alone comes without the "Anisotropic FWHM" heading, which is printed with the w
    // tensor.
    const std::string vonly = "                v11       v22       v33       v12       v13       v23    \n"
                              "             0.00100   0.00200   0.00300   0.00000   0.00000   0.00000\n"
                              " e.s.d. :    0.00010   0.00000   0.00000   0.00000   0.00000   0.00000\n"
                              "\n";
    const std::string wonly = "\n Anisotropic FWHM : \n\n"
                              "                w11       w22       w33       w12       w13       w23    \n"
                              "             0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n"
                              " e.s.d. :    0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n"
                              "\n";
    // The polynomial rows print an order one below the number of terms, 7 giving 6 and 4 giving 3,
    // while the Chebyshev row prints its degree unchanged. Interpolated points drop the
    // coefficient block but keep the zero shift.
    const std::vector<Row> rows = {
        {"seven fitted terms: two groups", bkgcode::polynomial, 7, 2, {},
         global + "      Background modelled by a Polynomial of order :   6\n" + coef + kGroup1 + kGroup2 + kZero +
             kPhaseHead + kAtoms + kSep},
        {"four fitted terms: two groups as well", bkgcode::polynomial, 4, 2, {},
         global + "      Background modelled by a Polynomial of order :   3\n" + coef + kGroup1 + kGroup2 + kZero +
             kPhaseHead + kAtoms + kSep},
        {"interpolated points: no coefficients", bkgcode::points, 0, 2, {},
         global + "      Background modelled by interpolated points\n" + kZero + kPhaseHead + kAtoms + kSep},
        {"Chebyshev series", bkgcode::chebyshev, 1, 2, {},
         global + "      Background modelled by a Chebyshev polynomial of degree    1\n" + coef + kGroup1 + kZero +
             kPhaseHead + kAtoms + kSep},
        {"no atoms in use (intensity model 2)", bkgcode::points, 0, 0, {},
         global + "      Background modelled by interpolated points\n" + kZero + kPhaseHead + kSep},
        {"only the v tensor: no heading", bkgcode::points, 0, 0, {0, 0, 1, 0},
         global + "      Background modelled by interpolated points\n" + kZero + kPhaseHead + vonly + kSep},
        {"w tensor: heading", bkgcode::points, 0, 0, {0, 1, 0, 0},
         global + "      Background modelled by interpolated points\n" + kZero + kPhaseHead + wonly + kSep},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        onephasemodel(r.terms);
        // onephasemodel() has set a polynomial and two atoms in use, so the row's own code and
        // atom count must be written after it.
        bkgmode.code = r.code;
        if (r.code == bkgcode::chebyshev) bkgmode.chebdegree = r.terms;
        phatomuse[1] = r.atoms;
        for (int t = 1; t <= 3; ++t) anisoflags.sw[1][std::size_t(t)] = r.sw[std::size_t(t)];
        // The v values are stored in every row, whatever the switches say, so the rows without v
        // also show that a tensor switched off is not printed.
        phasesets.phrecord[1][phrec::aniso_v] = 0.001;
        phasesets.phrecord[1][phrec::aniso_v + 1] = 0.002;
        phasesets.phrecord[1][phrec::aniso_v + 2] = 0.003;
        // The six components of w take the first places of the anisotropy block, so offset 6 is
        // v11. Its 0.00010 appears in the v row, and the w row keeps zeros throughout.
        phpars.esdc(parslot::aniso + 6, 1) = 0.0001;
        EXPECT_EQ(capture(finalparams), r.expect);
    }
}

TEST(Finalparams, OrientationPlanesAndTheDerivedFractionEsd)
{
    struct Row {
        const char* name;
        int planes;
        std::string expect;
    };
    const std::string head = "\n  Preferred Orientation : \n\n            Plane        G      fraction\n\n";
    // The first plane's fraction is what the others leave: 1 - 0.3 - 0.2 = 0.5. Its e.s.d.
    // combines theirs as the root of the sum of squares, sqrt(0.03² + 0.04²) = 0.05. A single
    // plane has the fraction 1 and nothing to combine, hence zero.
    const std::vector<Row> rows = {
        {"one plane: no e.s.d. for the derived fraction", 1,
         head + "           1  0  4   0.90000   1.00000\n e.s.d. :            0.01000   0.00000\n"},
        {"three planes", 3,
         head +
             "           1  0  4   0.90000   0.50000\n"
             " e.s.d. :            0.01000   0.05000\n"
             "           1  1  0   1.10000   0.30000\n"
             " e.s.d. :            0.02000   0.03000\n"
             "           0  0  1   1.00000   0.20000\n"
             " e.s.d. :            0.00000   0.04000\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        onephasemodel(1);
        // Without atoms the orientation block is the last one before the closing rule, which the
        // cut at the end of the loop relies on.
        phatomuse[1] = 0;
        phasesets.npoplanes[1] = r.planes;
        // All three planes are stored in both rows, so the one-plane row also checks that
        // npoplanes limits what is printed.
        phasesets.poplane[1][1] = {0, 1, 0, 4};
        phasesets.poplane[1][2] = {0, 1, 1, 0};
        phasesets.poplane[1][3] = {0, 0, 0, 1};
        // Slots 1 to 3 hold G of each plane, and slots 4 and 5 the fractions of the second and
        // third. The first fraction is not stored but derived.
        phasesets.po[1] = {0, 0.9, 1.1, 1.0, r.planes > 1 ? 0.3 : 0.0, r.planes > 2 ? 0.2 : 0.0};
        phpars.esdc(parslot::po1, 1) = 0.01;
        phpars.esdc(parslot::po2, 1) = 0.02;
        if (r.planes > 1) {
            phpars.esdc(parslot::f02, 1) = 0.03;
            phpars.esdc(parslot::f03, 1) = 0.04;
        }
        const std::string text = capture(finalparams);
        const std::size_t at = text.find("\n  Preferred Orientation");
        // Without this stop a missing heading would pass npos to substr, which throws instead of
        // giving a readable failure.
        ASSERT_NE(at, std::string::npos);
        // The length leaves off the closing rule, so the comparison covers the orientation block
        // alone.
        EXPECT_EQ(text.substr(at, text.size() - at - kSep.size()), r.expect);
    }
}
