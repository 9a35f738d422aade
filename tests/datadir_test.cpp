// The DATA directives: every directive line against the settings it
// produces or the message it reports, file matching by root name, the
// capacities, and the completion of file names.

#include "datahelp.hpp"

#include "datain/datadir.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "records/projopts.hpp"
#include "records/background.hpp"
#include "records/params.hpp"
#include "records/results.hpp"

#include <functional>

using namespace datahelp;

namespace {

// One row of the table in DirectiveLines. The lines go through run, then status, box and stored
// settings are compared in that order, so a new directive needs only a new row and no new test
// code.
struct DirCase {
    const char* title;
    std::vector<std::string> lines;
    int status;            // expected status of rddatadir
    std::string banner;    // "" no message, else the banner of the one box
    // Compared only when banner is set, and through holds rather than for equality with the box
    // text, so a row gives the part of the message that matters.
    std::string message;   // text the box holds
    // Looks at the global settings that the directives fill, after the box has been checked. Rows
    // that end in an error mostly pass nullptr, because the message is their whole result.
    std::function<void()> check;
};

// The smallest complete project, with extra lines after it.
std::vector<std::string> base(std::vector<std::string> extra = {})
{
    // Phase, wave and range are each required: dropping any one gives status -1, as the rows
    // without them show. A row that tests one of these words therefore has to take the standard
    // line out, or it would be given twice.
    std::vector<std::string> l{"  phase quartz.pha", "  wave 1.5406", "  range 10 80 0.02"};
    l.insert(l.end(), extra.begin(), extra.end());
    return l;
}

// Drops the lines that hold the given text anywhere, not just at their beginning. Rows use this to
// swap a standard line for their own: "range" removes "  range 10 80 0.02" but keeps "  rang 10 5
// 0.02", and "1.5406" removes the standard wave line but keeps "  wave 1.54056 1.54439 0.5". A
// replacement must not contain the text itself, or it vanishes too.
std::vector<std::string> without(std::vector<std::string> lines, const std::string& start)
{
    std::erase_if(lines, [&](const std::string& l) { return l.find(start) != std::string::npos; });
    return lines;
}

// Holds the output arguments of rddatadir as members, so that a test can read them after run
// returns. One object serves a whole test, so values from an earlier run in the same test stay
// until the next call overwrites them.
class Datadir : public DataFixture {
protected:
    // Neither 0 nor -1, the two results the tests expect, so a first call that left the status
    // unset would fail the comparison.
    int status = 99;
    std::string patfile, patformat;
    int percount = 0, readmode = 0, caption = 0;
    double lowcut = -1;

    // Feeds the lines through the directive reader and returns the message boxes found in the
    // listing. The commands have to be in place before rddatadir is called, and the listing is
    // taken after it, since the messages are written during the call.
    std::vector<Box> run(const std::vector<std::string>& lines)
    {
        datacommand(lines);
        // Set anew before each read because a filetype directive changes this global option: the
        // row with "Filetype 3" leaves 3 behind, while later rows count on 2. It must come before
        // rddatadir, or it would overwrite what the directive stored.
        projopts[kOptFileType] = 2;
        rddatadir(patfile, patformat, percount, readmode, caption, lowcut, status);
        return boxesof(takelisting());
    }
};

} // namespace

