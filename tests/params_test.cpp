// Parameter files: every record against the settings and listing lines it
// gives or the error it reports; the closing words of list 3; the preload of
// the phase blocks of an earlier run's list 13.

#include "datahelp.hpp"

#include "datain/datadir.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "datain/params.hpp"
#include "records/background.hpp"
#include "records/params.hpp"
#include "records/workstore.hpp"

#include <functional>

using namespace datahelp;

namespace {

// Drives rdparams with small parameter files and checks the stored phase settings, the listing and
// the error boxes. A table of cases covers the records one by one, each run on a one-phase project
// set back to defaults. The remaining tests build list 3 or list 13 word by word, store it with
// putlist, and check which words a run rewrites or which phase settings it takes over. The order
// is defaults or directives first, then rdparams or preloadphpar, then takelisting for the
// messages of that step.
struct ParCase {
    const char* title;
    std::string text;     // the parameter file
    int status;           // expected status
    std::string message;  // the error text ("@" stands for the file name), "" none
    // Left null in the error cases, where the box alone is checked.
    std::function<void(const std::string& listing)> check;
};

class Params : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        openbsf();
    }

    // A one-phase project whose phase has the parameter file text.
    std::string run(const std::string& text, int& status)
    {
        // The cases of the table share one test, so without this reset a width or shape set by one
        // file would leak into the next.
        datadefaults();
        phasefiles.count = 1;
        phasefiles.name[1] = (dir / "quartz.pha").string();
        phasefiles.param[1] = file("quartz.par", text).string();
        // Cleared by hand, so that a radius found afterwards can come only from this file.
        phabsorb.radius[1] = 0;
        status = 0;
        rdparams(status);
        return takelisting();
    }
};

// Matches a whole line: the newlines on both sides reject a text that is only part of a longer
// line. The very first line of a listing, with no newline before it, is not found.
bool has(const std::string& listing, const std::string& line)
{
    return listing.find("\n" + line + "\n") != std::string::npos;
}

} // namespace

