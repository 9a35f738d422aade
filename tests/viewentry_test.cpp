// The structure viewer's entry and its command loop, run headless with
// scripts: the pictures on entry (labels and triad), the stored orientation,
// Rotate with Def V, Shift, drags, the maximised states, refresh, the
// bitmap, Exit, Settings, Help, Save image, beeps and the polyhedra
// refusal; and the atom pick.
//
// A probe runs inside the loop at each Ctrl-P of a script: the hard-copy
// slot of the toolkit's service table is replaced by it.

#include "guiharness.hpp"
#include "dlgsnap.hpp"
#include "viewhelp.hpp"
#include "gui/help.hpp"
#include "stophelp.hpp"
#include "windowhelp.hpp"

#include "base/cmdfile.hpp"
#include "gui/guisvc.hpp"
#include "gui/scrollbar.hpp"
#include "gui/statusline.hpp"
#include "platform/platform.hpp"
#include "gui/palette.hpp"
#include "viewer/viewloop.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

using namespace viewhelp;
using windowhelp::px;

std::function<void()> probe;
int probes = 0;
int helps = 0, helpflag = 0, helpk1 = -1, helpk2 = -1;

void probeslot(int& status)
{
    status = 0;
    ++probes;
    if (probe) probe();
}

int logcount(const std::string& text)
{
    int n = 0;
    for (const std::string& l : platform::eventlog())
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

Mat3 rot(double deg, Vec3 u)
{
    const double t = deg * 3.14159265358979 / 180, c = std::cos(t), s = std::sin(t);
    const double n = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double& x : u) x /= n;
    return {{{(1 - c) * u[0] * u[0] + c, (1 - c) * u[0] * u[1] - s * u[2], (1 - c) * u[0] * u[2] + s * u[1]},
             {(1 - c) * u[1] * u[0] + s * u[2], (1 - c) * u[1] * u[1] + c, (1 - c) * u[1] * u[2] - s * u[0]},
             {(1 - c) * u[2] * u[0] - s * u[1], (1 - c) * u[2] * u[1] + s * u[0], (1 - c) * u[2] * u[2] + c}}};
}

void expectmat(const Mat3& a, const Mat3& b, double tol)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tol) << i << " " << j;
}

// Species red, green, blue, yellow...; ghosts light grey, bonds dark grey,
// labels black, cell edges dark blue, highlights magenta.
void drawcolours()
{
    const int items[14] = {0, 12, 10, 9, 14, 13, 11, 6, 2, 7, 8, 0, 1, 5};
    for (int i = 1; i <= 13; ++i) plotcolours[std::size_t(i)] = items[i];
}

class ViewEntry : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        guiharness::openmain(720, 463); // a drawing area 400 pixels high
        drawcolours();
        plotxform.leftmargin = 88;
        plotxform.bottommargin = 0;
        guisvc.saveimage = probeslot;
        guisvc.helpview = [] {
            ++helps;
            helpflag = helpon;
            helpk1 = viewcmd;
            helpk2 = curmenu;
        };
        viewhooks = Viewhooks{};
        viewloopstate = Viewloopstate{};
        probe = nullptr;
        probes = helps = helpflag = 0;
        platform::clearlog();
    }
    void TearDown() override
    {
        guisvc = guiservices();
        viewhooks = Viewhooks{};
        probe = nullptr;
        windowhelp::closewindow();
        ViewFixture::TearDown();
    }
    enum Kind { quartz, rocksalt, molecule };
    // The phase with blank labels, as the phase reader leaves them, and an
    // orientation stored with it (101 in every element: none).
    void phase(Kind kind, const Mat3* stored = nullptr)
    {
        if (kind == quartz) {
            storequartz(1);
            loadback();
        } else if (kind == rocksalt) {
            load("f m 3 m", {5.64, 5.64, 5.64, 90, 90, 90}, {{"na", 4}, {"cl", 4}},
                 {{"na", 0, 0, 0, 1.0, 1, 1}, {"cl", 0.5, 0.5, 0.5, 1.0, 1, 1}});
        } else {
            load("p 1", {10, 10, 10, 90, 90, 90}, {{"c", 1}, {"o", 2}, {"n", 1}},
                 {{"c", 0.5, 0.5, 0.5, 1, 1, 1},
                  {"o", 0.62, 0.5, 0.5, 1, 1, 1},
                  {"o", 0.45, 0.61, 0.5, 1, 1, 1},
                  {"n", 0.45, 0.45, 0.62, 1, 1, 1}});
        }
        if (stored) setvieworient(*stored);
        blanklabels();
    }
    void run(const std::string& script, int mode = 2)
    {
        platform::loadscript(script);
        asmain([&] { viewstart(mode); });
    }
    // Every shown atom's circle inside the current drawing area.
    static void inside()
    {
        const int* in = winstack.inner[winlevel];
        for (int i = 1; i <= viewatoms.ndisp; ++i) {
            const Viewentry& e = viewatoms.at(i);
            EXPECT_GE(e.px - e.pr, in[0] - 1) << i;
            EXPECT_LE(e.px + e.pr, in[2] + 1) << i;
            EXPECT_GE(e.py - e.pr, in[1] - 1) << i;
            EXPECT_LE(e.py + e.pr, in[3] + 1) << i;
        }
    }
};

