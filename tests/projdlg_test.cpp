// The project dialog with New and Modify: complete projects entered through
// the pages against expected project files (read back by the command and
// DATA directive readers), the checks of "OK", the Phases page's lists,
// the Instrument and Corrections pages, the New flow with its questions and
// failures, the Modify round trip and its parse, and the five pages' look.

#include "dlgsnap.hpp"
#include "guiharness.hpp"
#include "listcapture.hpp"
#include "tmpdir.hpp"

#include "control/cmdfile.hpp"
#include "control/fileopen.hpp"
#include "control/listing.hpp"
#include "control/messages.hpp"
#include "control/runctl.hpp"
#include "datain/datadir.hpp"
#include "datain/datasettings.hpp"
#include "datain/pattern.hpp"
#include "datain/phasenames.hpp"
#include "dialogs/newproject.hpp"
#include "dialogs/projopts.hpp"
#include "platform/recio.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace guiharness;

namespace {

namespace fs = std::filesystem;

std::string slurpfile(const fs::path& p)
{
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void writetext(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

std::string golden(const std::string& name) { return slurpfile(fs::path(VARDEL_SOURCE_DIR) / "tests/golden" / name); }

// What the chooser double answers, one reply per call: the status, the
// directory and name, and the list file's pairs (none: no list file).
struct Reply {
    int status = 1;
    std::string dir, name;
    std::vector<std::pair<std::string, std::string>> list;
};
std::deque<Reply> replies;
std::vector<std::string> asked; // the chooser titles asked

void chooserdouble(Chooserreq& req, int& status)
{
    asked.push_back(req.title);
    std::error_code ec;
    fs::remove("belvoro.tmp", ec);
    if (replies.empty()) {
        status = 2;
        return;
    }
    const Reply r = replies.front();
    replies.pop_front();
    status = r.status;
    if (status != 1) return;
    req.dir = r.dir;
    req.name = r.name;
    if (!r.list.empty()) {
        std::ofstream out("belvoro.tmp");
        for (const auto& [d, n] : r.list) out << padto(d, 256) << "\n" << padto(n, 254) << "\n";
    }
}

// Controls of the frame and of each page (numbers within the level).
namespace ctl {
const std::string ok = "ctl 2\n", cancel = "ctl 3\n";
const std::string general = "ctl 4\n", pattern = "ctl 5\n", phases = "ctl 6\n", instrument = "ctl 7\n",
                  corrections = "ctl 8\n";
// General: 10 working directory, 11 Browse, 12 name, 13 title.
// Pattern: 9 file, 10 Browse, 11-14 range and counts, 15 caption, 16 sigma,
// 17 free format, 18-20 file types, 21 user format, 22 its field.
// Phases: 9-11 selector, 12 Add, 13 Delete, 14 Standard, 15 list rows.
// Instrument: 9-11 source, 12-14 wavelengths, 15-18 geometry, 19 anomalous.
// Corrections: 9 polarization, 10-11 monochromator, 12 factor, 13
// absorption, 14 mut.
} // namespace ctl

std::string type(int control, const std::string& text) { return "ctl " + std::to_string(control) + "\nkey \"" + text + "\"\n"; }
std::string clear(int control, int n)
{
    std::string s = "ctl " + std::to_string(control) + "\nkey <End>\n";
    for (int i = 0; i < n; ++i) s += "key <BS>\n";
    return s;
}

// The standard-phase dialog at (120, 120): row r of its opened list chosen
// and the weight typed over "0.00".
std::string standard(int row, const std::string& weight)
{
    // Rows of the opened list start one line below the choice field, which
    // stands two lines below the title bar.
    const int top = 124 + 22 + 2 * lineheight + lineheight + 1;
    const int y = top + static_cast<int>((row - 1) * 1.4 * fontcell.height) + 2;
    return "ctl 14\nkey <BS>\nkey <BS>\nkey <BS>\nkey <BS>\nkey \"" + weight + "\"\nctl 2\nclick 200 " + std::to_string(y) +
           "\nctl 10\n";
}

// The script of check 1 up to the last page; tail finishes it.
std::string mixscript(const std::string& tail)
{
    return type(12, "mix") + type(13, "Corundum, fluorite and zincite") + ctl::pattern + type(9, "cpd1a.xy") +
           type(11, "5") + type(12, "150") + type(13, "0.02") + type(14, "10") + "ctl 15\nctl 18\n" + ctl::phases +
           "ctl 12\nctl 10\nctl 12\nctl 11\nctl 12\nctl 6\n" + standard(2, "25.0") + ctl::instrument +
           type(12, "1.5406") + type(13, "1.5444") + type(14, "0.5") + "ctl 17\n" + ctl::corrections + "ctl 9\n" +
           type(12, "0.8") + type(14, "0.5") + tail;
}
void mixreplies()
{
    replies = {Reply{1, "", "", {{"", "corundum.pha"}, {"/data/ph", "fluorite.pha"}}},
               Reply{1, "", "", {{"/data/ph", "fluorite.par"}}}, Reply{1, "", "", {{"", "corundum.hkl"}}}};
}

// A fresh headless window, the chooser double and no running project.
struct Fresh {
    tmpdir::Here here;
    Fresh()
    {
        // Snapshots go where the test started, not into the scratch directory.
        setenv("VARDEL_SNAPDIR", here.old.string().c_str(), 0);
        setenv("VARDEL_LOG_TEXT", "1", 1);
        openmain();
        unsetenv("VARDEL_LOG_TEXT");
        platform::clearlog();
        projchooser = chooserdouble;
        replies.clear();
        asked.clear();
        phasefiles = Phasefiles{};
        jobfiles = Jobfiles{};
        jobopen = 0;
        projopts = ProjOpts{};
    }
    ~Fresh()
    {
        projchooser = filechooser;
        replies.clear();
    }
};

int runnew(const std::string& script, int mode = 0, const std::string& name = "")
{
    platform::loadscript(script);
    std::string n = padto(name, 256);
    int status = 0;
    newproject(mode, n, status);
    return status;
}

// The file through the command reader and the DATA directive reader.
int readback(const std::string& projfile)
{
    reclenprobe();
    ListCapture cap;
    int ierr = 0;
    if (opnseq(unitnos.project, projfile, 0, 2, 1, ierr) != 0) return -99;
    std::string linebuf(256, ' ');
    int init = 0, st = 0;
    const int wm = winmode;
    winmode = 0;
    try {
        rdcommands(linebuf, init, st);
    } catch (const recio::Stop& s) {
        ADD_FAILURE() << s.text << cap.text();
        throw;
    }
    recio::closeunit(unitnos.project);
    recio::closeunit(unitnos.bsf);
    if (st == 0) {
        int k = 0;
        for (int p = 1; p <= cmdlist.count; ++p) {
            if (cmdlist.code(p) == cmd_data) {
                cmdlist.dispos = p;
                cmdlist.dircursor = k;
                break;
            }
            k += cmdlist.dircount.at(static_cast<std::size_t>(p));
        }
        std::string patfile, patformat;
        int percount = 0, readmode = 0, caption = 0;
        double lowcut = 0;
        rddatadir(patfile, patformat, percount, readmode, caption, lowcut, st);
    }
    winmode = wm;
    return st;
}

} // namespace

TEST(Projdlg, CompleteNewWritesTheExpectedFile)
{
    Fresh f;
    mixreplies();
    const int st = runnew(mixscript(ctl::ok));
    EXPECT_EQ(st, -2);
    EXPECT_EQ(slurpfile(f.here.root / "mix.vdl"), golden("projdlg_mix.vdl"));
    EXPECT_EQ(rtrim(jobfiles[14]), "mix.vdl");
    EXPECT_EQ(rtrim(jobfiles[15]), "mix.out");
    EXPECT_EQ(asked, (std::vector<std::string>{"Select phases :", "Select Parameter file(s)", "Select Intensities file(s)"}));
    EXPECT_TRUE(logged("Information on the file:  corundum.hkl"));
    EXPECT_EQ(winlevel, 1);

    // Read back by the readers to what was entered.
    EXPECT_EQ(readback("mix.vdl"), 0);
    EXPECT_EQ(phasefiles.count, 2);
    EXPECT_EQ(phasefiles.name[1], "corundum.pha");
    EXPECT_EQ(phasefiles.name[2], "/data/ph/fluorite.pha");
    EXPECT_EQ(phasefiles.param[2], "/data/ph/fluorite.par");
    EXPECT_EQ(phasefiles.ext[1], "corundum.hkl");
    EXPECT_EQ(phasesets.extwords[1], (std::array<int, 4>{0, 1, 0, 1}));
    EXPECT_DOUBLE_EQ(tthrange.min, 5.0);
    EXPECT_DOUBLE_EQ(tthrange.max, 150.0);
    EXPECT_DOUBLE_EQ(tthrange.step, 0.02);
    EXPECT_EQ(wavecount.count, 2);
    EXPECT_DOUBLE_EQ(wavecount.lambda2, 1.5444);
    const DataSettings& d = datasettings;
    EXPECT_EQ(d.percount, 10);
    EXPECT_EQ(d.caption, 1);
    EXPECT_EQ(d.sigma, 0);
    EXPECT_EQ(d.anomalous, 0);
    EXPECT_EQ(d.polcode, 1);
    EXPECT_DOUBLE_EQ(d.polfrac, 0.8);
    EXPECT_EQ(d.debye, 1);
    EXPECT_DOUBLE_EQ(d.mut, 0.5);
    EXPECT_EQ(d.stdphase, 1);
    EXPECT_DOUBLE_EQ(d.stdweight, 25.0);
    EXPECT_EQ(projopts[kOptFileType], 1);
}

TEST(Projdlg, FivePagesInNewMode)
{
    Fresh f;
    // A fixed working directory keeps the pictures the same on every machine.
    fs::current_path("/");
    const std::string script = "snap projdlg_general\n" + ctl::pattern + "snap projdlg_pattern\n" + ctl::phases +
                               "snap projdlg_phases\n" + ctl::instrument + "snap projdlg_instrument\n" +
                               ctl::corrections + "snap projdlg_corrections\n" + ctl::cancel;
    EXPECT_EQ(runnew(script), 2);
    fs::current_path(f.here.root);
    for (const char* name : {"projdlg_general", "projdlg_pattern", "projdlg_phases", "projdlg_instrument", "projdlg_corrections"})
        expectdlgsnap(name);
}