TEST_F(Params, Records)
{
    // Together the cases fix the grammar. A keyword may be in capitals and may be longer than four
    // letters (shap, shape, SHAPE), but the name of a shape must be in small letters. A rejected
    // record is quoted in the message, whereas a fault in the set of orientation planes names the
    // file.
    const std::vector<ParCase> cases = {
        {"Pearson with a capital", "shap Pearson\n", -1, "Error in parameter file: shap Pearson", nullptr},
        {"pearson", "shape pearson\n", 0, "",
         [](const std::string& l) {
             EXPECT_EQ(phasesets.profiletype[1], 1);
             // The listing stays silent about this shape, which is also the one a phase has
             // without any record.
             EXPECT_EQ(l.find("Profile Shape"), std::string::npos);
         }},
        {"gaussian", "SHAPE gaussian\n", 0, "",
         [](const std::string& l) {
             EXPECT_EQ(phasesets.profiletype[1], 2);
             // Choosing this shape also replaces the default mixing parameter 1.5, as it does for
             // the next two shapes.
             EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::m0], 0.0);
             EXPECT_TRUE(has(l, "  Profile Shape function : Gaussian"));
         }},
        {"pseudo-Voigt", "shape pvoigt\n", 0, "",
         [](const std::string& l) {
             EXPECT_EQ(phasesets.profiletype[1], 4);
             // The shape brings its own mixing limits 0 and 1, with the start value 0.5 in the
             // middle.
             EXPECT_DOUBLE_EQ(phasesets.mixmin[1], 0.0);
             EXPECT_DOUBLE_EQ(phasesets.mixmax[1], 1.0);
             EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::m0], 0.5);
             EXPECT_TRUE(has(l, "  Profile Shape function : Pseudo-Voigt"));
         }},
        {"Lorentzian", "shape lorentz\nfwhm 0.3\nshape lorentz\n", 0, "",
         [](const std::string& l) {
             EXPECT_EQ(phasesets.profiletype[1], 3);
             EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::m0], 0.0);
             // The second shape record puts the width back from 0.3 to 0.1. A fwhm record
             // therefore has to stand after the shape record to have effect.
             EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::w], 0.1);
             EXPECT_TRUE(has(l, "  Profile Shape function : Lorentian"));
         }},
        {"unknown shape", "shape voigt\n", -1, "Error in parameter file: shape voigt", nullptr},
        {"fwhm with one number", "fwhm 0.2\n", 0, "",
         [](const std::string& l) {
             EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::w], 0.2);
             // Numbers left out are stored as 0. The order in the file is w, v, u, as the
             // three-number case shows; a fourth number is an error.
             EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::v], 0.0);
             EXPECT_TRUE(has(l, "  Fwhm Parameters:     0.2000    0.0000    0.0000"));
         }},
        {"fwhm with three numbers", "fwhm 0.2 -0.01 0.003\n", 0, "",
         [](const std::string&) {
             EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::v], -0.01);
             EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::u], 0.003);
         }},
        {"fwhm with four numbers", "fwhm 1 2 3 4\n", -1, "Error in parameter file: fwhm 1 2 3 4", nullptr},
        {"mixp without numbers", "mixp\n", -1, "Error in parameter file: mixp", nullptr},
        {"mixing parameters", "mixp 1.2 0.1\n", 0, "",
         [](const std::string& l) {
             EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::m0], 1.2);
             EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::m1], 0.1);
             EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::m2], 0.0);
             EXPECT_TRUE(has(l, "  Mixing Parameters:     1.2000    0.1000    0.0000"));
         }},
        {"asymmetry", "asym 0.05 7\n", 0, "",
         [](const std::string& l) {
             // The surplus 7 is ignored here, although fwhm and abso reject numbers they have no
             // place for.
             EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::asym], 0.05);
             EXPECT_TRUE(has(l, "  Asimmetry Parameter:     0.0500"));
         }},
        {"cell variations", "aran 5\nbran 6\ncran 7\nalra 1\nbera 2\ngara 3\n", 0, "",
         [](const std::string& l) {
             // Slot 0 is unused; the lengths fill slots 1 to 3 and the angles 4 to 6, in the order
             // of the records.
             const std::array<double, 7> want{0, 5, 6, 7, 1, 2, 3};
             for (int i = 1; i <= 6; ++i) EXPECT_DOUBLE_EQ(phasesets.cellvar[1][i], want[i]);
             EXPECT_TRUE(has(l, "            c  =    7.00"));
             EXPECT_TRUE(has(l, "          gamma=    3.00"));
         }},
        {"profile limits", "fwmi 0.01\nfwma 1.5\nmixmi 1.1\nmixma 9\n", 0, "",
         [](const std::string& l) {
             EXPECT_DOUBLE_EQ(phasesets.fwhmmin[1], 0.01);
             EXPECT_DOUBLE_EQ(phasesets.fwhmmax[1], 1.5);
             // An explicit record may set a mixing range beyond the 0 to 1 that pvoigt brings.
             EXPECT_DOUBLE_EQ(phasesets.mixmin[1], 1.1);
             EXPECT_DOUBLE_EQ(phasesets.mixmax[1], 9.0);
             EXPECT_TRUE(has(l, "  Minimum Fwhm:     0.0100"));
             EXPECT_TRUE(has(l, "  Maximum Mix.Par. :     9.0000"));
         }},
        {"absorption listed only", "abso 45.5\n", 0, "",
         [](const std::string& l) { EXPECT_TRUE(has(l, "  Mass Absorption Coefficient:    45.5000")); }},
        {"absorption with two numbers", "abso 45 2\n", -1, "Error in parameter file: abso 45 2", nullptr},
        {"radius", "radi 5\n", 0, "",
         [](const std::string& l) {
             // Only a radius above 0 is accepted: the next two cases reject 0 and -2.
             EXPECT_DOUBLE_EQ(phabsorb.radius[1], 5.0);
             EXPECT_TRUE(has(l, "  Particles Radius:     5.0000"));
         }},
        {"radius 0", "radi 0\n", -1, "Error in parameter file: radi 0", nullptr},
        {"negative radius", "radi -2\n", -1, "Error in parameter file: radi -2", nullptr},
        {"one orientation", "orpr 1 0 4 0.8\n", 0, "",
         [](const std::string& l) {
             EXPECT_EQ(phasesets.npoplanes[1], 1);
             EXPECT_EQ(phasesets.poplane[1][1][3], 4);
             EXPECT_DOUBLE_EQ(phasesets.po[1][poval::po1], 0.8);
             // The last column is the plane's fraction; a single plane gets all of it.
             EXPECT_TRUE(has(l, "           1  0  4   0.80000   1.00000"));
         }},
        {"two orientations", "orpr 1 0 4 0.8\norp2 1 1 0 0.9 0.3\n", 0, "",
         [](const std::string& l) {
             EXPECT_EQ(phasesets.npoplanes[1], 2);
             EXPECT_DOUBLE_EQ(phasesets.po[1][poval::po2], 0.9);
             EXPECT_DOUBLE_EQ(phasesets.po[1][poval::f02], 0.3);
             // The first plane gets what the others leave, 1 - 0.3 = 0.7. That is why orp2 needs a
             // fifth number for its own fraction and orpr does not.
             EXPECT_TRUE(has(l, "           1  0  4   0.80000   0.70000"));
             EXPECT_TRUE(has(l, "           1  1  0   0.90000   0.30000"));
         }},
        {"orp3 without orp2", "orpr 1 0 4 0.8\norp3 0 0 1 0.9 0.2\n", -1, "Error in parameter file: @", nullptr},
        {"plane 0 0 0", "orpr 0 0 0 0.8\n", -1, "Error in parameter file: @", nullptr},
        {"orp2 with four numbers", "orp2 1 1 0 0.9\n", -1, "Error in parameter file: orp2 1 1 0 0.9", nullptr},
        {"Le Bail", "leba\n", 0, "", [](const std::string&) { EXPECT_EQ(phasesets.intmodel[1], 1); }},
        {"unknown word with numbers ends the file", "fwhm 0.3\nstop 1 2\nasym 0.5\n", 0, "",
         [](const std::string&) {
             EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::w], 0.3);
             // The stop record ended the reading without an error, so the asym after it was not
             // seen. An unknown word ends the file when it stands alone or before numbers;
             // followed by text it is an error.
             EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::asym], 0.0);
         }},
        {"unknown word alone ends the file", "end\nasym 0.5\n", 0, "",
         [](const std::string&) { EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::asym], 0.0); }},
        {"unknown word with text", "colour red\n", -1, "Error in parameter file: colour red", nullptr},
        {"malformed number", "asym 0.0x\n", -1, "Error in parameter file: asym 0.0x", nullptr},
        {"comments, blank lines, carriage returns", "> fwhm 9\r\n\r\n   \n  asym 0.02\r\n", 0, "",
         [](const std::string&) {
             // The width keeps its default because a line starting with > is a comment. Leading
             // blanks and the carriage return do not disturb the asym record.
             EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::w], 0.1);
             EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::asym], 0.02);
         }},
        {"numbers past column 80", "fwhm" + std::string(76, ' ') + "0.25 0.5\n", 0, "",
         [](const std::string&) {
             // The keyword and 76 blanks fill columns 1 to 80, so 0.25 starts in column 81; a
             // reader that cut its lines at 80 would find no numbers.
             EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::w], 0.25);
             EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::v], 0.5);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        int status = 0;
        const std::string listing = run(c.text, status);
        EXPECT_EQ(status, c.status);
        const auto boxes = boxesof(listing);
        if (c.message.empty()) {
            // The streamed text is evaluated only when the check fails, that is when a box exists,
            // so front() is not called on an empty vector.
            EXPECT_TRUE(boxes.empty()) << boxes.front().text;
            EXPECT_TRUE(has(listing, "           Parameters file Information for phase #   1")) << listing;
        } else {
            std::string msg = c.message;
            // The path of the parameter file is known only after run has written it, so it is put
            // in here. The message is not empty in this branch, which back() requires.
            if (msg.back() == '@') msg = msg.substr(0, msg.size() - 1) + phasefiles.param[1];
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].banner, "ERROR");
            EXPECT_TRUE(holds(boxes[0], msg)) << boxes[0].text;
        }
        if (c.check) c.check(listing);
    }
}