// Exit with NO: the column's first button (control 5), then the box's NO.
const std::string kExitNo = "ctl 5\nctl 3\n";

TEST_F(ViewEntry, WindowSwitchOffDoesNothing)
{
    phase(quartz);
    winmode = 0;
    const platform::Rgb before = guiharness::snap();
    viewstate.viewret = 7;
    viewstate.style = 5;
    viewstart(2);
    EXPECT_EQ(guiharness::snap().px, before.px);
    EXPECT_EQ(viewstate.viewret, 7);
    EXPECT_EQ(viewstate.style, 5);
    EXPECT_EQ(viewatoms.ndisp, 0);
    EXPECT_EQ(nbase, 0);
    EXPECT_EQ(probes, 0);
}

TEST_F(ViewEntry, PicturesOnEntry)
{
    const Mat3 unit = kUnit3;
    for (Kind kind : {quartz, rocksalt}) {
        SCOPED_TRACE(kind);
        phase(kind, kind == rocksalt ? &unit : nullptr);
        viewstate.viewret = 4;
        probe = [&] {
            windowhelp::expectgolden(kind == quartz ? "viewer_entry_quartz" : "viewer_entry_nacl");
            EXPECT_EQ(viewstate.viewret, 4); // survives the orientation pass
            EXPECT_EQ(viewstate.style, 2);
            // Atoms in their species' colours at their centres, where the
            // label centred on the atom may cross.
            for (int i = 1; i <= viewatoms.ndisp; ++i) {
                const Viewentry& e = viewatoms.at(i);
                const int c = viewcolour(speciesof(atomtab.type(e.base)));
                const int centre = px(e.px, e.py);
                EXPECT_TRUE(centre == c || centre == viewcolour(11)) << i << " " << centre;
                int same = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) same += px(e.px + dx, e.py + dy) == c;
                EXPECT_GE(same, 13) << i;
            }
            EXPECT_EQ(viewatoms.at(1).label, kind == quartz ? "Si(1)   " : "Na(1)   ");
            // The triad's origin 40 pixels right of the drawing area's left
            // edge and 40 above its bottom, in the label colour.
            const int* in = winstack.inner[1];
            const int ox = in[0] + 40, oy = in[3] - 40;
            EXPECT_EQ(px(ox, oy), viewcolour(11));
            if (kind == rocksalt) {
                // a to the right, b up, both 30 pixels; c along the view has no length.
                EXPECT_EQ(px(ox + 29, oy), viewcolour(11));
                EXPECT_EQ(px(ox, oy - 29), viewcolour(11));
                EXPECT_EQ(px(ox - 2, oy), winscheme[1][4]);
                EXPECT_EQ(px(ox, oy + 2), winscheme[1][4]);
            }
        };
        run("key <Ctrl-P>\n" + kExitNo);
        EXPECT_EQ(probes, 1);
        probes = 0;
    }
}

TEST_F(ViewEntry, ModeZeroKeepsTheStyleOrTakesTwo)
{
    phase(quartz);
    viewstate.style = 0;
    probe = [] { EXPECT_EQ(viewstate.style, 2); };
    run("key <Ctrl-P>\n" + kExitNo, 0);
    viewstate.style = 3;
    probe = [] { EXPECT_EQ(viewstate.style, 3); };
    run("key <Ctrl-P>\n" + kExitNo, 0);
    EXPECT_EQ(probes, 2);
}

