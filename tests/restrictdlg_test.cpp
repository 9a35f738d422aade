// The dialog "Restrictions on Phase Dependent Parameters": its opening
// texts, the texts kept across phases, what "OK" stores (only what was
// typed, non-numbers refused), "Cancel", and its golden.

#include "bsffixture.hpp"
#include "dlgsnap.hpp"
#include "guiharness.hpp"

#include "datain/datadir.hpp"
#include "records/datasettings.hpp"
#include "records/phasenames.hpp"
#include "dialogs/restrictdlg.hpp"
#include "store/patlists.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace guiharness;

namespace {

// Controls: 2 the phase choice, 9 to 18 the fields, 19 "OK", 20 "Cancel".
const std::string kOK = "ctl 19\n", kCancel = "ctl 20\n";

// Replaces the text of the field in editing by t.
std::string retype(const std::string& t)
{
    std::string s = "key <End>\n";
    for (int i = 0; i < 20; ++i) s += "key <BS>\n";
    return s + (t.empty() ? "" : "key \"" + t + "\"\n");
}

std::string typeinto(int field, const std::string& t) { return "ctl " + std::to_string(8 + field) + "\n" + retype(t); }

// Opens the choice (its field at y 115 for the dialog at (90, 50)) and
// picks phase r.
std::string choose(int r)
{
    const double ch = fontcell.height;
    const int y = static_cast<int>(115 + 20 + 1 + 0.2 * ch + (r - 0.5) * 1.4 * ch);
    return "ctl 2\nclick 200 " + std::to_string(y) + "\n";
}

void setup()
{
    datadefaults();
    phasefiles = Phasefiles{};
    phasefiles.count = 2;
    phasefiles.name[1] = "quartz.pha";
    phasefiles.name[2] = "corundum.pha";
}

int rundialog(std::string (*script)())
{
    setenv("VARDEL_LOG_TEXT", "1", 1);
    openmain();
    platform::clearlog();
    platform::loadscript(script());
    int status = 0;
    restrictdlg(90, 50, status);
    unsetenv("VARDEL_LOG_TEXT");
    return status;
}

std::string field(const std::string& s)
{
    std::string t = s;
    t.resize(20, ' ');
    return t;
}

} // namespace

TEST(Restrictdlg, OpeningTextsFromTheDefaults)
{
    setup();
    const auto t = restricttexts(1);
    const char* want[11] = {"", "0.00100", "2.00000", "0.95000", "20.00000", "10.00", "10.00", "10.00", "10.00", "10.00",
                            "10.00"};
    for (int f = 1; f <= 10; ++f) EXPECT_EQ(t[static_cast<std::size_t>(f)], field(want[f])) << f;
}