TEST_F(Params, MissingFileAndPhasesWithoutFile)
{
    datadefaults();
    phasefiles.count = 2;
    phasefiles.name[1] = "a.pha";
    phasefiles.name[2] = "b.pha";
    phasefiles.param[2] = (dir / "nothere.par").string();
    // Left over on purpose: phase 1 has no parameter file, and these planes must still be gone
    // after the call.
    phasesets.npoplanes[1] = 2;
    phasesets.poplane[1][2] = {0, 1, 1, 1};
    int status = 0;
    rdparams(status);
    const auto boxes = boxesof(takelisting());
    EXPECT_EQ(status, -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(holds(boxes[0], "Error in parameter file: " + phasefiles.param[2]));
    // Phase 1 has no file: its defaults stay, its orientation settings are cleared.
    EXPECT_EQ(phasesets.npoplanes[1], 0);
    EXPECT_EQ(phasesets.poplane[1][2][3], 0);
    EXPECT_DOUBLE_EQ(phasesets.po[1][poval::po1], 0.0);
    // 1.5 is the default, so the error in phase 2 has not disturbed phase 1.
    EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::m0], 1.5);
}

namespace {

// A list-3 block of n element records whose words are all distinct, with
// the closing words z, mu and radius; pos is the block's first position in
// the list (from 1).
std::vector<std::uint32_t> contblockwords(int n, int pos, float z, float mu, float radius, float seed)
{
    std::vector<std::uint32_t> w;
    auto real = [&](float v) { w.push_back(realword(v)); };
    for (float v : {11111.0f, 3.0f, 1.0f, 0.0f, 1.0f, float(n), 12.0f, 22.0f, 1.0f, 1.0f, 1.5406f, 0.0f}) real(v);
    // Steps of 0.25 are exact in single precision, so the words can be compared bit by bit. The
    // seeds 100 and 500 keep the two blocks apart: they end at 110.75 and 516.25.
    for (int i = 0; i < n * 22; ++i) real(seed + 0.25f * float(i));
    real(0.0f);
    real(z);
    real(mu);
    real(radius);
    // The size is taken before the push, so the value is the position of this very word in the
    // list: 61 for a block of 61 words that starts at 1.
    w.push_back(static_cast<std::uint32_t>(pos - 1 + static_cast<int>(w.size()) + 1));
    return w;
}

} // namespace