TEST_F(ViewEntry, StoredOrientation)
{
    // The picture with no stored orientation: the unit matrix, then the
    // automatic orientation.
    auto positions = [&](const Mat3* stored) {
        resetviewer();
        phase(molecule, stored);
        std::vector<Vec3> p;
        probe = [&] {
            for (int i = 1; i <= viewatoms.ndisp; ++i) p.push_back(viewatoms.at(i).pos);
        };
        run("key <Ctrl-P>\n" + kExitNo);
        return p;
    };
    const std::vector<Vec3> none = positions(nullptr);
    ASSERT_EQ(none.size(), 4u);
    const Mat3 zero{}, twice = {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}}, mirror = {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
    for (const Mat3* m : {&zero, &twice, &mirror}) {
        const std::vector<Vec3> p = positions(m);
        ASSERT_EQ(p.size(), none.size());
        for (std::size_t i = 0; i < p.size(); ++i)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[i][k], none[i][k], 1e-9);
    }
    // A proper rotation is applied: the positions are those of the unit
    // orientation turned by it (differences, as the fit centres the picture).
    const Mat3 unit = kUnit3, r = rot(30, {1, 0, 0});
    const std::vector<Vec3> q = positions(&unit), p = positions(&r);
    for (std::size_t i = 1; i < q.size(); ++i) {
        const Vec3 d = {q[i][0] - q[0][0], q[i][1] - q[0][1], q[i][2] - q[0][2]};
        const Vec3 t = matvec(r, d);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[i][k] - p[0][k], t[k], 1e-5) << i;
    }
}

TEST_F(ViewEntry, RotateStepsAndVectorV)
{
    phase(molecule);
    Mat3 v0{};
    std::vector<std::array<int, 2>> pix;
    int step = 0;
    probe = [&] {
        ++step;
        SCOPED_TRACE(step);
        if (step == 1) v0 = vieworient();
        if (step == 2) {
            expectmat(vieworient(), matmul3(rot(-5, {1, 0, 0}), v0), 1e-6);
        }
        if (step == 3) expectmat(vieworient(), matmul3(rot(-5, {1, 0, 0}), v0), 1e-9); // a step of 0
        if (step == 4) {
            EXPECT_EQ(viewloopstate.vdefined, 0);
            for (int i = 1; i <= 4; ++i) pix.push_back({viewatoms.at(i).px, viewatoms.at(i).py});
        }
        if (step == 5) {
            EXPECT_EQ(viewloopstate.vdefined, 1);
            EXPECT_EQ(viewloopstate.paircentred, 1);
            EXPECT_EQ(viewstate.autofit, 0);
            for (int i = 1; i <= 2; ++i) {
                EXPECT_NEAR(viewatoms.at(i).px, pix[std::size_t(i - 1)][0], 1) << i;
                EXPECT_NEAR(viewatoms.at(i).py, pix[std::size_t(i - 1)][1], 1) << i;
            }
            int moved = 0;
            for (int i = 3; i <= 4; ++i)
                moved += viewatoms.at(i).px != pix[std::size_t(i - 1)][0] || viewatoms.at(i).py != pix[std::size_t(i - 1)][1];
            EXPECT_EQ(moved, 2);
            recentre();
            EXPECT_EQ(viewstate.autofit, 1);
            EXPECT_EQ(viewloopstate.paircentred, 0);
        }
    };
    // Rotate (control 9); in the step dialog 2 is the slider's left arrow,
    // 7 to 14 the buttons -X .. +V, 15 Def V, 16 Cancel; the rows of the
    // common menus put OK (and More...) at 1.
    run("key <Ctrl-P>\nctl 9\nctl 7\nkey <Ctrl-P>\n"
        "ctl 2\nctl 2\nctl 2\nctl 2\nctl 2\nctl 7\nkey <Ctrl-P>\n"
        "ctl 15\natom 1\natom 2\natom 3\nctl 1\nexpect-log \"Wrong selection !\"\nctl 1\n"
        "ctl 13\nexpect-log \"Vector not defined !\"\nctl 1\nkey <Ctrl-P>\n"
        "ctl 6\nctl 6\nctl 6\nctl 6\nctl 6\n"
        "ctl 15\natom \"C(1)\"\natom 2\nctl 1\nctl 14\nkey <Ctrl-P>\nctl 16\n" +
        kExitNo);
    EXPECT_EQ(step, 5);
}

