// The project-file writer: the lines of each group of settings against a
// golden project file, each file read back by the command reader and the
// DATA directive reader to the same settings; its root rule and its failures.

#include "listcapture.hpp"
#include "runhelp.hpp"

#include "base/cmdfile.hpp"
#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "datain/projwriter.hpp"
#include "base/runctl.hpp"
#include "datain/datadir.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "platform/recio.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

// A scratch working directory; the current directory comes back afterwards.
struct Workdir {
    // Members are destroyed in reverse order after the destructor body, so the process has already
    // left the scratch directory when scratch itself goes. Keep that sequence: before is also
    // initialised after scratch.
    runhelp::Scratch scratch;
    fs::path before = fs::current_path();
    ~Workdir() { fs::current_path(before); }
};

// Two phases with their directories, a parameter file for the first, the
// pattern, a range and one wavelength.
Projrecord baserecord(const fs::path& dir)
{
    Projrecord r;
    r.workdir = dir.string();
    r.name = "mix";
    r.title = "Two phases of a mixture";
    r.nphases = 2;
    // Phase slots count from 1. Phase 1 gives directory and name apart, expected back joined as
    // /data/phases/corundum.pha; phase 2 leaves the directory empty and carries the whole path in
    // its name, expected back unchanged.
    r.phasedir[1] = "/data/phases";
    r.phasename[1] = "corundum.pha";
    r.phasedir[2] = "";
    r.phasename[2] = "/data/other/zincite.pha";
    r.paramdir[1] = "/data/phases";
    r.paramname[1] = "corundum.par";
    r.patfile = "/data/patterns/mix.dat";
    // Numeric settings are kept as text in the record, as typed; the first case below checks that
    // "10" comes back as 10 and "20.00" as 20.0.
    r.percount = "10";
    r.tthstart = "20.00";
    r.tthend = "80.00";
    r.tthstep = "0.02";
    r.wave1 = "1.5406";
    r.opts[6] = 1;  // anomalous scattering on
    r.opts[9] = 1;  // pattern file type chosen
    r.opts[2] = 2;
    return r;
}

struct Readback {
    // Stays at -9 when the project file cannot be opened, so the caller's check for 0 fails
    // instead of passing on a file that was never read.
    int status = -9;
    std::string title;
};

// The written file through the command reader and the DATA directives.
Readback readback(const std::string& projfile)
{
    Readback rb;
    reclenprobe();
    // Collects the listing text of the read, which is reported if the command reader stops.
    ListCapture cap;
    int ierr = 0;
    if (opnseq(unitnos.project, projfile, 0, 2, 1, ierr) != 0) return rb;
    std::string linebuf(256, ' ');
    int init = 0, st = 0;
    try {
        rdcommands(linebuf, init, st);
    } catch (const recio::Stop& s) {
        // The captured listing is recorded here because cap is gone once the exception leaves this
        // function; the caller then adds the text of the stop itself.
        ADD_FAILURE() << cap.text();
        throw;
    }
    // Both units are closed before the status is looked at, so a read that ends with a nonzero
    // status closes them too.
    recio::closeunit(unitnos.project);
    recio::closeunit(unitnos.bsf);
    if (st != 0) {
        rb.status = st;
        return rb;
    }
    rb.title = jobtitle;
    // k sums the directive counts of the commands ahead of the first DATA command, which is where
    // that command's own directives begin. With 1 and 2 directives on the two commands before it,
    // DATA sits at p = 3 and dircursor becomes 3.
    int k = 0;
    for (int p = 1; p <= cmdlist.count; ++p)
        if (cmdlist.code(p) == cmd_data) {
            cmdlist.dispos = p;
            cmdlist.dircursor = k;
            break;
        } else {
            k += cmdlist.dircount.at(static_cast<std::size_t>(p));
        }
    std::string patfile, patformat;
    int percount = 0, readmode = 0, caption = 0;
    double lowcut = 0;
    // The values returned through these arguments are dropped. The checks look at the shared
    // settings records instead, and only the status is passed on.
    rddatadir(patfile, patformat, percount, readmode, caption, lowcut, st);
    rb.status = st;
    return rb;
}