TEST_F(Params, OnlyClosingWordsOfListThreeChange)
{
    // Two phases: the isotope length -3.74 stands in the first record of
    // phase 2 (word 3), with the element order of the reader.
    std::vector<std::uint32_t> l3 = contblockwords(2, 1, 6.0f, 0.0f, 0.0f, 100.0f);
    // Block 2 starts right after block 1, at position 62, and has 12 + 66 + 5 = 83 words.
    const std::vector<std::uint32_t> b2 = contblockwords(3, static_cast<int>(l3.size()) + 1, 3.0f, 7.5f, 0.0f, 500.0f);
    l3.insert(l3.end(), b2.begin(), b2.end());
    // Index from 0 of the third word of the first record: 144 - 83 + 12 + 3 - 1 = 75.
    const int iso = static_cast<int>(l3.size() - b2.size()) + 12 + 3 - 1;
    l3[iso] = realword(-3.74f);
    putlist(3, l3);
    // Read back from the store instead of using l3, since storing sets the word that counts the
    // times stored.
    const std::vector<std::uint32_t> before = getlist(3);

    datadefaults();
    phasefiles.count = 2;
    phasefiles.name[1] = "a.pha";
    phasefiles.name[2] = "b.pha";
    phasefiles.param[2] = file("b.par", "radi 2.5\nfwhm 0.2\n").string();
    int status = 0;
    rdparams(status);
    ASSERT_EQ(status, 0);
    const std::vector<std::uint32_t> after = getlist(3);
    ASSERT_EQ(after.size(), before.size());

    // With 144 words this is index 139; Z, mu and radius follow at 140 to 142, and the word with
    // the block's position is last.
    const std::size_t close2 = l3.size() - 5; // the unset word of block 2
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i == 2) continue; // times stored
        if (i == close2 + 2 || i == close2 + 3) continue; // mu and radius of phase 2
        // Index 58: 12 header words, two records of 22, the unset word and Z come before it. The
        // radius at 59 is not skipped, so phase 1, which has no parameter file, must keep its own.
        if (i == 12 + 2 * 22 + 2) continue;                // mu of phase 1
        EXPECT_EQ(after[i], before[i]) << "word " << i + 1;
    }
    EXPECT_FLOAT_EQ(wordreal(after[iso]), -3.74f);
    EXPECT_FLOAT_EQ(wordreal(after[close2 + 1]), 3.0f); // Z
    // The block was stored with 7.5, so the 0 proves that the old value is cleared.
    EXPECT_FLOAT_EQ(wordreal(after[close2 + 2]), 0.0f); // mu: computed later by the data step
    EXPECT_FLOAT_EQ(wordreal(after[close2 + 3]), 2.5f); // radius of the parameter file
    // The list must have been stored again, not just left as it was.
    EXPECT_GT(wordreal(after[2]), wordreal(before[2]));
    double z = 0, mu = 0, radius = 0;
    ASSERT_TRUE(contclosing(1, z, mu, radius));
    EXPECT_DOUBLE_EQ(z, 6.0);
}