TEST_F(ViewEntry, ShiftAndViewWindow)
{
    // The view window of 0..20 by 10 %: 6 zooms in, 5 out.
    viewstate.window[0] = viewstate.window[1] = 0;
    viewstate.window[2] = viewstate.window[3] = 20;
    winlevel = 1;
    viewshift(6, 10);
    EXPECT_DOUBLE_EQ(viewstate.window[0], 2);
    EXPECT_DOUBLE_EQ(viewstate.window[2], 18);
    viewstate.window[0] = viewstate.window[1] = 0;
    viewstate.window[2] = viewstate.window[3] = 20;
    viewshift(5, 10);
    EXPECT_DOUBLE_EQ(viewstate.window[0], -2);
    EXPECT_DOUBLE_EQ(viewstate.window[3], 22);
    EXPECT_DOUBLE_EQ(viewstate.extent[3], 22);

    phase(molecule);
    double w0[4] = {};
    int step = 0;
    probe = [&] {
        ++step;
        if (step == 1) std::copy(viewstate.window, viewstate.window + 4, w0);
        if (step == 2) {
            // Shift (control 10); its +Z button (12) zooms in by the step of 10 %.
            EXPECT_EQ(viewstate.autofit, 0);
            EXPECT_NEAR(viewstate.window[0], w0[0] + (w0[2] - w0[0]) * 0.1, 1e-9);
            EXPECT_NEAR(viewstate.window[3], w0[3] - (w0[3] - w0[1]) * 0.1, 1e-9);
        }
    };
    run("key <Ctrl-P>\nctl 10\nctl 12\nkey <Ctrl-P>\nctl 13\n" + kExitNo);
    EXPECT_EQ(step, 2);
}

TEST_F(ViewEntry, DragsTurnTheView)
{
    phase(molecule);
    Mat3 v0{};
    int step = 0;
    probe = [&] {
        ++step;
        if (step == 1 || step == 3) v0 = vieworient();
        EXPECT_EQ(viewstate.height, 400);
        if (step == 2) expectmat(vieworient(), matmul3(rot(23, {0, 0, 1}), v0), 1e-5);
        if (step == 4) expectmat(vieworient(), matmul3(rot(23, {40, 30, 0}), v0), 1e-5);
        EXPECT_EQ(viewstate.style, 2);
    };
    // A one-move left drag of 50 pixels; a right drag of (30, 40).
    run("key <Ctrl-P>\ndrag 300 200 350 200 1\nkey <Ctrl-P>\nkey <Ctrl-P>\n"
        "move 300 200\npress 300 200 right\nmove 330 240\nrelease 330 240 right\nkey <Ctrl-P>\n" +
        kExitNo);
    EXPECT_EQ(step, 4);

    // The style is the fast one while the button is held, and comes back.
    viewstate.style = viewstate.keepstyle = 3;
    dragstate.startx = 300;
    dragstate.starty = 200;
    dragstate.button = 1;
    Mat3 turn = kUnit3;
    int lx = 0, ly = 0;
    dragrot(320, 200, 1, turn, lx, ly);
    EXPECT_EQ(viewstate.style, 1);
    EXPECT_EQ(lx, 20);
    dragrot(320, 200, 0, turn, lx, ly);
    EXPECT_EQ(viewstate.style, 3);
}