TEST_F(Datadir, DirectiveLines)
{
    // A plain string copy that the pattern row can capture by value, as the directory is known
    // only when the test runs.
    const std::string jd = dir.string();
    // The rows run in order on the same global settings, so each one also checks that a read
    // starts from the defaults. For example, the second row turns sigma on, and the row with "file
    // 3" later expects it to be 0 again.
    const std::vector<DirCase> cases = {
        {"defaults", base(), 0, "", "",
         [] {
             EXPECT_EQ(phasefiles.count, 1);
             EXPECT_EQ(phasefiles.name[1], "quartz.pha");
             // Slots count from 1, and 10 is the last one. The defaults are expected in slot 10
             // even though one phase is named, so they have to be filled for the full capacity and
             // not just for the phases in use.
             for (int p : {1, 10}) {
                 EXPECT_EQ(phasesets.profiletype[p], 1);
                 EXPECT_EQ(phasesets.intmodel[p], 0);
                 EXPECT_DOUBLE_EQ(phasesets.fwhmmin[p], 0.001);
                 EXPECT_DOUBLE_EQ(phasesets.fwhmmax[p], 2.0);
                 EXPECT_DOUBLE_EQ(phasesets.mixmin[p], 0.95);
                 EXPECT_DOUBLE_EQ(phasesets.mixmax[p], 20.0);
                 EXPECT_DOUBLE_EQ(phasesets.cellvar[p][6], 10.0);
                 EXPECT_DOUBLE_EQ(phasesets.phrecord[p][phrec::m0], 1.5);
                 EXPECT_DOUBLE_EQ(phasesets.phrecord[p][phrec::w], 0.1);
                 EXPECT_DOUBLE_EQ(phasesets.phrecord[p][phrec::scale], 1.0);
                 EXPECT_DOUBLE_EQ(phasesets.phrecord[p][phrec::asym], 0.0);
                 EXPECT_DOUBLE_EQ(phasesets.po[p][poval::po3], 1.0);
                 EXPECT_DOUBLE_EQ(phasesets.po[p][poval::f02], 0.0);
                 EXPECT_EQ(phasesets.extwords[p][1], 1);
                 EXPECT_EQ(phasesets.extwords[p][2], 0);
                 EXPECT_EQ(phasesets.extwords[p][3], 1);
             }
             // Not a plain count: a single wavelength leaves 0 here, and a pair gives 2.
             EXPECT_EQ(wavecount.count, 0);
             EXPECT_DOUBLE_EQ(wavecount.lambda1, 1.5406);
             EXPECT_DOUBLE_EQ(tthrange.step, 0.02);
             EXPECT_EQ(datasettings.anomalous, 1);
             // The outfile directive turns this into -1 rather than 0.
             EXPECT_EQ(datasettings.sfacfile, 1);
             // Three kinds of value occur: -1 when no standard is given, 0 when its file matches
             // no phase, and otherwise the number of the matching phase.
             EXPECT_EQ(datasettings.stdphase, -1);
             // The default is also the highest count the rows show being accepted: a record
             // directive with 5 replaces it, and one with 11 is an error.
             EXPECT_EQ(datasettings.percount, 10);
             EXPECT_EQ(datasettings.readmode, 2);
             EXPECT_EQ(datasettings.patunit, 34);
             EXPECT_DOUBLE_EQ(datasettings.lowcut, 10.0); // raised to the range minimum
             // 1 stands for the polynomial, 2 for interpolation and 3 for the Chebyshev series, as
             // the background rows below show.
             EXPECT_EQ(bkgmode.code, 1);
             EXPECT_EQ(bkgmode.polydegree, 4);
             EXPECT_EQ(bkgmode.chebdegree, 4);
             EXPECT_EQ(weightscheme, 2);
         }},
        {"sigma", base({"  Sigma"}), 0, "", "", [] { EXPECT_EQ(datasettings.sigma, 1); }},
        {"noanomalous", base({"  noanomalous"}), 0, "", "", [] { EXPECT_EQ(datasettings.anomalous, 0); }},
        {"neutron clears polarization", base({"  polfraction 0.5", "  polcorr 1", "  neutron"}), 0, "", "",
         [] {
             // Both polarization directives stand before neutron, so the zeros show that values
             // already given are cleared, not merely left unset.
             EXPECT_EQ(datasettings.neutron, 1);
             EXPECT_EQ(datasettings.polcode, 0);
             EXPECT_DOUBLE_EQ(datasettings.polfrac, 0.0);
         }},
        {"noprint and x-ray accepted", base({"  noprint", "  x-ray", "  sigma"}), 0, "", "",
         [] { EXPECT_EQ(datasettings.sigma, 1); }},
        {"format text from the parenthesis to the line end",
         base({"  Format (2x,10f8.0,10f8.0,10f8.0,10f8.0,10f8.0,10f8.0)", "  filetype 0"}), 0, "", "",
         [] { EXPECT_EQ(datasettings.patformat, "(2x,10f8.0,10f8.0,10f8.0,10f8.0,10f8.0,10f8.0)"); }},
        {"format without a parenthesis", base({"  format 10f8.0"}), -1, "ERROR",
         "Error in DATA directive : format 10f8.0", nullptr},
        {"jump", base({"  jump"}), 0, "", "", [] { EXPECT_EQ(datasettings.caption, 1); }},
        {"synchrotron narrows every phase", base({"  polcorr 2", "  synchrotron"}), 0, "", "",
         [] {
             // The polarization code 2 from the line before is dropped to 0, as it is for
             // neutrons.
             EXPECT_EQ(datasettings.synchrotron, 1);
             EXPECT_EQ(datasettings.polcode, 0);
             // One phase is named, yet slots 7 and 10 must change as well. The starting width term
             // falls from 0.1 to 0.001 and the upper width limit from 2.0 to 1.0.
             for (int p : {1, 7, 10}) {
                 EXPECT_DOUBLE_EQ(phasesets.phrecord[p][phrec::w], 0.001);
                 EXPECT_DOUBLE_EQ(phasesets.fwhmmax[p], 1.0);
             }
         }},
        {"background codes", base({"  interpolation", "  cheb", "  inte"}), 0, "", "",
         [] { EXPECT_EQ(bkgmode.code, 2); }},
        {"polynomial", base({"  cheb", "  polynomial", "  dega 6"}), 0, "", "",
         [] {
             // The later of two background words wins, so polynomial undoes cheb, and the 6 from
             // dega is expected as the polynomial degree.
             EXPECT_EQ(bkgmode.code, 1);
             EXPECT_EQ(bkgmode.polydegree, 6);
         }},
        {"Chebyshev series of dega terms", base({"  cheb", "  dega 8"}), 0, "", "",
         [] {
             EXPECT_EQ(bkgmode.code, 3);
             EXPECT_EQ(bkgmode.chebdegree, 8);
         }},
        {"outfile", base({"  outfile"}), 0, "", "", [] { EXPECT_EQ(datasettings.sfacfile, -1); }},
        {"phase without a name", base({"  phase   "}), -1, "ERROR", "Error in DATA directive : phase", nullptr},
        {"parameter without a name", base({"  param"}), -1, "ERROR", "Error in DATA directive : param", nullptr},
        {"reflection file keeps its case and matches",
         {"  phase Quartz.pha", "  refl Quartz.hkl 1 1 4", "  wave 1.54", "  range 10 80 0.02"}, 0, "", "",
         [] {
             // The three integers after the name go into extwords in the order written, here 1, 1
             // and 4. With this file intmodel moves from its default 0 to 2. Two integers are too
             // few, as the next row shows.
             EXPECT_EQ(phasefiles.ext[1], "Quartz.hkl");
             EXPECT_EQ(phasefiles.next, 1);
             EXPECT_EQ(phasesets.intmodel[1], 2);
             EXPECT_EQ(phasesets.extwords[1][1], 1);
             EXPECT_EQ(phasesets.extwords[1][2], 1);
             EXPECT_EQ(phasesets.extwords[1][3], 4);
         }},
        {"reflection file with two integers", base({"  refl quartz.hkl 1 1"}), -1, "ERROR",
         "Error in DATA directive : refl quartz.hkl 1 1", nullptr},
        {"reflection file without anything", base({"  refl"}), -1, "ERROR", "Error in DATA directive : refl",
         nullptr},
        {"standard file", base({"  standard Quartz.std 25.5"}), 0, "WARNING",
         "Standard file matches no phase and is not used: Quartz.std",
         [] {
             // Quartz and quartz differ in case, so no phase matches. That is only a warning: the
             // status stays 0 and the weight is still stored.
             EXPECT_EQ(datasettings.stdphase, 0);
             EXPECT_DOUBLE_EQ(datasettings.stdweight, 25.5);
         }},
        {"standard file matched", base({"  phase corundum.pha", "  standard corundum.std 50"}), 0, "", "",
         [] { EXPECT_EQ(datasettings.stdphase, 2); }},
        {"standard file with two numbers", base({"  standard quartz.std 25 3"}), -1, "ERROR",
         "Error in DATA directive : standard quartz.std 25 3", nullptr},
        {"pattern follows", base({"  pattern following"}), 0, "", "",
         [] {
             // The word takes the place of a file name and is kept as written, while the unit
             // changes from 34 to 5.
             EXPECT_EQ(datasettings.patunit, 5);
             EXPECT_EQ(datasettings.patfile, "following");
         }},
        {"pattern in a directory", base({"  pattern scans/run1.dat"}), 0, "", "",
         [jd] {
             // A relative name with a directory part is completed with the job directory; a bare
             // name such as scan.dat stays as it is.
             EXPECT_EQ(datasettings.patunit, 34);
             EXPECT_EQ(datasettings.patfile, jd + "/scans/run1.dat");
         }},
        {"range decreasing", without(base({"  rang 10 5 0.02"}), "range"), -1, "ERROR",
         "Error in DATA directive : rang 10 5 0.02", nullptr},
        {"range zero step", without(base({"  rang 10 80 0"}), "range"), -1, "ERROR",
         "Error in DATA directive : rang 10 80 0", nullptr},
        {"range below zero", without(base({"  rang -1 80 0.02"}), "range"), -1, "ERROR",
         "Error in DATA directive : rang -1 80 0.02", nullptr},
        {"range with two numbers", without(base({"  rang 10 80"}), "range"), -1, "ERROR",
         "Error in DATA directive : rang 10 80", nullptr},
        {"filetype 3", base({"  Filetype 3"}), 0, "", "",
         [] {
             // The directive replaces the 2 that run had set, and the read mode follows the type:
             // 2 gives mode 2, 3 gives mode 1.
             EXPECT_EQ(projopts[kOptFileType], 3);
             EXPECT_EQ(datasettings.readmode, 1);
         }},
        {"file is not filetype", base({"  file 3", "  sigma"}), 0, "WARNING",
         "Unknown DATA directive, the directives end here: file 3",
         [] {
             // "file" is not accepted as a short form of filetype, so the type set by run stays.
             // An unknown word followed by numbers ends the directives with a warning and status
             // 0, which is why sigma on the next line is not read. An unknown word followed by
             // text is an error instead.
             EXPECT_EQ(projopts[kOptFileType], 2);
             EXPECT_EQ(datasettings.sigma, 0);
             EXPECT_EQ(cmdlist.dircursor, 5);
         }},
        {"low cut above the range", base({"  thlo 12.5"}), 0, "", "",
         [] { EXPECT_DOUBLE_EQ(datasettings.lowcut, 12.5); }},
        {"zero is the 2-theta error", base({"  zero 0.04"}), 0, "", "",
         [] {
             // The directive takes the error in 2-theta, but half of it is stored: 0.04 becomes
             // 0.02. Both the global parameter and patzero must hold the halved value.
             EXPECT_EQ(datasettings.zeroflag, 1);
             EXPECT_DOUBLE_EQ(globpars[globslot::zero], 0.02);
             EXPECT_DOUBLE_EQ(patzero, 0.02);
         }},
        {"zero with two numbers", base({"  zero 0.04 1"}), -1, "ERROR", "Error in DATA directive : zero 0.04 1",
         nullptr},
        {"polarization", base({"  polfraction 0.5", "  polcorr 2"}), 0, "", "",
         [] {
             EXPECT_DOUBLE_EQ(datasettings.polfrac, 0.5);
             EXPECT_EQ(datasettings.polcode, 2);
         }},
        {"polarization code 3", base({"  polcorr 3"}), -1, "ERROR", "Error in DATA directive : polcorr 3", nullptr},
        {"two wavelengths", without(base({"  wave 1.54056 1.54439 0.5"}), "1.5406"), 0, "", "",
         [] {
             // A wave directive takes either one value or three, the third being the ratio of the
             // pair. Two or four values are errors, and so is a ratio of 1.5.
             EXPECT_EQ(wavecount.count, 2);
             EXPECT_DOUBLE_EQ(wavecount.lambda2, 1.54439);
             EXPECT_DOUBLE_EQ(wavecount.ratio, 0.5);
         }},
        {"wavelength with two values", without(base({"  wave 1.54 1.55"}), "1.5406"), -1, "ERROR",
         "Error in DATA directive : wave 1.54 1.55", nullptr},
        {"wavelength ratio above 1", without(base({"  wave 1.54 1.55 1.5"}), "1.5406"), -1, "ERROR",
         "Error in DATA directive : wave 1.54 1.55 1.5", nullptr},
        {"wavelength with four values", without(base({"  wave 1.54 1.55 0.5 2"}), "1.5406"), -1, "ERROR",
         "Error in DATA directive : wave 1.54 1.55 0.5 2", nullptr},
        {"wavelength without value", without(base({"  wave"}), "1.5406"), -1, "ERROR",
         "Error in DATA directive : wave", nullptr},
        {"negative wavelength", without(base({"  wave -1.54"}), "1.5406"), -1, "ERROR",
         "No wavelength or a negative value supplied", nullptr},
        // X-ray anomalous terms are tabulated from 0.1 to 3.0 A; neutrons need none.
        {"wavelength above 3 A", without(base({"  wave 3.1"}), "1.5406"), -1, "ERROR",
         "Error in DATA directive : wavelength  3.10000 A outside the X-ray range 0.1 - 3.0 A", nullptr},
        {"wavelength below 0.1 A", without(base({"  wave 0.09"}), "1.5406"), -1, "ERROR",
         "Error in DATA directive : wavelength  0.09000 A outside the X-ray range 0.1 - 3.0 A", nullptr},
        {"second wavelength above 3 A", without(base({"  wave 2.9 3.05 0.5"}), "1.5406"), -1, "ERROR",
         "Error in DATA directive : wavelength  3.05000 A outside the X-ray range 0.1 - 3.0 A", nullptr},
        {"wavelengths at the ends of the range", without(base({"  wave 0.1 3.0 0.5"}), "1.5406"), 0, "", "",
         nullptr},
        {"neutrons at 4 A", without(base({"  wave 4.0", "  neutron"}), "1.5406"), 0, "", "",
         [] { EXPECT_DOUBLE_EQ(wavecount.lambda1, 4.0); }},
        {"zero wavelength", without(base({"  wave 0"}), "1.5406"), -1, "ERROR",
         "No wavelength or a negative value supplied", nullptr},
        {"zero second wavelength", without(base({"  wave 1.540593 0 0.5"}), "1.5406"), -1, "ERROR",
         "No wavelength or a negative value supplied", nullptr},
        {"negative second wavelength", without(base({"  wave 1.540593 -1.5 0.5"}), "1.5406"), -1, "ERROR",
         "No wavelength or a negative value supplied", nullptr},
        // the pattern grid counts 2-theta in 1e-5 degree
        {"step below the grid", without(base({"  rang 20 80 0.0000001"}), "range"), -1, "ERROR",
         "Error in DATA directive : rang 20 80 0.0000001", nullptr},
        {"step of one grid tick", without(base({"  rang 20 80 0.00001"}), "range"), 0, "", "",
         [] { EXPECT_DOUBLE_EQ(tthrange.step, 0.00001); }},
        {"negative file type", base({"  filetype -1"}), -1, "ERROR", "Error in DATA directive : filetype -1",
         nullptr},
        {"print level", base({"  print 2"}), 0, "", "", [] { EXPECT_EQ(datasettings.printlevel, 2); }},
        {"counts per record", base({"  record 5"}), 0, "", "", [] { EXPECT_EQ(datasettings.percount, 5); }},
        {"counts per record 11", base({"  record    11   "}), -1, "ERROR",
         "Error in DATA directive : record 11", nullptr},
        {"Debye-Scherrer", base({"  Debye 0.3"}), 0, "", "",
         [] {
             EXPECT_EQ(datasettings.debye, 1);
             EXPECT_DOUBLE_EQ(datasettings.mut, 0.3);
         }},
        {"Guinier goes on", base({"  Guinier 0.5", "  sigma"}), 0, "", "",
         [] {
             // Debye, Guinier and BBtrasmission all put their number into mut, so only the flags
             // tell them apart. Guinier must leave the debye flag at 0, and sigma after it shows
             // that reading continues.
             EXPECT_DOUBLE_EQ(datasettings.mut, 0.5);
             EXPECT_EQ(datasettings.debye, 0);
             EXPECT_EQ(datasettings.sigma, 1);
         }},
        {"transmission", base({"  BBtrasmission 0.2"}), 0, "", "",
         [] {
             EXPECT_EQ(datasettings.bbtrans, 1);
             EXPECT_DOUBLE_EQ(datasettings.mut, 0.2);
         }},
        {"roughness", base({"  abso 0.5 0.2"}), 0, "", "",
         [] {
             // The two numbers are stored as global parameters rather than in datasettings. The
             // pair 1.0 and 0.0 is refused because it would lead to a division by zero.
             EXPECT_EQ(datasettings.absorb, 1);
             EXPECT_DOUBLE_EQ(globpars[globslot::abs1], 0.5);
             EXPECT_DOUBLE_EQ(globpars[globslot::abs2], 0.2);
         }},
        {"roughness dividing by zero", base({"  abso 1.0 0.0"}), -1, "ERROR", "Error in DATA directive : abso 1.0 0.0",
         nullptr},
        {"roughness with one number", base({"  abso 0.5"}), -1, "ERROR", "Error in DATA directive : abso 0.5",
         nullptr},
        {"unknown word with text", base({"  colour red"}), -1, "ERROR", "Error in DATA directive : colour red",
         nullptr},
        {"unknown word with numbers ends the directives", base({"  smooth 3 4", "  sigma"}), 0, "WARNING",
         "Unknown DATA directive, the directives end here: smooth 3 4",
         [] { EXPECT_EQ(datasettings.sigma, 0); }},
        {"malformed number", base({"  dega 4a"}), -1, "ERROR", "Error in DATA directive : dega 4a", nullptr},
        // the background arrays hold 36 coefficients
        {"term count above 36", base({"  dega 37"}), -1, "ERROR", "Error in DATA directive : dega 37", nullptr},
        {"term count 0", base({"  dega 0"}), -1, "ERROR", "Error in DATA directive : dega 0", nullptr},
        {"no phase", without(base(), "phase"), -1, "ERROR", "No Phases supplied! ", nullptr},
        {"more parameter files than phases", base({"  para quartz.par", "  para other.par"}), -1, "ERROR",
         "Too many Paramaters Files", nullptr},
        {"more reflection files than phases", base({"  refl quartz.hkl 1 0 1", "  refl b.hkl 1 0 1"}), -1,
         "ERROR", "Too many Reflections Files", nullptr},
        {"filetype 0 without format", base({"  filetype 0"}), -1, "ERROR",
         "Information about format of pattern file is required!)", nullptr},
        {"synchrotron and neutron", base({"  sync", "  neut"}), -1, "ERROR",
         "Ambiguous radiation (neutron/syncrothron)", nullptr},
        {"no range", without(base(), "range"), -1, "ERROR", "Range directive has not been supplied", nullptr},
        {"no wavelength", without(base(), "wave"), -1, "ERROR", "Wavelength directive has not been supplied",
         nullptr},
        {"name without root", base({"  para .par"}), -1, "ERROR", ".par - The full path is required", nullptr},
        {"unmatched parameter file", base({"  para Quartz.par"}), 0, "WARNING",
         "Parameter file matches no phase and is not used: Quartz.par",
         [] {
             // Only files that found their phase are counted. Quartz.par does not match
             // quartz.pha, so the slot of phase 1 stays empty and the status is still 0.
             EXPECT_EQ(phasefiles.nparam, 0);
             EXPECT_EQ(phasefiles.param[1], "");
         }},
        {"parameter file in another directory",
         {"  phase /data/run.v2/quartz.pha", "  para /params/quartz.par", "  wave 1.54", "  range 5 60 0.01"}, 0,
         "", "",
         [] {
             // Files are paired by root name alone, so the directories may differ. The dot in
             // run.v2 belongs to a directory and must not cut the root short. An absolute name is
             // stored unchanged.
             EXPECT_EQ(phasefiles.param[1], "/params/quartz.par");
             EXPECT_EQ(phasefiles.nparam, 1);
         }},
    };

    for (const auto& c : cases) {
        // All rows share the same assertions, so without the title a failure would not tell which
        // row it came from.
        SCOPED_TRACE(c.title);
        const auto boxes = run(c.lines);
        EXPECT_EQ(status, c.status);
        if (c.banner.empty()) {
            // The text after the assertion is evaluated only when it fails, that is when there is
            // at least one box, so front is not called on an empty vector.
            EXPECT_TRUE(boxes.empty()) << boxes.front().text;
        } else {
            // Has to stop the test, because the next lines index the first box. A wrong number of
            // boxes therefore also keeps the rows after this one from running.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].banner, c.banner);
            EXPECT_TRUE(holds(boxes[0], c.message)) << boxes[0].text;
        }
        // A row with nullptr holds an empty function, which tests as false; calling it would
        // throw.
        if (c.check) c.check();
    }
}