namespace {

// List 13 of a run with these phase files: no background coefficients,
// every phase's record filled with values that tell the phases apart.
std::vector<std::uint32_t> list13words(const std::vector<std::string>& names)
{
    std::vector<std::uint32_t> w;
    auto real = [&](float v) { w.push_back(realword(v)); };
    auto integer = [&](int v) { w.push_back(static_cast<std::uint32_t>(v)); };
    for (float v : {11111.0f, 13.0f, 1.0f, 0.0f, -1.0f}) real(v);
    integer(13);
    integer(static_cast<int>(names.size()));
    integer(0); // no-automatic flag
    integer(0); // nb
    real(12.0f);
    // The general words from here to the absorption flag mostly differ from what the directives of
    // the preload test give, so a value wrongly taken from the list would be noticed.
    integer(2); // wavecount
    integer(3); // bkgmode
    integer(0);
    real(0.05f); // zero
    real(0.4f);  // Abs1
    real(0.3f);  // Abs2
    real(1.0f);  // absorption flag
    for (std::size_t p = 1; p <= names.size(); ++p) {
        const float f = float(p);
        real(0.5f);                       // weight fraction
        integer(4);                       // pseudo-Voigt
        // Word i of phase p is 100 * p + i, so word 5 of phase 2 is 205 and tells both the phase
        // and the slot it came from.
        for (int i = 1; i <= 44; ++i) real(f * 100.0f + float(i));
        for (int i = 1; i <= 6; ++i) integer(i == 1 ? 1 : 0);
        integer(1);                       // one orientation plane
        for (int i = 54; i <= 67; ++i) real(1.0f);
        real(1.0f);                       // Le Bail flag
        real(33.0f);                      // mass absorption coefficient
        real(4.0f);                       // radius
        for (float v : {0.002f, 1.8f, 0.9f, 15.0f}) real(v);
        for (int i = 1; i <= 6; ++i) real(f + 0.5f);
        std::string name = names[p - 1];
        // The padding is needed because the loop below cuts 20 pieces of 4 characters, and substr
        // throws when it starts past the end of a shorter name.
        name.resize(80, ' ');
        for (int i = 0; i < 80; i += 4) w.push_back(static_cast<std::uint32_t>(recio::pack4(name.substr(i, 4))));
        integer(101 * static_cast<int>(p));
    }
    return w;
}

} // namespace