TEST_F(ViewEntry, MaximisedStatesRefreshAndBitmap)
{
    phase(quartz);
    const std::filesystem::path bmp = std::filesystem::temp_directory_path() / ("vardel_view_" + std::to_string(::getpid()) + ".bmp");
    jobfiles[9] = bmp.string();
    platform::Rgb start;
    int area[4] = {};
    int step = 0;
    const int states[] = {0, 1, 2, 1, 0, 0, 0};
    platform::Rgb screen;
    probe = [&] {
        SCOPED_TRACE(step);
        EXPECT_EQ(viewloopstate.maxstate, states[step]);
        EXPECT_EQ(viewloopstate.titlecount, states[step] == 2 ? 0 : 4);
        if (states[step] == 2) {
            EXPECT_EQ(winstack.inner[1][0], 0);
        }
        inside();
        if (step == 0) start = guiharness::snap();
        if (step == 5) {
            EXPECT_EQ(guiharness::snap().px, start.px);
            for (int k = 0; k < 4; ++k) area[k] = winstack.inner[1][k];
        }
        if (step == 6) screen = guiharness::snap(); // after the bitmap
        ++step;
    };
    platform::loadscript("");
    run("key <Ctrl-P>\nctl 4\nkey <Ctrl-P>\nctl 4\nkey <Ctrl-P>\nkey <Esc>\nkey <Ctrl-P>\nctl 3\nkey <Ctrl-P>\n"
        "key <Ctrl-L>\nkey <Ctrl-P>\nkey <BS>\nkey <Ctrl-P>\n" +
        kExitNo);
    EXPECT_EQ(step, 7);

    // The bitmap holds the drawing area's pixels.
    std::ifstream f(bmp, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_GT(b.size(), 54u);
    auto word = [&](std::size_t at) { return int(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24); };
    const int w = word(18), h = word(22), off = word(10);
    ASSERT_EQ(w, area[2] - area[0] + 1);
    ASSERT_EQ(h, area[3] - area[1] + 1);
    const int rowbytes = (w * 3 + 3) & ~3;
    int differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const std::size_t at = std::size_t(off + (h - 1 - y) * rowbytes + x * 3 + (2 - c));
                const std::size_t sp = (std::size_t(area[1] + y) * std::size_t(screen.w) + std::size_t(area[0] + x)) * 3 + std::size_t(c);
                differ += b.at(at) != screen.px.at(sp);
            }
    EXPECT_EQ(differ, 0);
    EXPECT_GE(logcount("beep 100 100"), 1);
    std::filesystem::remove(bmp);
}

