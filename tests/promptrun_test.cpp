// Whole runs with the window open (headless display on an event script):
// the prompts of the data, preliminary and Rietveld steps, what each answer
// does, and Exit at each of them. Doubles of the dialogs are installed in the
// entry table of a forked child that then runs the program's main routine;
// they report what they see on the standard output ("seen ...").

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "app/workflow.hpp"
#include "records/datasettings.hpp"
#include "engine/calcpat.hpp"
#include "records/workarrays.hpp"
#include "gui/guisvc.hpp"
#include "platform/recio.hpp"
#include "prelim/prelimstore.hpp"
#include "records/params.hpp"
#include "records/results.hpp"
#include "records/workstore.hpp"
#include "runhelp.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"
#include "store/patlists.hpp"
#include "tools/synthpattern.hpp"

namespace {

namespace fs = std::filesystem;
using runhelp::Outcome;
using runhelp::Sandbox;

const fs::path kQc = fs::path(VARDEL_SOURCE_DIR) / "tests/data/datastep";
const fs::path kExample = fs::path(VARDEL_SOURCE_DIR) / "examples/cfz";

// The program on project in the sandbox, headless on script. With setup the
// child installs its doubles and runs the main routine itself.
Outcome runwindow(const Sandbox& box, const std::string& project, const std::string& script,
                  void (*setup)() = nullptr)
{
    runhelp::writefile(box.root / "script.txt", script);
    return box.fork(
        [&] {
            ::setenv("VARDEL_DISPLAY", "headless", 1);
            ::setenv("VARDEL_FONT", "cell", 1);
            ::setenv("VARDEL_SCRIPT", (box.root / "script.txt").c_str(), 1);
            ::setenv("VARDEL_LOG", (box.root / "events.log").c_str(), 1);
            ::setenv("VARDEL_SNAPDIR", box.root.c_str(), 1);
            ::close(0);
            ::alarm(600);
            if (setup == nullptr) Sandbox::execprogram({project});
            setup();
            mainprog({"vardel", project});
        },
        box.home);
}

// The prompts shown and the boxes answered, in order, from the event log.
std::vector<std::string> trace(const Sandbox& box)
{
    std::vector<std::string> out;
    for (const auto& l : runhelp::linesof(box.root / "events.log"))
        if (l.rfind("status1 Press", 0) == 0 || l.rfind("msgbox ", 0) == 0) out.push_back(l);
    return out;
}

int count(const std::vector<std::string>& lines, const std::string& part)
{
    int n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

// Lines of the standard output that the doubles wrote.
std::vector<std::string> seen(const Outcome& o)
{
    std::vector<std::string> out;
    for (const auto& l : o.outlines)
        if (l.rfind("seen ", 0) == 0) out.push_back(l.substr(5));
    return out;
}

// A stored list: how often it was stored (-1 when missing) and its words.
struct Stored {
    int times = -1;
    std::vector<std::uint32_t> words;
};

Stored stored(const fs::path& bin, int k)
{
    Stored s;
    EXPECT_TRUE(cfzgen::openstored(bin));
    int cnt = 0, first = -1, last = 0, hdrlen = 0, length = 0;
    listinfo(k, cnt, first, last, hdrlen, length);
    if (first != -1) {
        s.times = cnt;
        s.words.resize(std::size_t(length));
        bsfget(first, s.words.data(), length);
    }
    recio::closeunit(30);
    bsfreset();
    return s;
}

// The bundled example in the sandbox, with the window when window.
void example(const Sandbox& box, bool window)
{
    for (const auto& e : fs::directory_iterator(kExample)) fs::copy_file(e.path(), box.work / e.path().filename());
    if (!window) return;
    std::string text = runhelp::slurp(box.work / "cfz.vdl");
    text.erase(0, text.find('\n') + 1); // "%nowindow"
    runhelp::writefile(box.work / "cfz.vdl", text);
}

// The listing from the Rietveld banner on, without the message boxes and the
// CPU times (the window run shows one more box).
std::vector<std::string> rietpart(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    bool in = false;
    for (const auto& l : lines) {
        if (l.find("Rietveld Routine") != std::string::npos) in = true;
        if (!in || l.rfind("  *", 0) == 0 || l.find("seconds CPU time") != std::string::npos || l.empty()) continue;
        out.push_back(l);
    }
    return out;
}

// The answers of the example run with Continue everywhere, up to the
// refinement prompt.
const std::string kAbout = "wait 300\n";
const std::string kToParameters = kAbout + "menu \"Continue\"\nctl 2\n";
const std::string kToRangeFit = kToParameters + "menu \"Continue\"\nwait 300\n";
const std::string kToSingle = kToRangeFit + "menu \"Continue\"\nwait 300\nmenu \"Continue\"\nwait 300\nmenu \"Continue\"\n";
const std::string kToBackground = kToSingle + "menu \"Continue\"\n";
const std::string kToStage = kToBackground + "menu \"Continue\"\n";
const std::string kToRefinement = kToStage + "menu \"Continue\"\nctl 2\n";
const std::string kExit = "menu \"File\" \"Exit\"\nctl 2\n";
const std::string kFinish = "click 300 300\n";

std::string prompt(const std::string& text) { return "status1 Press \"" + text; }

TEST(PromptRun, ContinueEverywhereGivesTheUnattendedRefinement)
{
    Sandbox plain, window;
    example(plain, false);
    example(window, true);
    ASSERT_EQ(plain.run({"cfz"}).exitcode, 0);
    const Outcome o = runwindow(window, "cfz",
                                kToRefinement + "menu \"Continue\"\nctl 2\n" + kExit + "ctl 2\n" + kFinish);
    ASSERT_EQ(o.exitcode, 0) << o.out;

    const std::string box = "msgbox \" >>>>>> WARNING <<<<<< \" ";
    const std::vector<std::string> want = {
        prompt("Pattern > 2-Theta Range\" to modify 2-theta range or \"Continue\" to go on"),
        "msgbox \"Message Window: DATA Routine \" \" Starting 2-theta will be moved from  5.000 to|22.780 degrees. "
        "Do you accept?\" kind 4 default 1 result 1",
        prompt("Parameters\" to supply your starting values or \"Continue\" to go on"),
        box + "\"Reference Range  for phases #  2\" kind 0 default 1 result 1",
        prompt("Continue\" to go on"),
        box + "\"Reference Range  for phases #  1\" kind 0 default 1 result 1",
        prompt("Continue\" to go on"),
        box + "\"Reference Range  for phases #  3\" kind 0 default 1 result 1",
        prompt("Continue\" to go on"),
        prompt("Pattern > Single\" to modify Single peaks or \"Continue\" to go on"),
        prompt("Pattern > Background\" to modify the default or \"Continue\" to go on"),
        prompt("Refinement\" to set your own strategy, or \"Continue\" to go on"),
        box + "\"Automatic Refinement completed. Convergence|reached, GoF =    1.054\" kind 0 "
              "default 1 result 1",
        prompt("Refinement\" to set your own strategy, or \"Exit\" to stop"),
        box + "\"User Refinement Stage. Please set the strategy|before going on !\" kind 0 "
              "default 1 result 1",
        prompt("Refinement\" to set your own strategy, or \"Exit\" to stop"),
        "msgbox \"Message Window: EXIT ...\" \"Do you really want to stop the program?\" kind 4 default 1 result 1",
        "msgbox \"Message Window: EXIT ...\" \"Do you want to save parameters?\" kind 4 default 1 result 1",
    };
    EXPECT_EQ(trace(window), want);

    EXPECT_EQ(rietpart(window.listing("cfz.out")), rietpart(plain.listing("cfz.out")));
    for (int k : {1, 15})
        EXPECT_EQ(stored(window.work / "cfz.bin", k).words, stored(plain.work / "cfz.bin", k).words) << "list " << k;
    Stored l13w = stored(window.work / "cfz.bin", 13), l13p = stored(plain.work / "cfz.bin", 13);
    ASSERT_EQ(l13w.words.size(), l13p.words.size());
    ASSERT_GT(l13w.words.size(), 8u);
    EXPECT_EQ(l13p.words[7], 0u);
    EXPECT_EQ(l13w.words[7], 1u); // the no-automatic word of a refinement a person steered
    l13w.words[7] = l13p.words[7];
    EXPECT_EQ(l13w.words, l13p.words);
}

// Exit at each prompt of the example ends the run "ok" with 1111 from the
// step: what was stored before the prompt stays, nothing after it is run.
struct ExitCase {
    const char* name;
    std::string script;         // up to the prompt
    // times stored of lists 12, 6, 13 and 1 (-1 missing): the data step
    // stores 12 once, 6 twice and 13 and 1 once per phase; the preliminary
    // step stores 13 again
    std::array<int, 4> times;
    bool prelimreport, rietveld; // "Preliminary" results and Rietveld banner in the listing
    const char* dataline = nullptr; // added to the data directive (after "jump")
};

class ExitAt : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitAt, EndsOkWithTheListsOfThePromptBefore)
{
    const ExitCase& c = GetParam();
    Sandbox box;
    example(box, true);
    if (c.dataline != nullptr) {
        std::string text = runhelp::slurp(box.work / "cfz.vdl");
        text.replace(text.find("jump\n"), 5, std::string("jump\n") + c.dataline + "\n");
        runhelp::writefile(box.work / "cfz.vdl", text);
    }
    const Outcome o = runwindow(box, "cfz", c.script + kExit + kFinish);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    const auto lines = box.listing("cfz.out");
    EXPECT_EQ(count(lines, "Vardel ends ok"), 1);
    const int lists[4] = {12, 6, 13, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stored(box.work / "cfz.bin", lists[i]).times, c.times[std::size_t(i)]) << "list " << lists[i];
    EXPECT_EQ(count(lines, "Rietveld Routine") > 0, c.rietveld);
    EXPECT_EQ(count(lines, "PRELIMINARY PROCEDURE RESULTS") > 0, c.prelimreport || c.rietveld);
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, ExitAt,
    ::testing::Values(ExitCase{"range", kAbout, {-1, -1, -1, 3}, false, false},
                      ExitCase{"parameters", kToParameters, {1, 2, -1, 3}, false, false},
                      ExitCase{"rangefit", kToRangeFit, {1, 2, 3, 3}, false, false},
                      ExitCase{"singlepeaks", kToSingle, {1, 2, 6, 3}, true, false},
                      ExitCase{"background", kToBackground, {1, 2, 6, 3}, true, false},
                      // interpolation points: the pattern list with the
                      // background taken off is stored again
                      ExitCase{"backgroundpoints", kToBackground, {2, 2, 6, 3}, true, false, "inte"},
                      ExitCase{"stage", kToStage, {1, 2, 6, 3}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Exit at the refinement prompt asks whether to keep the parameters: NO
// leaves lists 1, 6, 13 and 15 as the step found them, YES stores them.
TEST(PromptRun, ExitAtTheRefinementPromptAsksBeforeStoring)
{
    for (bool keep : {false, true}) {
        Sandbox box;
        example(box, true);
        const Outcome o = runwindow(box, "cfz", kToRefinement + kExit + (keep ? "ctl 2\n" : "ctl 3\n") + kFinish);
        ASSERT_EQ(o.exitcode, 0) << o.out;
        // before the step: 1 and 15 once per phase, 6 twice, 13 by the data
        // and the preliminary step
        const int lists[4] = {1, 6, 13, 15}, before[4] = {3, 2, 6, 3};
        for (int i = 0; i < 4; ++i) {
            const int n = stored(box.work / "cfz.bin", lists[i]).times;
            if (keep)
                EXPECT_GT(n, before[i]) << "list " << lists[i];
            else
                EXPECT_EQ(n, before[i]) << "list " << lists[i];
        }
        EXPECT_EQ(count(box.listing("cfz.out"), "Vardel ends ok"), 1);
    }
}

// ---- the data step on the quartz + corundum fixture ------------------------

// The data step's project on the fixture pattern (10 to 80 degrees), or on
// the points of it from first to last (1-based) with its own range.
void qcproject(const Sandbox& box, bool window, int first = 1, int last = 3501)
{
    for (const char* f : {"quartz.pha", "corundum.pha"}) fs::copy_file(kQc / f, box.work / f);
    std::istringstream in(runhelp::slurp(kQc / "qc.dat"));
    std::vector<std::string> counts;
    for (std::string w; in >> w;) counts.push_back(w);
    std::string pattern;
    for (int i = first; i <= last; ++i) pattern += counts[std::size_t(i - 1)] + ((i - first) % 10 == 9 ? "\n" : " ");
    runhelp::writefile(box.work / "qc.dat", pattern + "\n");
    const double tmin = 10.0 + 0.02 * (first - 1), tmax = 10.0 + 0.02 * (last - 1);
    std::vector<std::string> lines = {"%job Quartz and corundum", "%mixture qc", "%init", "%data", "patt qc.dat",
                                      "rang " + fmtf(tmin, 8, 2) + fmtf(tmax, 8, 2) + " 0.02", "wave 1.5406",
                                      "filetype 2", "reco 10", "phas quartz.pha", "phas corundum.pha", "%end"};
    if (!window) lines.insert(lines.begin(), "%nowindow");
    box.project("qc.vdl", lines);
}

// Doubles: the range tool narrowing to 20..60 degrees, the Global dialog
// setting the zero shift, the Phase Dependent dialog setting fractions on its
// first call and reporting what the step holds on later ones.
void rangetwenty()
{
    guisvc.rangedlg = [](double& tmin, double& tmax, double&, std::array<int, 8>&, int& st) {
        tmin = 20.0;
        tmax = 60.0;
        st = 4;
    };
}

int phasecalls = 0;
double fraction1 = 0, fraction2 = 0;

void reportphase(int, int, int& st)
{
    if (++phasecalls == 1) {
        wfraction[1] = fraction1;
        wfraction[2] = fraction2;
        st = 9;
        return;
    }
    const double s1 = phasesets.phrecord[1][phrec::scale] * zmvtab.zmv[1];
    const double s2 = phasesets.phrecord[2][phrec::scale] * zmvtab.zmv[2];
    std::printf("seen zero %.4f shift %.4f\n", patzero, patarrays.tthcorr[1] - patarrays.tth[1]);
    std::printf("seen fractions %.2f %.2f scales %.6f %.6f\n", wfraction[1], wfraction[2], s1 / (s1 + s2),
                s2 / (s1 + s2));
    std::fflush(stdout);
    st = 2;
}

void zeroshift()
{
    phasecalls = 1; // the Phase Dependent double only reports
    guisvc.globalpardlg = [](int, int, int& st) {
        globpars[globslot::zero] = 0.01;
        st = 1;
    };
    guisvc.phasepardlg = reportphase;
}

void fractions37()
{
    fraction1 = 0.30;
    fraction2 = 0.70;
    guisvc.phasepardlg = reportphase;
}

void fractions36()
{
    fraction1 = 0.30;
    fraction2 = 0.60;
    guisvc.phasepardlg = reportphase;
}

double storedzero(const fs::path& bin)
{
    EXPECT_TRUE(cfzgen::openstored(bin));
    globpars.fill(0.0);
    int n = 2;
    ldphpar(n);
    recio::closeunit(30);
    bsfreset();
    return globpars[globslot::zero];
}

const std::string kRangePrompt =
    prompt("Pattern > 2-Theta Range\" to modify 2-theta range or \"Continue\" to go on");
const std::string kParamPrompt = prompt("Parameters\" to supply your starting values or \"Continue\" to go on");
const std::string kGap = "msgbox \"Message Window: DATA Routine \" \" Starting 2-theta will be moved from 10.000 "
                         "to|18.040 degrees. Do you accept?\" kind 4 default 1 result ";

TEST(PromptData, ANarrowedRangeIsTheProcessingRange)
{
    Sandbox window, cut;
    qcproject(window, true);
    qcproject(cut, false, 501, 2501);
    const Outcome o = runwindow(window, "qc",
                                kAbout + "menu \"Pattern\" \"2-Theta Range\"\nmenu \"Continue\"\nmenu \"Continue\"\n" +
                                    kFinish,
                                rangetwenty);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    ASSERT_EQ(cut.run({"qc"}).exitcode, 0);
    // the prompt comes back after the range tool
    EXPECT_EQ(trace(window), (std::vector<std::string>{kRangePrompt, kRangePrompt, kParamPrompt}));
    EXPECT_EQ(count(runhelp::linesof(window.root / "events.log"), "status1  The input pattern has been visualized"), 1);
    const auto lines = window.listing("qc.out");
    EXPECT_EQ(count(lines, " Two-theta Range has been modified"), 1);
    EXPECT_EQ(count(lines, std::string(13, ' ') + "   20.0000   60.0000    0.0200   2001"), 1);
    for (int k : {12, 6})
        EXPECT_EQ(stored(window.work / "qc.bin", k).words, stored(cut.work / "qc.bin", k).words) << "list " << k;
}

TEST(PromptData, TheGapQuestionDecidesTheCut)
{
    Sandbox plain;
    qcproject(plain, false);
    ASSERT_EQ(plain.run({"qc"}).exitcode, 0);
    for (bool yes : {true, false}) {
        Sandbox box;
        qcproject(box, true);
        const Outcome o = runwindow(box, "qc",
                                    kAbout + "menu \"Continue\"\nctl " + (yes ? "2" : "3") +
                                        "\nmenu \"Continue\"\n" + kFinish);
        ASSERT_EQ(o.exitcode, 0) << o.out;
        EXPECT_EQ(trace(box), (std::vector<std::string>{kRangePrompt, kGap + (yes ? "1" : "2"), kParamPrompt}));
        const auto l12 = stored(box.work / "qc.bin", 12).words;
        if (yes) {
            EXPECT_EQ(l12, stored(plain.work / "qc.bin", 12).words);
        } else {
            EXPECT_EQ(count(box.listing("qc.out"), "The 2-theta observed pattern has been reduced"), 0);
            EXPECT_GT(l12.size(), stored(plain.work / "qc.bin", 12).words.size());
        }
    }
}

struct ParamCase {
    const char* name;
    void (*setup)();
    std::string script; // after the gap question, up to the end of the step
    std::vector<std::string> trace;
    std::vector<std::string> seen;
    double zero;
};

class PromptParams : public ::testing::TestWithParam<ParamCase> {};

TEST_P(PromptParams, ChangesAreAppliedAndPromptedAgain)
{
    const ParamCase& c = GetParam();
    Sandbox box;
    qcproject(box, true);
    const Outcome o = runwindow(box, "qc", kAbout + "menu \"Continue\"\nctl 2\n" + c.script + kFinish, c.setup);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    std::vector<std::string> want = {kRangePrompt, kGap + "1"};
    want.insert(want.end(), c.trace.begin(), c.trace.end());
    EXPECT_EQ(trace(box), want);
    const auto s = seen(o);
    for (const auto& w : c.seen) EXPECT_EQ(count(s, w), 1) << w << "\n" << o.out;
    EXPECT_NEAR(storedzero(box.work / "qc.bin"), c.zero, 1e-6);
}

const std::string kWeights = "msgbox \" >>>>>> WARNING <<<<<< \" \"Error on % w supplied\" kind 0 default 1 result 1";

INSTANTIATE_TEST_SUITE_P(
    Data, PromptParams,
    ::testing::Values(
        ParamCase{"zero", zeroshift,
                  "menu \"Parameters\" \"Global\"\nmenu \"Continue\"\nmenu \"Parameters\" \"Phase Dependent\"\n"
                  "menu \"Continue\"\n",
                  {kParamPrompt, kParamPrompt, kParamPrompt, kParamPrompt},
                  {"zero 0.0100 shift -0.0200"},
                  0.01},
        ParamCase{"fractions", fractions37,
                  "menu \"Parameters\" \"Phase Dependent\"\nmenu \"Continue\"\nmenu \"Parameters\" \"Phase "
                  "Dependent\"\nmenu \"Continue\"\n",
                  {kParamPrompt, kParamPrompt, kParamPrompt, kParamPrompt},
                  {"fractions 0.30 0.70 scales 0.300000 0.700000"},
                  0.0},
        ParamCase{"badfractions", fractions36,
                  "menu \"Parameters\" \"Phase Dependent\"\nmenu \"Continue\"\nctl 2\nmenu \"Parameters\" \"Phase "
                  "Dependent\"\nmenu \"Continue\"\n",
                  {kParamPrompt, kParamPrompt, kWeights, kParamPrompt, kParamPrompt},
                  {"fractions 0.30 0.60"},
                  0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the stage and refinement prompts of the Rietveld step on the example ---

// The Phase Dependent double at the Rietveld prompts: its first call reports
// the scale of phase 1 and doubles it, later calls report it.
int scalecalls = 0;

void scalechange()
{
    guisvc.phasepardlg = [](int, int, int& st) {
        std::printf("seen scale %.6e\n", phasesets.phrecord[1][phrec::scale]);
        std::fflush(stdout);
        st = 2;
        if (++scalecalls == 1) {
            phasesets.phrecord[1][phrec::scale] *= 2.0;
            st = 9;
        }
    };
}

// The Phase Dependent double of the cell change: its first call widens the
// cubic cell of phase 2 by 0.1 per cent, every call reports the cell edge and
// (sin theta / lambda)^2 of the phase's first reflection.
int cellcalls = 0;

void cellchange()
{
    guisvc.phasepardlg = [](int, int, int& st) {
        std::printf("seen cell %.9f %.12e\n", phcells.cell[2][1], setfc(1, 3, 2));
        std::fflush(stdout);
        st = 2;
        if (++cellcalls == 1) {
            for (int i = 1; i <= 3; ++i) phcells.cell[2][i] *= 1.001;
            st = 9;
        }
    };
}

// The Refine double: status 0 (strategy changed) with the flags of `flagset`.
int flagset = 0; // 0 none, 1 the scales, 2 B of atom 1 of phase 1, 3 B and an anisotropic width term

void refineflags(int& st)
{
    for (int p = 1; p <= nphasework.nphase; ++p) {
        if (flagset == 1) refflags(1, parslot::scale, p) = 1;
    }
    if (flagset >= 2) {
        refflags(1, atomplace(1, 4), 1) = 1;
        atomflags.sw[1][4][1] = 1;
    }
    if (flagset == 3) refflags(1, parslot::aniso, 2) = 1;
    st = 0;
}

void flagsnone()
{
    flagset = 0;
    guisvc.refineflagdlg = refineflags;
}
void flagsscales()
{
    flagset = 1;
    guisvc.refineflagdlg = refineflags;
}
void flagsatom()
{
    flagset = 2;
    guisvc.refineflagdlg = refineflags;
}
void flagsaniso()
{
    flagset = 3;
    guisvc.refineflagdlg = refineflags;
}

// A zero shift through Global, then the Refine dialog closed with status 0:
// action 12 in automatic mode.
void zeroandrefine()
{
    guisvc.globalpardlg = [](int, int, int& st) {
        globpars[globslot::zero] = globpars[globslot::zero] + 0.01;
        st = 1;
    };
    flagset = 0;
    guisvc.refineflagdlg = refineflags;
}

const std::string kBox = "msgbox \" >>>>>> WARNING <<<<<< \" \"";
const std::string kSaved = kBox + "Data have been saved!\" kind 0 default 1 result 1";
const std::string kNotSaved = kBox + "Data have not been saved!\" kind 0 default 1 result 1";
const std::string kStrategy =
    kBox + "User Refinement Stage. Please set the strategy|before going on !\" kind 0 default 1 result 1";
const std::string kStagePrompt = prompt("Refinement\" to set your own strategy, or \"Continue\" to go on");
const std::string kRefPrompt = prompt("Refinement\" to set your own strategy, or \"Exit\" to stop");
const std::string kSave = "menu \"File\" \"Save\"\nwait 300\n";
const std::string kRestore = "menu \"File\" \"Restore\"\n";
const std::string kPhase = "menu \"Parameters\" \"Phase Dependent\"\n";
const std::string kContinue = "menu \"Continue\"\n";
const std::string kExitNo = kExit + "ctl 3\n" + kFinish;

// The trace from the first Rietveld prompt on.
std::vector<std::string> riettrace(const Sandbox& box)
{
    auto t = trace(box);
    auto at = std::find(t.begin(), t.end(), kStagePrompt);
    return std::vector<std::string>(at, t.end());
}

std::vector<std::string> seenscales(const Outcome& o)
{
    std::vector<std::string> out;
    for (const auto& l : seen(o))
        if (l.rfind("scale ", 0) == 0) out.push_back(l.substr(6));
    return out;
}

TEST(PromptRiet, SaveChangeRestoreAtTheStagePromptBringsTheSavedScaleBack)
{
    Sandbox box;
    example(box, true);
    const Outcome o = runwindow(box, "cfz",
                                kToStage + kSave + kPhase + kContinue + "wait 300\n" + kRestore + kPhase + kContinue +
                                    "ctl 2\n" + kExitNo,
                                scalechange);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    const auto sc = seenscales(o);
    ASSERT_EQ(sc.size(), 2u) << o.out;
    EXPECT_EQ(sc[0], sc[1]);
    for (int k : {32, 33, 34, 35, 36}) EXPECT_GE(stored(box.work / "cfz.bin", k).times, 1) << "list " << k;
    const auto t = riettrace(box);
    ASSERT_GE(t.size(), 6u);
    EXPECT_EQ(t[1], kSaved);
    EXPECT_NE(t[4].find("User Modification applied."), std::string::npos) << t[4];
    // the stage top again after the change and after the restore
    const auto lines = box.listing("cfz.out");
    const auto refine = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Weighting scheme in Rietveld Refinement") != std::string::npos;
    });
    EXPECT_EQ(count(std::vector<std::string>(lines.begin(), refine), "      R(F)"), 3);
}

TEST(PromptRiet, RestoreWithoutSaveAtBothPrompts)
{
    for (bool stage : {true, false}) {
        Sandbox box;
        example(box, true);
        const Outcome o =
            runwindow(box, "cfz", (stage ? kToStage : kToRefinement) + kRestore + "wait 300\n" +
                                      (stage ? kExit + kFinish : kExitNo));
        ASSERT_EQ(o.exitcode, 0) << o.out;
        const auto t = trace(box);
        const auto at = std::find(t.begin(), t.end(), kNotSaved);
        ASSERT_NE(at, t.end());
        ASSERT_NE(at + 1, t.end());
        EXPECT_EQ(*(at + 1), stage ? kStagePrompt : kRefPrompt);
    }
}

TEST(PromptRiet, SaveChangeRestoreAtTheRefinementPrompt)
{
    Sandbox box;
    example(box, true);
    const Outcome o = runwindow(box, "cfz",
                                kToRefinement + kSave + kPhase + kContinue + "wait 300\n" + kRestore + kPhase +
                                    kExitNo,
                                scalechange);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    const auto sc = seenscales(o);
    ASSERT_EQ(sc.size(), 2u) << o.out;
    EXPECT_EQ(sc[0], sc[1]);
    EXPECT_EQ(count(trace(box), kSaved), 1);
}

// A cell changed at the stage prompt, then Continue: the modification is
// applied (the reflections move with the cell), the stage top is listed
// again, the prompt comes back and Continue refines.
TEST(PromptRiet, ACellChangeMovesTheReflectionsBeforeTheRefinement)
{
    Sandbox box;
    example(box, true);
    const Outcome o = runwindow(box, "cfz",
                                kToStage + kPhase + kContinue + "wait 300\n" + kPhase + kContinue + "ctl 2\n" +
                                    kExitNo,
                                cellchange);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    std::vector<std::array<double, 2>> cells;
    for (const auto& l : seen(o)) {
        std::array<double, 2> c{};
        if (std::sscanf(l.c_str(), "cell %lf %lf", &c[0], &c[1]) == 2) cells.push_back(c);
    }
    ASSERT_EQ(cells.size(), 2u) << o.out;
    EXPECT_NEAR(cells[1][0], cells[0][0] * 1.001, 1e-9);
    // d scales with the cell edge: (sin theta / lambda)^2 with its inverse square
    EXPECT_NEAR(cells[1][1] / cells[0][1], 1.0 / (1.001 * 1.001), 1e-9);
    const auto t = riettrace(box);
    // the prompt, again after the dialog, the modification, the prompt of
    // the stage top, again after the dialog, the refinement
    ASSERT_GE(t.size(), 6u) << ::testing::PrintToString(trace(box));
    EXPECT_EQ(t[1], kStagePrompt);
    EXPECT_NE(t[2].find("User Modification applied. Rp ="), std::string::npos) << t[2];
    EXPECT_NE(t[2].find("Rwp =|"), std::string::npos) << t[2];
    EXPECT_EQ(t[3], kStagePrompt);
    EXPECT_EQ(t[4], kStagePrompt);
    EXPECT_NE(t[5].find("Automatic Refinement completed."), std::string::npos) << t[5];
    // the stage top again after the change
    const auto lines = box.listing("cfz.out");
    const auto refine = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Weighting scheme in Rietveld Refinement") != std::string::npos;
    });
    EXPECT_EQ(count(std::vector<std::string>(lines.begin(), refine), "      R(F)"), 2);
}

// Refine flags set at the refinement prompt: the atom and anisotropic
// arrays are made to size before the cycles of kstage 5 use them.
struct FlagCase {
    const char* name;
    void (*setup)();
    bool refines, derprof;
};

class PromptFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(PromptFlags, RefineAfterTheAutomaticStages)
{
    const FlagCase& c = GetParam();
    Sandbox box;
    example(box, true);
    const std::string after = c.refines ? "ctl 2\n" : "ctl 2\n";
    const Outcome o = runwindow(box, "cfz",
                                kToRefinement + "menu \"Refinement\"\n" + kContinue + after + kExit + "ctl 2\n" + kFinish,
                                c.setup);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    const auto t = riettrace(box);
    ASSERT_GE(t.size(), 5u);
    if (c.refines)
        EXPECT_NE(t[4].find("User Refinement completed."), std::string::npos) << t[4];
    else
        EXPECT_EQ(t[4], kStrategy);
    EXPECT_EQ(count(box.listing("cfz.out"), "derprof ierr"), c.derprof ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Rietveld, PromptFlags,
                         ::testing::Values(FlagCase{"nothing", flagsnone, false, false},
                                           FlagCase{"scales", flagsscales, true, false},
                                           FlagCase{"atomB", flagsatom, true, false},
                                           FlagCase{"anisotropic", flagsaniso, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Changed parameters together with a changed strategy in automatic mode are
// applied before the refinement starts.
TEST(PromptRiet, ParametersWithStrategyInAutomaticModeAreApplied)
{
    Sandbox box;
    example(box, true);
    const Outcome o = runwindow(box, "cfz",
                                kToStage + "menu \"Parameters\" \"Global\"\nmenu \"Refinement\"\n" + kContinue +
                                    "wait 300\nctl 2\n" + kExitNo,
                                zeroandrefine);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    const auto t = riettrace(box);
    ASSERT_GE(t.size(), 4u);
    EXPECT_NE(t[3].find("User Modification applied."), std::string::npos) << t[3];
    EXPECT_NE(t[4].find("Automatic Refinement completed."), std::string::npos) << t[4];
}

// The step banners of a listing in order ("Data", "Preliminary", "Rietveld").
std::vector<std::string> banners(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (const auto& l : lines)
        for (const char* b : {"Data", "Preliminary", "Rietveld"})
            if ((l.rfind("   VARDEL   : ", 0) == 0 || l.rfind("   Vardel   : ", 0) == 0) &&
                l.compare(14, std::strlen(b) + 8, std::string(b) + " Routine") == 0)
                out.push_back(b);
    return out;
}

TEST(PromptRiet, RestartRietveldStoresAndRunsTheStepAgain)
{
    Sandbox box;
    example(box, true);
    const Outcome o = runwindow(box, "cfz",
                                kToStage + "menu \"Restart\" \"Rietveld\"\nctl 2\n" + kExit + "ctl 2\n" + kFinish);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    const auto lines = box.listing("cfz.out");
    EXPECT_EQ(banners(lines), (std::vector<std::string>{"Data", "Preliminary", "Rietveld", "Rietveld"}));
    // the second pass goes to the refinement without waiting at its stage prompt
    const auto t = riettrace(box);
    ASSERT_GE(t.size(), 2u);
    EXPECT_NE(t[1].find("Automatic Refinement completed."), std::string::npos) << t[1];
    // the restart stored lists 1, 6, 13 and 15, the end of the second pass again
    EXPECT_EQ(stored(box.work / "cfz.bin", 1).times, 3 + 3 + 3);
    EXPECT_EQ(stored(box.work / "cfz.bin", 13).times, 6 + 3 + 3);
    EXPECT_EQ(count(lines, "Vardel ends ok"), 1);
}

TEST(PromptRiet, RestartPreliminaryRunsBothStepsAgain)
{
    Sandbox box;
    example(box, true);
    const std::string prelim = "wait 300\nmenu \"Continue\"\nwait 300\nmenu \"Continue\"\nwait 300\nmenu "
                               "\"Continue\"\nmenu \"Continue\"\nmenu \"Continue\"\n";
    const Outcome o = runwindow(box, "cfz",
                                kToStage + "menu \"Restart\" \"Preliminary\"\n" + prelim + kContinue + "ctl 2\n" +
                                    kExit + "ctl 2\n" + kFinish);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    EXPECT_EQ(banners(box.listing("cfz.out")),
              (std::vector<std::string>{"Data", "Preliminary", "Rietveld", "Preliminary", "Rietveld"}));
}

// "noau": the refinement is the user's. Continue before any flag asks for a
// strategy; the scales flagged, Continue refines them in the user stage.
TEST(PromptRiet, NoAutomaticRefinesWhatTheUserFlags)
{
    Sandbox box;
    example(box, true);
    std::string text = runhelp::slurp(box.work / "cfz.vdl");
    text.replace(text.find("%rietveld\n"), 10, "%rietveld\nnoau\n");
    runhelp::writefile(box.work / "cfz.vdl", text);
    const Outcome o = runwindow(box, "cfz",
                                kToBackground + kContinue + kContinue + "ctl 2\nmenu \"Refinement\"\n" + kContinue +
                                    "ctl 2\n" + kExit + "ctl 2\n" + kFinish,
                                flagsscales);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    auto t = trace(box);
    const auto at = std::find(t.begin(), t.end(), kRefPrompt);
    ASSERT_NE(at, t.end());
    const std::vector<std::string> rest(at, t.end());
    ASSERT_GE(rest.size(), 5u);
    EXPECT_EQ(rest[1], kStrategy);
    EXPECT_NE(rest[4].find("User Refinement completed. Convergence reached,|GoF = "), std::string::npos) << rest[4];
}

// Le Bail chosen for phase 1 in the dialog at the stage prompt: the change is
// applied and the stage top sets the phase up for its partition.
TEST(PromptRiet, LeBailChosenAtTheStagePrompt)
{
    Sandbox box;
    example(box, true);
    const Outcome o = runwindow(box, "cfz",
                                kToStage + "menu \"Tools\" \"Le Bail\"\nctl 2\nctl 8\n" + kContinue + "wait 300\n" +
                                    kExit + kFinish);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    EXPECT_EQ(count(box.listing("cfz.out"), "      Le Bail algorithm has been required for phase #   1"), 1);
    EXPECT_EQ(count(trace(box), "User Modification applied."), 1);
}

// ---- single peaks -----------------------------------------------------------

// The Single double: the interval of phase 2 marked as changed (range number
// the phase count, as the plot tool numbers it); `emptyinterval` moves it
// below the first reflection.
bool emptyinterval = false;

// The profile records of every phase as "seen <tag> p w m0 scale".
void showrecords(const char* tag)
{
    for (int p = 1; p <= nphasework.nphase; ++p) {
        const auto& rec = phasesets.phrecord[std::size_t(p)];
        std::printf("seen %s %d %.17g %.17g %.17g\n", tag, p, rec[phrec::w], rec[phrec::m0], rec[phrec::scale]);
    }
    std::fflush(stdout);
}

// Plot double armed by the Single double: the records at the plot before the
// re-fit's cycles ("start", calculated curve on) and at the single-peak prompt
// that follows the fit ("after", observed counts only); the real plot draws.
void (*realpatplot)(int, int&, int&, double, double, double&, int) = nullptr;
int refitplots = 0;

void refitplot(int mode, int& first, int& last, double tmin, double tmax, double& ymax, int ymode)
{
    if (refitplots == 1 && plotswitch.calculated == 1) {
        showrecords("start");
        refitplots = 2;
    } else if (refitplots == 2 && plotswitch.calculated == 0 && plotswitch.background == 0) {
        showrecords("after");
        refitplots = 3;
    }
    realpatplot(mode, first, last, tmin, tmax, ymax, ymode);
}

void singlepeak2(double&, double&, double&, std::array<int, 8>&, int& st, int& changed)
{
    showrecords("before");
    refitplots = 1;
    for (int p = 1; p <= nphasework.nphase; ++p) prelimtable.col[std::size_t(p)][rangecol::range] = 0;
    auto& col = prelimtable.col[2];
    col[rangecol::range] = nphasework.nphase;
    if (emptyinterval) {
        col[rangecol::ptfirst] = 2;
        col[rangecol::ptlast] = 20;
        prelimtable.extra[2][rangeextra::lowtth] = prelimcopy.tth[2] - 2.0 * globpars[globslot::zero];
        prelimtable.extra[2][rangeextra::hightth] = prelimcopy.tth[20] - 2.0 * globpars[globslot::zero];
    }
    changed = 1;
    st = 1;
}

void singlechanged()
{
    emptyinterval = false;
    guisvc.singlepkdlg = singlepeak2;
    realpatplot = guisvc.patplot;
    guisvc.patplot = refitplot;
}

void singleempty()
{
    emptyinterval = true;
    guisvc.singlepkdlg = singlepeak2;
}

int rangeblocks(const std::vector<std::string>& lines, int p)
{
    return count(lines, "   ***  Reference Range  for phases # " + fmti(p, 2) + " ***");
}

TEST(PromptPrelim, AChangedIntervalRefitsThatPhaseOnly)
{
    Sandbox box;
    example(box, true);
    const std::string single = "menu \"Pattern\" \"Single\"\n";
    const Outcome o = runwindow(box, "cfz",
                                kToSingle + single + kContinue + "wait 300\n" + kContinue + kContinue + kContinue +
                                    kExit + kFinish,
                                singlechanged);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    const auto lines = box.listing("cfz.out");
    EXPECT_EQ(rangeblocks(lines, 1), 1);
    EXPECT_EQ(rangeblocks(lines, 2), 2);
    EXPECT_EQ(rangeblocks(lines, 3), 1);
    const std::string singleprompt = prompt("Pattern > Single\" to modify Single peaks or \"Continue\" to go on");
    EXPECT_EQ(count(trace(box), "Single peaks"), 3); // the prompt, again after the tool, again after the fit
    EXPECT_EQ(count(lines, "Rietveld Routine"), 1);
    (void)singleprompt;

    // phase 2 restarts from the single-peak start values (its scale is
    // then estimated from the range's counts) and is refined; phases 1
    // and 3 keep their profiles
    struct Rec {
        double w = -1, m0 = -1, scale = -1;
    };
    std::map<std::string, std::array<Rec, 4>> recs;
    for (const auto& l : seen(o)) {
        std::istringstream in(l);
        std::string tag;
        int p = 0;
        Rec r;
        if (in >> tag >> p >> r.w >> r.m0 >> r.scale && p >= 1 && p <= 3) recs[tag][std::size_t(p)] = r;
    }
    ASSERT_EQ(recs.size(), 3u) << ::testing::PrintToString(seen(o));
    const auto& before = recs["before"];
    const auto& start = recs["start"];
    const auto& after = recs["after"];
    // the example's phases are pseudo-Voigt: the mixing fraction restarts
    // at 0.5 and is refined inside 0..1
    EXPECT_EQ(start[2].w, 0.1);
    EXPECT_EQ(start[2].m0, 0.5);
    EXPECT_GT(start[2].scale, 0.0);
    EXPECT_NE(after[2].w, 0.1);
    EXPECT_NE(after[2].m0, 0.5);
    EXPECT_GE(after[2].m0, 0.0);
    EXPECT_LE(after[2].m0, 1.0);
    for (int p : {1, 3}) {
        const auto u = std::size_t(p);
        for (const auto* r : {&start[u], &after[u]}) {
            EXPECT_EQ(r->w, before[u].w) << "phase " << p;
            EXPECT_EQ(r->m0, before[u].m0) << "phase " << p;
            EXPECT_EQ(r->scale, before[u].scale) << "phase " << p;
        }
    }
}

TEST(PromptPrelim, AnIntervalWithoutReflectionsIsRefused)
{
    Sandbox box;
    example(box, true);
    const std::string single = "menu \"Pattern\" \"Single\"\n";
    const Outcome o = runwindow(box, "cfz",
                                kToSingle + single + kContinue + "wait 300\n" + kContinue + kContinue + kExit +
                                    kFinish,
                                singleempty);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    const auto lines = box.listing("cfz.out");
    EXPECT_EQ(rangeblocks(lines, 2), 1);
    const auto t = trace(box);
    EXPECT_EQ(count(t, "holds no|reflection: interval ignored"), 1) << ::testing::PrintToString(t);
    EXPECT_EQ(count(lines, "Rietveld Routine"), 1);
}

// ---- the OP procedure -------------------------------------------------------

// Zincite alone with its plane 0 0 1 at G = 0.8 (the generator's pattern),
// refined from G = 1.0 with "find": the procedure of strategy 1.
void opproject(const Sandbox& box)
{
    const fs::path gen = fs::path(VARDEL_BINARY).parent_path() / "vardel_cfzgen";
    const Outcome g = box.fork(
        [&] {
            std::vector<std::string> args{gen.string(), kExample.string(), box.work.string(), "--range", "10", "120",
                                          "--phase", "zincite", "1", "--plane", "zincite", "0", "0", "1", "0.8"};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(gen.c_str(), argv.data());
            _exit(99);
        },
        box.home);
    ASSERT_EQ(g.exitcode, 0) << g.out;
    fs::copy_file(kExample / "zincite.pha", box.work / "zincite.pha");
    runhelp::writefile(box.work / "zincite.par", "shape pvoigt\norpr 0 0 1 1.0\n");
    box.project("cfz.vdl", {"%job  generated pattern", "%mixture cfz", "%init", "%data", "patt cfz.xy", "jump",
                            "filetype 1", "reco 1", "rang 10 120 0.02", "wave 1.540593 1.544427 0.5",
                            "phas zincite.pha", "para zincite.par", "%prelim", "%rietveld", "find", "%end"});
}

// The Phase Dependent double of the OP prompt: PO-1 := 0.9 on its first
// call; later calls report PO-1.
int pocalls = 0;

void pochange()
{
    guisvc.phasepardlg = [](int, int, int& st) {
        st = 2;
        if (++pocalls == 1) {
            phasesets.po[1][1] = 0.9;
            st = 9;
            return;
        }
        std::printf("seen po %.4f\n", phasesets.po[1][1]);
        std::fflush(stdout);
    };
    guisvc.globalpardlg = [](int, int, int& st) { st = 1; };
}

struct OpCase {
    const char* name;
    std::string answer; // at the question
    const char* result; // of the question box
    bool kept;          // PO-1 still 0.9 at the end
    // YES refines the orientation in strategy 1 and comes back to the
    // procedure's own prompt (stage 2), where Exit asks nothing; NO goes on
    // to the refinement prompt, whose Exit asks whether to store
    bool again;
};

class PromptOp : public ::testing::TestWithParam<OpCase> {};

const std::string kToOp = kAbout + "menu \"Continue\"\nctl 2\nmenu \"Continue\"\nwait 300\nmenu \"Continue\"\n" +
                          "menu \"Continue\"\nmenu \"Continue\"\nmenu \"Continue\"\nctl 2\n";

TEST_P(PromptOp, TheQuestionDecidesWhetherTheOrientationRefines)
{
    const OpCase& c = GetParam();
    Sandbox box;
    ASSERT_NO_FATAL_FAILURE(opproject(box));
    const Outcome o = runwindow(box, "cfz",
                                kToOp + kPhase + kContinue + "wait 300\n" + kContinue + c.answer + "ctl 2\n" + kPhase +
                                    kExit + (c.again ? "" : "ctl 2\n") + kFinish,
                                pochange);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    const auto t = trace(box);
    EXPECT_EQ(count(t, "A specific OP Procedure will be applied. Please,|optimize corrections and fractions"), 1);
    EXPECT_EQ(count(t, "User Modification applied."), 1);
    EXPECT_EQ(count(t, std::string("\"Do you want to refine OP parameters?\" kind 4 default 1 result ") + c.result), 1)
        << ::testing::PrintToString(t);
    EXPECT_EQ(count(t, "Automatic OP Procedure"), c.again ? 1 : 0);
    const auto po = seen(o);
    ASSERT_EQ(po.size(), 1u) << o.out;
    EXPECT_EQ(po[0] == "po 0.9000", c.kept) << po[0];
}

INSTANTIATE_TEST_SUITE_P(Rietveld, PromptOp,
                         ::testing::Values(OpCase{"no", "ctl 3\n", "2", true, false},
                                           OpCase{"yes", "ctl 2\n", "1", false, true},
                                           OpCase{"timeout", "wait 6000\n", "1", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Exit at the OP prompt after a change ends the run with no question.
TEST(PromptRiet, ExitAtTheOpPromptAsksNothing)
{
    Sandbox box;
    ASSERT_NO_FATAL_FAILURE(opproject(box));
    const Outcome o =
        runwindow(box, "cfz", kToOp + "menu \"Parameters\" \"Global\"\n" + kExit + kFinish, pochange);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    const auto t = trace(box);
    EXPECT_EQ(count(t, "OP parameters"), 0);
    EXPECT_EQ(count(t, "save parameters"), 0);
    EXPECT_EQ(count(box.listing("cfz.out"), "Vardel ends ok"), 1);
}

// ---- a project loaded at a prompt; a saved state of another set-up ---------

void loadother()
{
    guisvc.loaddlg = [](int, int, std::string& n1, std::string& n2, std::string& n3, int& st) {
        n1 = "other";
        n2 = "other.vdl";
        n3 = "other.out";
        st = 1;
    };
}

// Load at the parameter prompt ends the data step with 2 (list 13 is not
// written) and the main loop runs the loaded project.
TEST(PromptData, LoadAtTheParameterPromptRunsTheLoadedProject)
{
    Sandbox box;
    qcproject(box, true);
    runhelp::writefile(box.work / "other.vdl", "%nowindow\n%job Other\n%mixture other\n%init\n%end\n");
    // the loaded project runs without window behind a panel and says so in
    // a box at its end
    const Outcome o = runwindow(box, "qc", kAbout + "menu \"Continue\"\nctl 2\nmenu \"File\" \"Load\"\nctl 2\n",
                                loadother);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    EXPECT_EQ(count(runhelp::linesof(box.root / "events.log"), "msgbox \"VARDEL \" \" Vardel ends ok\""), 1);
    EXPECT_EQ(stored(box.work / "qc.bin", 12).times, 1);
    EXPECT_EQ(stored(box.work / "qc.bin", 13).times, -1);
    EXPECT_TRUE(fs::exists(box.work / "other.bin"));
    EXPECT_EQ(count(runhelp::linesof(box.work / "other.out"), "Vardel ends ok"), 1);
}

// A state saved with three phases is refused in the same structure file once
// the project has two: its message, the prompt again, nothing reloaded.
TEST(PromptRiet, ASavedStateOfAnotherSetUpIsRefused)
{
    Sandbox box;
    example(box, true);
    ASSERT_EQ(runwindow(box, "cfz", kToStage + kSave + kExit + kFinish).exitcode, 0);
    std::string text = runhelp::slurp(box.work / "cfz.vdl");
    text.erase(text.find("%init\n"), 6);
    text.erase(text.find("phas zincite.pha\n"), 17);
    text.erase(text.find("para zincite.par\n"), 17);
    runhelp::writefile(box.work / "cfz.vdl", text);
    const std::string fit = "wait 300\nmenu \"Continue\"\n";
    const Outcome o = runwindow(box, "cfz",
                                kToParameters + "menu \"Continue\"\n" + fit + fit + kContinue + kContinue + kRestore +
                                    "wait 300\n" + kExit + kFinish);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    const auto t = riettrace(box);
    ASSERT_GE(t.size(), 3u) << ::testing::PrintToString(trace(box));
    EXPECT_NE(t[1].find("Saved data do not match the current project: not|restored"), std::string::npos) << t[1];
    EXPECT_EQ(t[2], kStagePrompt);
}

} // namespace