TEST_F(Params, PreloadOfTheStoredPhaseBlocks)
{
    const std::string q = (dir / "quartz.pha").string(), c = (dir / "corundum.pha").string(),
                      h = (dir / "halite.pha").string();
    // The list knows only two of the three phases, so the third has to fall back on its defaults.
    putlist(13, list13words({q, c}));

    datacommand({"  phase " + q, "  phase " + c, "  phase " + h, "  wave 1.54", "  range 10 80 0.02", "  inte",
                 "  abso 0.2 0.1"});
    std::string pf, fmt;
    int pc = 0, rm = 0, cap = 0, status = 0;
    double low = 0;
    // Fills phasefiles and the general settings from the directives; the phase names must be there
    // before rdparams can look them up in list 13.
    rddatadir(pf, fmt, pc, rm, cap, low, status);
    ASSERT_EQ(status, 0);
    // Drops the listing of the directives, so that the boxes counted below come from rdparams
    // alone.
    takelisting();

    rdparams(status);
    EXPECT_EQ(status, 0);
    const auto boxes = boxesof(takelisting());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].banner, "WARNING");
    // The single warning must be about the phase that is not in the list; it does not change the
    // status.
    EXPECT_TRUE(holds(boxes[0], h)) << boxes[0].text;

    for (int p : {1, 2}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(phasesets.profiletype[p], 4);
        EXPECT_DOUBLE_EQ(phasesets.phrecord[p][phrec::w], p * 100.0 + phrec::w);
        // The list stores single precision, and 1.8f widened to double is not 1.8. The widths and
        // cell variations need no such care, as their values are exact in both.
        EXPECT_DOUBLE_EQ(phasesets.fwhmmax[p], double(1.8f));
        EXPECT_DOUBLE_EQ(phasesets.cellvar[p][3], p + 0.5);
        EXPECT_EQ(anisoflags.sw[p][1], 1);
        EXPECT_EQ(phasesets.intmodel[p], 0); // follows the directives, not the stored flag
        EXPECT_EQ(phasesets.npoplanes[p], 0); // cleared before the parameter file
    }
    // The phase without a stored block has the default shape, width and limit.
    EXPECT_EQ(phasesets.profiletype[3], 1);
    EXPECT_DOUBLE_EQ(phasesets.phrecord[3][phrec::w], 0.1);
    EXPECT_DOUBLE_EQ(phasesets.fwhmmax[3], 2.0);
    // The global words of the directives.
    EXPECT_EQ(phasefiles.count, 3);
    EXPECT_EQ(wavecount.count, 0);
    EXPECT_EQ(bkgmode.code, 2);
    EXPECT_DOUBLE_EQ(globpars[globslot::zero], 0.0);
    // The directive gives 0.2 where the stored list has 0.4.
    EXPECT_DOUBLE_EQ(globpars[globslot::abs1], 0.2);
    EXPECT_EQ(datasettings.absorb, 1);
}

TEST_F(Params, PreloadMatchesByPhaseFileNotByPosition)
{
    const std::string q = (dir / "quartz.pha").string(), c = (dir / "corundum.pha").string();
    putlist(13, list13words({q, c}));
    datadefaults();
    phasefiles.count = 1;
    // The second phase of the stored run is now the first and only one. Its name has no padding
    // here, while the list holds it filled with blanks to 80 characters, so the match must not
    // depend on trailing blanks.
    phasefiles.name[1] = c;
    preloadphpar();
    // A match by position would give 100 + w from the first block.
    EXPECT_DOUBLE_EQ(phasesets.phrecord[1][phrec::w], 200.0 + phrec::w);
    EXPECT_TRUE(boxesof(takelisting()).empty());
}