TEST_F(ViewEntry, ExitCancelThenNo)
{
    phase(quartz);
    const std::filesystem::path bin = dir / "mix.bin";
    bsfflush();
    std::ifstream f0(bin, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(f0)), std::istreambuf_iterator<char>());
    int saved[4];
    for (int k = 0; k < 4; ++k) saved[k] = winstack.inner[1][k];
    restrtab.count = 3;
    run("ctl 5\nctl 4\nkey <Ctrl-P>\n" + kExitNo);
    EXPECT_EQ(probes, 1); // Cancel: the loop went on
    EXPECT_EQ(logcount("msgbox \"Message Window: EXIT ...\" \"Save changes to the molecule ?\" kind 3"), 2);
    bsfflush();
    std::ifstream f1(bin, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(f1)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, before);
    EXPECT_EQ(restrtab.count, 0);
    EXPECT_EQ(plotxform.leftmargin, 88);
    EXPECT_EQ(plotxform.bottommargin, 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(winstack.inner[1][k], saved[k]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(cliprect[std::size_t(k)], saved[k]);
    EXPECT_EQ(winstack.titleheight[1], 0);
    EXPECT_EQ(curmenu, 41);
}

TEST_F(ViewEntry, SettingsEntries)
{
    // Chlorine and carbon, with labels given; one atom labelled as a peak.
    load("p 1", {10, 10, 10, 90, 90, 90}, {{"cl", 1}, {"c", 2}},
         {{"cl", 0.5, 0.5, 0.5, 1, 1, 1}, {"c", 0.62, 0.5, 0.5, 1, 1, 1}, {"c", 0.4, 0.6, 0.5, 1, 1, 1}});
    atomtab.label(1) = "Cl(1)   ";
    atomtab.label(2) = "C(2)    ";
    atomtab.label(3) = "Q3      ";
    wrcoord(3, 1);
    loadback();
    static int opened[5];
    for (int& o : opened) o = 0;
    viewhooks.settings[1] = [](int& s) { ++opened[1], s = 0; };
    viewhooks.settings[2] = [](int& s) { ++opened[2], s = 0; };
    viewhooks.settings[4] = [](int& s) { ++opened[4], s = 0; };
    viewhooks.settings[3] = [](int& s) {
        ++opened[3];
        // OK: the drawing colours of the set in use change.
        auto& set = colschemes.set[std::size_t(colset)];
        for (int i = 1; i <= 9; ++i) set.curdraw[std::size_t(i)] = i + 1;
        s = -13;
    };
    int step = 0;
    probe = [&] {
        ++step;
        const int cl = labelspecies("Cl(1)"), c = labelspecies("C(2)");
        ASSERT_GE(cl, 1);
        ASSERT_GE(c, 1);
        EXPECT_NE(cl, c);
        EXPECT_EQ(viewatoms.at(1).colour, ((cl - 1) % 8 + 1) + 1);
        EXPECT_EQ(viewatoms.at(2).colour, ((c - 1) % 8 + 1) + 1);
        EXPECT_EQ(viewatoms.at(3).colour, 10);
    };
    // Settings is control 6; in the pop-up the entries are 2 to 6.
    run("ctl 6\nctl 2\nctl 6\nctl 3\nctl 6\nctl 5\nctl 6\nctl 4\nkey <Ctrl-P>\nctl 6\nctl 6\n"
        "ctl 12\n" + // Cancel of the resize dialog
        kExitNo);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(opened[k], 1) << k;
    EXPECT_EQ(step, 1);
}

// Help with the shipped help file: the command column's topic opens, titled
// by the Help command, and its first link leads to the page of Exit.
TEST_F(ViewEntry, HelpShowsTheColumnsTopicOfTheShippedFile)
{
    phase(quartz);
    guisvc.helpview = guiservices().helpview;
    instpaths.helpfile = VARDEL_SOURCE_DIR "/data/Vardel.htm";
    setenv("VARDEL_LOG_TEXT", "1", 1); // texts are logged from the window's opening on
    guiharness::openmain(720, 463);
    drawcolours();
    // The help window's Up, Down, Cancel, then its links.
    run("ctl 18\nsnap viewer_help\nctl 4\nctl 1\nctl 3\n" + kExitNo);
    unsetenv("VARDEL_LOG_TEXT");
    EXPECT_EQ(logcount("Sorry ! Help not available."), 0);
    EXPECT_EQ(logcount(" Help on Help"), 2) << "the column's topic, and again after the link's page";
    EXPECT_EQ(logcount(" Help on Exit"), 1);
    EXPECT_EQ(logcount("Exit. A box asks"), 1);
    expectdlgsnap("viewer_help");
}

TEST_F(ViewEntry, HelpSaveImageBeepsAndRefusal)
{
    phase(quartz);
    // Help (control 18) with help on during the call; Save image (19);
    // an unassigned key and a command without its tool beep; a spacer
    // (control 16) reports nothing.
    probe = [] {
        if (probes == 2) {
            EXPECT_EQ(logcount("beep 100 100"), 2);
        }
    };
    viewhooks.command[3] = nullptr; // Plot Type without its tool
    run("ctl 18\nctl 19\nkey \"z\"\nexpect-log \"beep 100 100\"\nctl 7\nexpect-log \"beep 100 100\"\nctl 16\nkey <Ctrl-P>\n" +
        kExitNo);
    EXPECT_EQ(helps, 1);
    EXPECT_EQ(helpflag, 1);
    EXPECT_EQ(helpk1, 0) << "the command column's topic";
    EXPECT_EQ(helpk2, 1) << "of the viewer's menu";
    EXPECT_EQ(probes, 2); // Save image and the probe
    probe = nullptr;

    // Polyhedra (style 7) refuse Polygon, Geometry and Edit.
    platform::clearlog();
    static int tools = 0;
    tools = 0;
    for (int code : {7, 10, 11}) viewhooks.command[code] = [](Mat3&, int&) { ++tools; };
    viewstate.style = 7;
    run("ctl 11\nkey <Enter>\nctl 14\nkey <Enter>\nctl 15\nkey <Enter>\n" + kExitNo, 0);
    EXPECT_EQ(logcount("msgbox \"W A R N I N G ...\" \"When polyhedra are on you"), 3);
    EXPECT_EQ(tools, 0);
}

// ------------------------------------------------------------ atom pick

class ViewPick : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetviewer();
        windowhelp::openwindow();
        drawcolours();
        platform::clearlog();
        picklist = Picklist{};
    }
    void TearDown() override
    {
        windowhelp::closewindow();
        resetviewer();
        picklist = Picklist{};
    }
    void atom(int x, int y, int r, const std::string& label, int base = 0)
    {
        const int i = ++viewatoms.ndisp;
        Viewentry& e = viewatoms.at(i);
        e.px = x;
        e.py = y;
        e.pr = r;
        e.radius = 0.3;
        e.label = (label + std::string(8, ' ')).substr(0, 8);
        e.base = base ? base : i;
        e.order = i;
    }
};

