// Phase files outside a project: reading a file into the editor record, and
// deleting a chosen file.

#include "datain/cifimport.hpp"
#include "datain/phasefiles.hpp"

#include <gtest/gtest.h>

#include "runhelp.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using runhelp::Scratch;
using runhelp::writefile;

// The record's fields have a fixed width filled with blanks, so expected texts must be padded
// before they compare equal. A text longer than n is cut.
std::string pad(std::string s, std::size_t n)
{
    s.resize(n, ' ');
    return s;
}

} // namespace

TEST(PhaseEditRead, FileWrittenByTheIcsdImport)
{
    Scratch dir;
    int status = 0;
    std::string errtext;
    // The import writes icsd_quartz.pha into the scratch directory, and the read below takes it
    // from there. VARDEL_SOURCE_DIR must be a string literal, as it is joined to the rest of the
    // path at compile time.
    rdicsdcif(dir.path().string(), VARDEL_SOURCE_DIR "/tests/fixtures/cif/icsd_quartz.cif", status, errtext);
    ASSERT_EQ(status, 0) << errtext;

    auto rec = std::make_unique<Phaserec>();
    // Directory and name are passed with trailing blanks, which must not become part of the path
    // that is opened.
    ASSERT_EQ(rdphaserec(pad(dir.path().string(), 256), pad("icsd_quartz.pha", 256), *rec, errtext), 0)
        << errtext;
    EXPECT_EQ(rec->title, pad("silicon oxide  (174 - ICSD)", 80)); // leading blanks gone
    // The seventh entry is the space group, kept in the same array after the six cell values.
    const char* cell[] = {"4.913", "4.913", "5.405", "90.000", "90.000", "120.000", "p 32 2 1"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(rec->cell[i], pad(cell[i], 20)) << i;
    const char* rows[2][6] = {{"si", "0.4697", "0.0000", "0.0000", "1.0000", "1.0000"},
                              {"o", "0.4135", "0.2669", "0.1191", "1.0000", "1.0000"}};
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 6; ++i) EXPECT_EQ(rec->atoms[r][i], pad(rows[r][i], 20)) << r << " " << i;
    // The row after the last atom must be blank.
    EXPECT_EQ(rec->atoms[2][0], pad("", 20));
    // A record that has no field of its own is kept as text.
    EXPECT_EQ(rec->kept, std::vector<std::string>{"z  3"});
    EXPECT_EQ(rec->directory, pad(dir.path().string(), 256));
    EXPECT_EQ(rec->filename, pad("icsd_quartz.pha", 256));
}