// The settings reach the caller twice, in datasettings and through the arguments of rddatadir. The
// table checks the first way, this test the second.
TEST_F(Datadir, ArgumentsCarryThePatternSettings)
{
    run(base({"  format (10f8.0)", "  record 8", "  jump", "  thlo 20", "  pattern scan.dat"}));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(patfile, "scan.dat");
    EXPECT_EQ(patformat, "(10f8.0)");
    EXPECT_EQ(percount, 8);
    // No directive here sets the mode; it follows from file type 2, which run stores before the
    // read.
    EXPECT_EQ(readmode, 2);
    EXPECT_EQ(caption, 1);
    // The value lies above the range minimum of 10, so it passes unchanged. Without a thlo line
    // the result would be 10, the minimum itself.
    EXPECT_DOUBLE_EQ(lowcut, 20.0);
}

TEST_F(Datadir, DefaultPatternFileIsTheJobFile)
{
    jobfiles[10] = "mix.pow";
    // Pads the name with blanks to a fixed width of 80. The expected file name has no blanks, so
    // the padding must be cut off when the default is taken over.
    jobfiles[10].resize(80, ' ');
    run(base());
    EXPECT_EQ(patfile, "mix.pow");
}

TEST_F(Datadir, Capacities)
{
    // One kind of file whose list is filled past its limit, with the message expected for the
    // first name that no longer fits.
    struct Cap {
        const char* word;
        // Text needed after the file name: refl is an error without its three integers, and that
        // error would hide the capacity message.
        const char* tail;
        std::string message;
    };
    const std::vector<Cap> caps = {
        {"phase", "", "Too many phase files (at most 10): p11.pha"},
        {"para", "", "Too many parameter files (at most 10): p11.par"},
        {"refl", " 1 0 1", "Too many reflection files (at most 10): p11.hkl"},
    };
    for (const auto& cap : caps) {
        SCOPED_TRACE(cap.word);
        // Not built from base, because its quartz.pha would take a slot and the tenth name would
        // then be the one refused instead of p11. It also means the para and refl lists hold no
        // phase at all, so the capacity error has to come before the check for missing phases.
        std::vector<std::string> lines{"  wave 1.54", "  range 10 80 0.02"};
        // Any word other than phase and para gets the .hkl ending, so a new kind of file in the
        // table needs its own branch here.
        const std::string ext = std::string(cap.word) == "phase" ? ".pha"
                                : std::string(cap.word) == "para" ? ".par"
                                                                  : ".hkl";
        // One more than the ten slots: p1 to p10 fit and p11 is refused.
        for (int i = 1; i <= 11; ++i)
            lines.push_back("  " + std::string(cap.word) + " p" + std::to_string(i) + ext + cap.tail);
        const auto boxes = run(lines);
        EXPECT_EQ(status, -1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(holds(boxes[0], cap.message)) << boxes[0].text;
    }
    // Ten of each fit.
    std::vector<std::string> lines{"  wave 1.54", "  range 10 80 0.02"};
    // Each root occurs once as phase, parameter and reflection file, so all three lists end
    // exactly full.
    for (int i = 1; i <= 10; ++i) {
        const std::string r = "p" + std::to_string(i);
        lines.push_back("  phase " + r + ".pha");
        lines.push_back("  para " + r + ".par");
        lines.push_back("  refl " + r + ".hkl 2 1 3");
    }
    run(lines);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(phasefiles.count, 10);
    EXPECT_EQ(phasefiles.nparam, 10);
    EXPECT_EQ(phasefiles.next, 10);
    // Roots must be compared whole. If p1 were taken as a match for p10, the names would land in
    // the wrong slots.
    EXPECT_EQ(phasefiles.param[10], "p10.par");
    EXPECT_EQ(phasefiles.ext[10], "p10.hkl");
}

TEST_F(Datadir, LongNamesStayWhole)
{
    // 132 characters in all, longer than the 80 to which the job file name is padded above, so a
    // fixed width of that size would cut it.
    const std::string longname = "/" + std::string(120, 'd') + "/quartz.pha";
    run({"  phase " + longname, "  para " + std::string(90, 'q') + "/quartz.par", "  wave 1.54",
         "  range 10 80 0.02"});
    ASSERT_EQ(status, 0);
    EXPECT_EQ(phasefiles.name[1], longname);
    // The parameter file was given with a relative directory, so the job directory is put in
    // front. It still pairs with phase 1, as both roots are quartz.
    EXPECT_EQ(phasefiles.param[1], dir.string() + "/" + std::string(90, 'q') + "/quartz.par");
}

TEST(Fileroot, FileNamePartUpToItsFirstDot)
{
    // The directory part goes first, then everything from the first dot on, so quartz.x.par gives
    // quartz. Case is kept, which makes Quartz and quartz different roots when files are matched,
    // and blanks at the end do not count.
    const std::vector<std::pair<std::string, std::string>> roots = {
        {"/data/run.v2/quartz.pha", "quartz"},
        {"quartz.pha", "quartz"},
        {"Quartz.hkl", "Quartz"},
        {"/a/b/quartz", "quartz"},
        {"/a/b/quartz.x.par", "quartz"},
        {"quartz.pha   ", "quartz"},
    };
    for (const auto& [name, root] : roots) EXPECT_EQ(fileroot(name), root) << name;
}

TEST(Normpath, CompletesRelativeNamesWithDirectory)
{
    // The job directory is a global that other tests in the same program use too, so it is kept
    // here and put back at the end.
    const std::string saved = instpaths.jobdir;
    instpaths.jobdir = "/jobs/mix/";
    // A name is completed only if it is relative and has both a directory part and an extension.
    // Backslashes become slashes and blanks at both ends are removed.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"quartz.pha", "quartz.pha"},             // no directory part: left relative
        {"phases/quartz.pha", "/jobs/mix/phases/quartz.pha"},
        {"phases\\quartz.pha", "/jobs/mix/phases/quartz.pha"},
        {"/abs/quartz.pha", "/abs/quartz.pha"},
        {"phases/quartz", "phases/quartz"},        // no extension
        {"  phases/q.pha  ", "/jobs/mix/phases/q.pha"},
    };
    for (const auto& [in, out] : names) {
        // normpath changes its argument in place, and the table is const, so each name is copied
        // first.
        std::string n = in;
        normpath(n);
        EXPECT_EQ(n, out) << in;
    }
    // Reached even after a mismatch, since the loop uses EXPECT. With ASSERT a failure would leave
    // the test directory set for the tests that follow.
    instpaths.jobdir = saved;
}