TEST_F(ViewPick, RimTiesModesAndCross)
{
    atom(100, 100, 10, "C(1)");
    atom(110, 100, 10, "C(2)"); // drawn after C(1)
    atom(200, 200, 10, "N(3)", 1);
    // The rim picks; one pixel further does not.
    pickatom(200, 210, 0);
    EXPECT_EQ(picklist.count, 1);
    pickatom(200, 211, 0);
    EXPECT_EQ(picklist.count, 1);
    EXPECT_EQ(logcount("beep 100 100"), 1);
    // At equal distance the atom drawn earlier wins.
    picklist.count = 0;
    Graphs(2, 6, "", 15, 15);
    pickatom(105, 100, 0);
    ASSERT_EQ(picklist.count, 1);
    EXPECT_EQ(picklist.atom[1], 1);
    // The cross: 13 pixels in the highlight colour.
    EXPECT_EQ(px(100 - 6, 100), plotcolours[13]);
    EXPECT_EQ(px(100 + 6, 100), plotcolours[13]);
    EXPECT_EQ(px(100, 100 + 6), plotcolours[13]);
    EXPECT_NE(px(100, 100 - 7), plotcolours[13]);
    // Mode 1 refuses the same atom, mode 2 another copy of its base atom.
    pickatom(100, 100, 1);
    EXPECT_EQ(picklist.count, 1);
    pickatom(200, 200, 2);
    EXPECT_EQ(picklist.count, 1);
    EXPECT_EQ(logcount("beep 100 100"), 3);
    pickatom(200, 200, 1);
    EXPECT_EQ(picklist.count, 2);
    EXPECT_EQ(statmsg.show, 1);
    EXPECT_EQ(statmsg.text.substr(0, std::size_t(statmsg.count)), "C1, N3,");
}

TEST_F(ViewPick, TwentyPicksShowTheLastThatFit)
{
    for (int i = 1; i <= 20; ++i) atom(30 * i, 100, 10, "Si(" + std::to_string(i) + ")");
    for (int i = 1; i <= 20; ++i) pickatom(30 * i, 100, 1);
    ASSERT_EQ(picklist.count, 20);
    const std::string shown = statmsg.text.substr(0, std::size_t(statmsg.count));
    EXPECT_LE(shown.size(), 80u);
    EXPECT_EQ(shown.substr(shown.size() - 5), "Si20,");
    int labels = 0;
    for (std::size_t k = shown.find("Si"); k != std::string::npos; k = shown.find("Si", k + 1)) ++labels;
    EXPECT_LE(labels, 13);
    EXPECT_EQ(shown.find("Si7,"), std::string::npos);
    EXPECT_NE(shown.find("Si19,"), std::string::npos);
}

} // namespace

namespace {

TEST(ViewSpecies, LabelsTakeTheirOwnSpecies)
{
    // The species of a label is the one whose symbol equals its leading
    // letters, whatever the order of the species.
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order);
        vspecies = Vspecies{};
        vspecies.count = 2;
        vspecies.sym[std::size_t(order)] = "C ";
        vspecies.sym[std::size_t(1 - order)] = "Cl";
        EXPECT_EQ(labelspecies("Cl(1)   "), 2 - order);
        EXPECT_EQ(labelspecies("cl12    "), 2 - order);
        EXPECT_EQ(labelspecies("C(2)    "), 1 + order);
        EXPECT_EQ(labelspecies("Q1      "), 0);
        EXPECT_EQ(labelspecies("        "), 0);
    }
    vspecies = Vspecies{};
}

} // namespace