TEST(PhaseEditRead, RecordKindsCaseAndKeptRecords)
{
    Scratch dir;
    // The keywords vary in case and indentation, and the first line ends in a carriage return that
    // must not reach the title. The cell line has a seventh number, 99, which must not land in the
    // space group's place.
    writefile(dir.path() / "mixed.pha",
              "TITLE   Mixed Case Title\r\n"
              "> a comment line\n"
              "cont Ca 4 F 8\n"
              "  cell 5.4631 5.4631 5.4631 90 90 90 99\n"
              "Space  F m -3 m\n"
              "isot Ca 4.70\n"
              "COORD Ca 0 0 0 0.5 1\n"
              "coord F 0.25 0.25 0.25 0.7\n"
              "z 4\n"
              "isot F 5.65\n"
              "unknown record\n");
    auto rec = std::make_unique<Phaserec>();
    rec->atoms[5][0] = pad("stale", 20); // the record is blanked first
    std::string errtext;
    ASSERT_EQ(rdphaserec(dir.path().string(), "mixed.pha", *rec, errtext), 0) << errtext;
    EXPECT_EQ(rec->title, pad("Mixed Case Title", 80));
    const char* cell[] = {"5.4631", "5.4631", "5.4631", "90", "90", "90", "F m -3 m"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(rec->cell[i], pad(cell[i], 20)) << i;
    EXPECT_EQ(rec->atoms[0][0], pad("Ca", 20));
    EXPECT_EQ(rec->atoms[0][4], pad("0.5", 20));
    EXPECT_EQ(rec->atoms[1][0], pad("F", 20));
    EXPECT_EQ(rec->atoms[1][4], pad("0.7", 20));
    // A missing value stays blank and gets no default.
    EXPECT_EQ(rec->atoms[1][5], pad("", 20)); // no occupancy given
    EXPECT_EQ(rec->atoms[5][0], pad("", 20));
    // The kept records stay in file order although coord lines stand between them. The comment
    // line and the unknown record are dropped.
    EXPECT_EQ(rec->kept, (std::vector<std::string>{"cont Ca 4 F 8", "isot Ca 4.70", "z 4", "isot F 5.65"}));
}

TEST(PhaseEditRead, AtomRowLimit)
{
    struct Case {
        int atoms;
        int status;
    };
    // 400 atoms fill the record exactly; one more must be refused, not cut off silently.
    for (const Case c : {Case{400, 0}, Case{401, -1}}) {
        SCOPED_TRACE(c.atoms);
        Scratch dir;
        std::string text = "Title many\nCell 10 10 10 90 90 90\nSpace p 1\n";
        // The number of the atom is written into its coordinate, so row 399 must read 0.399, which
        // shows that the last row arrived in its place.
        for (int i = 0; i < c.atoms; ++i) text += "Coord c 0." + std::to_string(i) + " 0 0 1 1\n";
        writefile(dir.path() / "many.pha", text);
        auto rec = std::make_unique<Phaserec>();
        std::string errtext;
        EXPECT_EQ(rdphaserec(dir.path().string(), "many.pha", *rec, errtext), c.status);
        if (c.status == 0) {
            EXPECT_EQ(rec->atoms[399][1], pad("0.399", 20));
        } else {
            // The message must name both the file and the limit.
            EXPECT_NE(errtext.find((dir.path() / "many.pha").string()), std::string::npos) << errtext;
            EXPECT_NE(errtext.find("400"), std::string::npos) << errtext;
        }
    }
}

TEST(PhaseEditRead, FileThatCannotBeOpened)
{
    Scratch dir;
    auto rec = std::make_unique<Phaserec>();
    std::string errtext;
    EXPECT_EQ(rdphaserec(dir.path().string(), "absent.pha", *rec, errtext), -1);
    EXPECT_EQ(errtext, "Wrong file name : " + (dir.path() / "absent.pha").string());
}

TEST(PhaseDelete, DeletesExactlyTheChosenFile)
{
    // Each name has characters that a shell would split, expand or run, or that look like an
    // option. All of them are legal in a file name and must be taken literally.
    const std::vector<std::string> names = {
        "with blank.pha", "quote'single.pha", "quote\"double.pha", "semi;colon.pha",
        "$(touch pwned).pha", "`touch pwned`.pha", "-rf.pha", "star*.pha",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Scratch dir;
        // Neighbours a shell would reach by splitting or expanding the name.
        const std::vector<std::string> neighbours = {"with", "blank.pha", "semi", "colon.pha", "star1.pha",
                                                     "quote", "pwned.pha", "x.pha"};
        for (const std::string& n : neighbours) writefile(dir.path() / n, "keep\n");
        writefile(dir.path() / name, "Title x\n");
        std::string errtext;
        EXPECT_EQ(delphasefile(dir.path().string(), name, errtext), 0) << errtext;
        EXPECT_FALSE(fs::exists(dir.path() / name));
        for (const std::string& n : neighbours) EXPECT_TRUE(fs::exists(dir.path() / n)) << n;
        // A touch command run out of the name would leave this file in the scratch directory or,
        // as the next line checks, in the working directory.
        EXPECT_FALSE(fs::exists(dir.path() / "pwned"));
        EXPECT_FALSE(fs::exists("pwned"));
    }
}

TEST(PhaseDelete, FailuresGiveAnErrorText)
{
    Scratch dir;
    // An empty directory is a telling case, because std::filesystem::remove would delete it
    // without an error.
    fs::create_directory(dir.path() / "sub.pha");
    struct Case {
        const char* name;
        const char* reason;
    };
    for (const Case c : {Case{"missing.pha", "no such file"}, Case{"sub.pha", "directory"}}) {
        SCOPED_TRACE(c.name);
        std::string errtext;
        // The names go in padded to 256 characters, while the message must show the path without
        // the blanks.
        EXPECT_EQ(delphasefile(pad(dir.path().string(), 256), pad(c.name, 256), errtext), -1);
        EXPECT_NE(errtext.find((dir.path() / c.name).string()), std::string::npos) << errtext;
        EXPECT_NE(errtext.find(c.reason), std::string::npos) << errtext;
    }
    // The refusal must also leave the directory in place.
    EXPECT_TRUE(fs::is_directory(dir.path() / "sub.pha"));
}