// Table-driven: each case edits a fresh base record, writes it, compares the file with its golden
// copy and reads it back. The reading leaves its results in shared records, so check has to run
// straight after readback and before the next case overwrites them.
TEST(Projwriter, EachGroupOfSettingsWritesItsLinesAndReadsBack)
{
    struct Case {
        const char* golden;
        std::function<void(Projrecord&)> edit;
        std::function<void()> check; // the settings read back
    };
    const std::vector<Case> cases = {
        {"projwriter_phases.vdl", [](Projrecord&) {},
         [] {
             EXPECT_EQ(phasefiles.count, 2);
             EXPECT_EQ(phasefiles.name[1], "/data/phases/corundum.pha");
             EXPECT_EQ(phasefiles.name[2], "/data/other/zincite.pha");
             EXPECT_EQ(phasefiles.param[1], "/data/phases/corundum.par");
             EXPECT_TRUE(phasefiles.param[2].empty());
             EXPECT_EQ(datasettings.patfile, "/data/patterns/mix.dat");
             EXPECT_EQ(datasettings.percount, 10);
             EXPECT_DOUBLE_EQ(tthrange.min, 20.0);
             EXPECT_DOUBLE_EQ(tthrange.max, 80.0);
             EXPECT_DOUBLE_EQ(tthrange.step, 0.02);
             EXPECT_DOUBLE_EQ(wavecount.lambda1, 1.5406);
             // A single wavelength is expected to leave count at 0, while the two-wavelength case
             // expects 2; count is therefore not simply the number of wavelengths.
             EXPECT_EQ(wavecount.count, 0);
             EXPECT_EQ(datasettings.anomalous, 1);
             EXPECT_EQ(datasettings.sfacfile, 1);
         }},
        {"projwriter_refl.vdl",
         [](Projrecord& r) {
             // Slots 1 and 3 are filled and slot 2 is left blank, to see that the gap closes: slot
             // 3 is expected back as file 2. In extwords the first index is the file and the
             // second the position, so "100  1  1" gives extwords[2][1] = 100 and the middle
             // number of "  1  0  1" gives extwords[1][2] = 0.
             r.extdir[1] = "/data/phases";
             r.extname[1] = "corundum.hkl";
             r.extints[1] = "  1  0  1";
             r.extname[3] = "/data/other/zincite.hkl";
             r.extints[3] = "100  1  1";
         },
         [] {
             EXPECT_EQ(phasefiles.ext[1], "/data/phases/corundum.hkl");
             EXPECT_EQ(phasefiles.ext[2], "/data/other/zincite.hkl");
             EXPECT_EQ(phasesets.extwords[2][1], 100);
             EXPECT_EQ(phasesets.extwords[1][2], 0);
         }},
        {"projwriter_userformat.vdl",
         [](Projrecord& r) {
             // Undoes the file type chosen in the base record, so that the user's own format is
             // the one expected back.
             r.opts[9] = 0;
             r.userformat = "(10F8.0)";
         },
         [] { EXPECT_EQ(datasettings.patformat, "(10F8.0)"); }},
        {"projwriter_twowaves.vdl",
         [](Projrecord& r) {
             // The blanks around this value are deliberate input. The check below does not look at
             // lambda1, so the golden lines are what pin down how it is written.
             r.wave1 = " 1.5406 ";
             r.wave2 = "1.5444";
             r.ratio = "0.5";
         },
         [] {
             EXPECT_EQ(wavecount.count, 2);
             EXPECT_DOUBLE_EQ(wavecount.lambda2, 1.5444);
             EXPECT_DOUBLE_EQ(wavecount.ratio, 0.5);
         }},
        {"projwriter_outfile.vdl",
         [](Projrecord& r) {
             r.wave1 = "1.2";
             r.outfile = true;
         },
         [] {
             EXPECT_DOUBLE_EQ(wavecount.lambda1, 1.2);
             // The base record gives 1 here; asking for the scattering-factor file turns it into
             // -1.
             EXPECT_EQ(datasettings.sfacfile, -1);
         }},
        {"projwriter_options.vdl",
         [](Projrecord& r) {
             r.opts[4] = 2;  // synchrotron
             r.opts[7] = 1;  // polarization
             r.polfrac = "0.95";
             // The option holds the number of the standard phase, not a switch: 2 is expected back
             // as stdphase 2.
             r.opts[3] = 2;  // standard phase
             r.stdweight = "25.0";
             r.opts[6] = 0;  // no anomalous scattering
             r.opts[1] = 1;  // jump
             r.opts[10] = 1; // sigma
             r.opts[8] = 1;  // absorption
             r.opts[5] = 3;  // Debye-Scherrer
             r.mut = "0.8";
         },
         [] {
             EXPECT_EQ(datasettings.synchrotron, 1);
             EXPECT_EQ(datasettings.polcode, 0) << "cleared for synchrotron data";
             EXPECT_EQ(datasettings.anomalous, 0);
             EXPECT_EQ(datasettings.caption, 1);
             EXPECT_EQ(datasettings.sigma, 1);
             EXPECT_EQ(datasettings.debye, 1);
             EXPECT_DOUBLE_EQ(datasettings.mut, 0.8);
             EXPECT_DOUBLE_EQ(datasettings.stdweight, 25.0);
             EXPECT_EQ(datasettings.stdphase, 2);
         }},
        {"projwriter_neutron.vdl",
         [](Projrecord& r) {
             r.opts[4] = 3;
             // The check below reads no polarization setting, so for neutron data these two values
             // are covered by the golden file alone.
             r.opts[7] = 2;
             r.polfrac = "0.5";
             r.opts[8] = 1;
             r.opts[5] = 2; // Bragg-Brentano transmission
             r.mut = "1.1";
         },
         [] {
             EXPECT_EQ(datasettings.neutron, 1);
             EXPECT_EQ(datasettings.bbtrans, 1);
             EXPECT_DOUBLE_EQ(datasettings.mut, 1.1);
         }},
        {"projwriter_guinier.vdl",
         [](Projrecord& r) {
             r.opts[7] = 1;
             r.polfrac = "0.8";
             r.opts[8] = 1;
             r.opts[5] = 4;
             r.mut = "0.3";
         },
         [] {
             EXPECT_EQ(datasettings.polcode, 1);
             EXPECT_DOUBLE_EQ(datasettings.polfrac, 0.8);
             // Geometry 4 sets neither flag, whereas 3 sets debye and 2 sets bbtrans in the cases
             // above; the absorption value is still expected back.
             EXPECT_EQ(datasettings.debye, 0);
             EXPECT_EQ(datasettings.bbtrans, 0);
             EXPECT_DOUBLE_EQ(datasettings.mut, 0.3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // A new directory for each case, so a mix.vdl left by an earlier case cannot be read by
        // mistake.
        Workdir wd;
        Projrecord r = baserecord(wd.scratch.path());
        c.edit(r);
        std::string proj, lst, msg;
        ASSERT_EQ(wrproject(r, proj, lst, msg), 0) << msg;
        EXPECT_EQ(proj, "mix.vdl");
        EXPECT_EQ(lst, "mix.out");
        // readback is handed the bare name mix.vdl, so the current directory has to be the working
        // directory by now.
        EXPECT_EQ(fs::current_path(), wd.scratch.path());
        runhelp::expectgolden(runhelp::linesof(wd.scratch.path() / proj), c.golden);
        Readback rb;
        try {
            rb = readback(proj);
        } catch (const recio::Stop& s) {
            FAIL() << s.text;
        }
        ASSERT_EQ(rb.status, 0);
        // The title is 23 characters long; changing it in baserecord means changing this width as
        // well.
        EXPECT_EQ(padto(rb.title, 23), "Two phases of a mixture");
        c.check();
    }
}

// The scattering-factor file replaces the form factors: it is named where
// the user asked for it, or where an uncommon wavelength meets more than one
// phase or anomalous scattering and the working directory holds the file.
TEST(Projwriter, WavelengthAndOutfileRules)
{
    struct Case {
        std::string w1, w2, ratio;
        int nphases, anomalous;
        bool scafact, asked; // the working directory holds scafact.dat; the user asked for it
        std::string waveline; // "" when none
        bool outfile;
    };
    // The rows differ in one condition at a time where it matters. 1.2 with two phases, or with
    // one phase and anomalous scattering, names the file; with one phase and neither it does not.
    // 0.71073 does not name it although scafact.dat is present, so it counts as common. The
    // 0.709300 row has no scafact.dat and shows only that the file must exist, and the last row
    // that asking overrides both conditions.
    const std::vector<Case> cases = {
        {"1.5406", "1.5444", "", 2, 1, true, false, "", false},
        {"1.5406", "", "", 2, 1, true, false, "  wavelength 1.5406 ", false},
        {"0.71073", "", "", 2, 1, true, false, "  wavelength 0.71073 ", false},
        {"1.2", "", "", 2, 0, true, false, "  wavelength 1.2 ", true},
        {"1.2", "", "", 1, 1, true, false, "  wavelength 1.2 ", true},
        {"1.2", "", "", 1, 0, true, false, "  wavelength 1.2 ", false},
        {"0.709300", "", "", 2, 1, false, false, "  wavelength 0.709300 ", false},
        {"1.5406", "", "", 1, 0, false, true, "  wavelength 1.5406 ", true},
    };
    // A bare name, so it is looked for in the working directory of each case. The setting is
    // shared by the whole process, hence the clearing after the loop.
    instpaths.scafile = "scafact.dat";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w1 + " " + c.w2 + " " + std::to_string(c.nphases) + " " + std::to_string(c.anomalous) +
                     (c.scafact ? " scafact.dat" : "") + (c.asked ? " asked" : ""));
        Workdir wd;
        if (c.scafact) runhelp::writefile(wd.scratch.path() / "scafact.dat", "user factors\n");
        Projrecord r = baserecord(wd.scratch.path());
        r.wave1 = c.w1;
        r.wave2 = c.w2;
        r.ratio = c.ratio;
        // Only the count changes: with 1 the record still holds the names of phase 2.
        r.nphases = c.nphases;
        r.opts[6] = c.anomalous;
        r.outfile = c.asked;
        std::string proj, lst, msg;
        ASSERT_EQ(wrproject(r, proj, lst, msg), 0);
        const auto lines = runhelp::linesof(wd.scratch.path() / proj);
        int waves = 0;
        // Counting by prefix catches a second or unwanted wavelength line, which looking for the
        // expected text alone would miss.
        for (const auto& l : lines) waves += l.rfind("  wavelength", 0) == 0;
        EXPECT_EQ(waves, c.waveline.empty() ? 0 : 1);
        if (!c.waveline.empty()) {
            EXPECT_TRUE(runhelp::contains(lines, c.waveline));
        }
        EXPECT_EQ(runhelp::contains(lines, "  outfile "), c.outfile);
    }
    instpaths.scafile.clear();
}

// Each block has its own Workdir, so the current directory is restored before the next block makes
// its scratch directory.
TEST(Projwriter, NamesDirectoriesAndFailures)
{
    // The root rule of the job files: "a.b" gives a.vdl, a.out, "%mixture a".
    {
        Workdir wd;
        Projrecord r = baserecord(wd.scratch.path());
        r.name = "a.b";
        std::string proj, lst, msg;
        ASSERT_EQ(wrproject(r, proj, lst, msg), 0);
        EXPECT_EQ(proj, "a.vdl");
        EXPECT_EQ(lst, "a.out");
        EXPECT_TRUE(runhelp::contains(runhelp::linesof(wd.scratch.path() / "a.vdl"), "%mixture a"));
        EXPECT_EQ(r.extcount, 0);
    }
    // A working directory of 150 characters is used whole.
    {
        Workdir wd;
        // Whole components are added, six characters with the separator, so the length ends
        // between 150 and 155 unless the scratch path is longer already.
        fs::path deep = wd.scratch.path();
        while (deep.string().size() < 150) deep /= "level";
        fs::create_directories(deep);
        ASSERT_GE(deep.string().size(), 150u);
        Projrecord r = baserecord(deep);
        std::string proj, lst, msg;
        ASSERT_EQ(wrproject(r, proj, lst, msg), 0) << msg;
        EXPECT_TRUE(fs::exists(deep / "mix.vdl"));
    }
    // A missing directory and one that cannot be written: -1, a text naming
    // it and the system's reason, and no file.
    {
        Workdir wd;
        const fs::path missing = wd.scratch.path() / "nowhere";
        Projrecord r = baserecord(missing);
        std::string proj, lst, msg;
        EXPECT_EQ(wrproject(r, proj, lst, msg), -1);
        EXPECT_NE(msg.find(missing.string() + ": No such file or directory"), std::string::npos) << msg;
        // The writer must report a missing directory, not create it.
        EXPECT_FALSE(fs::exists(missing));
    }
    {
        Workdir wd;
        const fs::path locked = wd.scratch.path() / "locked";
        // Opening a directory for writing fails for every user, while a write-protected directory
        // would not stop a test run as root.
        fs::create_directories(locked / "mix.vdl"); // a directory where the file should go
        Projrecord r = baserecord(locked);
        std::string proj, lst, msg;
        EXPECT_EQ(wrproject(r, proj, lst, msg), -1);
        EXPECT_EQ(msg, " Cannot write " + locked.string() + "/mix.vdl: Is a directory");
        // The failed write must leave what already stood under that name in place.
        EXPECT_TRUE(fs::is_directory(locked / "mix.vdl"));
    }
}

} // namespace