TEST(Restrictdlg, WhatOkStores)
{
    struct Case {
        std::string name;
        std::string (*script)();
        int status;
        double fwhmmin1, fwhmmax1, fwhmmin2, cellc2;
        std::string warning;
    };
    // Before: phase 1 fwhmmin 1.234567e-5 (more digits than shown), fwhmmax
    // 2.0; phase 2 fwhmmin 0.001, cell variation of c 123456.0 (asterisks).
    const Case cases[] = {
        {"untouched values stay bit-identical", [] { return kOK; }, 19, 1.234567e-5, 2.0, 0.001, 123456.0, ""},
        {"phase 2's text survives a switch", [] { return choose(2) + typeinto(1, "0.002") + choose(1) + choose(2) + kOK; },
         19, 1.234567e-5, 2.0, 0.002, 123456.0, ""},
        {"every phase stored at once", [] { return typeinto(2, "1.5") + choose(2) + typeinto(7, "5") + kOK; }, 19,
         1.234567e-5, 1.5, 0.001, 5.0, ""},
        {"minimum above maximum as typed", [] { return typeinto(1, "3") + typeinto(2, "1") + kOK; }, 19, 3.0, 1.0, 0.001,
         123456.0, ""},
        {"cancel stores nothing", [] { return typeinto(1, "3") + choose(2) + typeinto(1, "4") + kCancel; }, 20,
         1.234567e-5, 2.0, 0.001, 123456.0, ""},
        {"not a number", [] { return typeinto(2, "1-2") + kOK + "key <Enter>\n"; }, 19, 1.234567e-5, 2.0, 0.001, 123456.0,
         "Phase #  1, FWHM Max. 1-2 is not a number. It will be ignored."},
        {"Tab opens the next field, Enter is OK",
         [] { return typeinto(1, "0.5") + "key <Tab>\n" + retype("1.5") + "key <Enter>\n"; }, 19, 0.5, 1.5, 0.001,
         123456.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup();
        phasesets.fwhmmin[1] = 1.234567e-5;
        phasesets.cellvar[2][3] = 123456.0;
        EXPECT_EQ(rundialog(c.script), c.status);
        EXPECT_EQ(phasesets.fwhmmin[1], c.fwhmmin1);
        EXPECT_EQ(phasesets.fwhmmax[1], c.fwhmmax1);
        EXPECT_EQ(phasesets.fwhmmin[2], c.fwhmmin2);
        EXPECT_EQ(phasesets.cellvar[2][3], c.cellc2);
        EXPECT_EQ(phasesets.mixmax[2], 20.0);
        if (c.warning.empty()) {
            EXPECT_FALSE(logged("msgbox"));
        } else {
            EXPECT_TRUE(loggedbox(c.warning));
        }
        EXPECT_EQ(winlevel, 1);
    }
    datadefaults();
}

// A distinct value typed into each of the ten fields of a phase reaches
// its own place and no other.
namespace {
int typedphase = 1; // the phase the script below types into
}

TEST(Restrictdlg, EveryFieldStoresIntoItsOwnPlace)
{
    for (int p = 1; p <= 2; ++p) {
        SCOPED_TRACE(p);
        setup();
        const PhaseSets before = phasesets;
        typedphase = p;
        EXPECT_EQ(rundialog([] {
            std::string s = typedphase == 1 ? "" : choose(typedphase);
            for (int f = 1; f <= 10; ++f) s += typeinto(f, std::to_string(f) + ".5");
            return s + kOK;
        }),
                  19);
        const auto i = static_cast<std::size_t>(p);
        const double got[10] = {phasesets.fwhmmin[i], phasesets.fwhmmax[i], phasesets.mixmin[i], phasesets.mixmax[i],
                                phasesets.cellvar[i][1], phasesets.cellvar[i][2], phasesets.cellvar[i][3],
                                phasesets.cellvar[i][4], phasesets.cellvar[i][5], phasesets.cellvar[i][6]};
        for (int f = 1; f <= 10; ++f) EXPECT_EQ(got[f - 1], f + 0.5) << "field " << f;
        const std::size_t other = 3 - i;
        EXPECT_EQ(phasesets.fwhmmin[other], before.fwhmmin[other]);
        EXPECT_EQ(phasesets.cellvar[other], before.cellvar[other]);
    }
    datadefaults();
    phasefiles = Phasefiles{};
}

TEST(Restrictdlg, Golden)
{
    setup();
    rundialog([] { return std::string("snap dialog_restrictions\n") + kCancel; });
    expectdlgsnap("dialog_restrictions");
    phasefiles = Phasefiles{};
}

// What "OK" stores is what list 13 carries in places 71 to 80 of every
// phase, and what the next step loads back (in single precision).
class RestrictList13 : public bsftest::BsfFixture {};

TEST_F(RestrictList13, TypedBoundsThroughList13)
{
    ASSERT_EQ(openbsf(file("restrict.bin")), 1);
    setup();
    EXPECT_EQ(rundialog([] { return typeinto(2, "1.25") + typeinto(10, "2.5") + choose(2) + typeinto(3, "0.5") + kOK; }),
              19);
    const PhaseSets typed = phasesets;
    for (int p = 1; p <= 2; ++p) wrphpar(p);
    phasesets = PhaseSets{};
    int n = 2;
    ldphpar(n);
    auto single = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    EXPECT_EQ(phasesets.fwhmmax[1], 1.25);
    EXPECT_EQ(phasesets.cellvar[1][6], 2.5);
    EXPECT_EQ(phasesets.mixmin[2], 0.5);
    for (std::size_t p = 1; p <= 2; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(phasesets.fwhmmin[p], single(typed.fwhmmin[p]));
        EXPECT_EQ(phasesets.fwhmmax[p], single(typed.fwhmmax[p]));
        EXPECT_EQ(phasesets.mixmin[p], single(typed.mixmin[p]));
        EXPECT_EQ(phasesets.mixmax[p], single(typed.mixmax[p]));
        for (std::size_t j = 1; j <= 6; ++j) EXPECT_EQ(phasesets.cellvar[p][j], single(typed.cellvar[p][j])) << j;
    }
    datadefaults();
    phasefiles = Phasefiles{};
}
