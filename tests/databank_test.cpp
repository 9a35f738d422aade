// File > Data Bank on the headless window: the phase-file editor and its
// save (byte for byte, read back by the phase reader), the typing rules of
// its fields, its cancel paths, Edit with the records it keeps, 250 atoms,
// Delete Phase with awkward names, and the ICSD and CSD imports.

#include "dlgsnap.hpp"
#include "filehelp.hpp"
#include "guiharness.hpp"
#include "runhelp.hpp"
#include "starthelp.hpp"
#include "tmpdir.hpp"

#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "app/workflow.hpp"
#include "records/pattern.hpp"
#include "datain/cifimport.hpp"
#include "datain/datadir.hpp"
#include "datain/phasefiles.hpp"
#include "records/phasenames.hpp"
#include "datain/rdphase.hpp"
#include "dialogs/databank.hpp"
#include "dialogs/phaseeditor.hpp"
#include "platform/recio.hpp"
#include "store/bsfile.hpp"
#include "store/cell.hpp"
#include "store/content.hpp"
#include "store/coords.hpp"
#include "store/lists.hpp"
#include "store/spacegroup.hpp"
#include "records/results.hpp"
#include "store/symlist.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace guiharness;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

const fs::path kCif = fs::path(VARDEL_SOURCE_DIR) / "tests" / "fixtures" / "cif";
const fs::path kGolden = fs::path(VARDEL_SOURCE_DIR) / "tests" / "golden";

// Controls of the editor: 2 title, 3 OK, 4 Cancel, 5 and 6 the tabs; Cell
// page 7 to 12 the cell values, 13 the symbol; Structure page 7 to 11 the
// scroll bar (10 pages down), row r (from 0) fields 12 + 6 r to 17 + 6 r.
const std::string kOK = "ctl 3\n", kCancel = "ctl 4\n", kCellTab = "ctl 5\n", kAtomTab = "ctl 6\n";
int atomctl(int row, int col) { return 12 + 6 * row + col; }

std::string type(int ctl, const std::string& t) { return "ctl " + std::to_string(ctl) + "\nkey \"" + t + "\"\n"; }

// In a file chooser: the name field cleared and name typed, then OK.
std::string choosename(const std::string& name)
{
    std::string s = "ctl 2\nkey <End>\n";
    for (int i = 0; i < 30; ++i) s += "key <BS>\n";
    return s + "key \"" + name + "\"\nctl 23\n";
}

// The chooser's tree row r (rows from y 134, every 22.4 pixels) and the
// row of a directory's item: its depth.
std::string treerow(int r) { return "click 400 " + std::to_string(static_cast<int>(134 + 22.4 * (r - 1) + 12)) + "\n"; }
int depthof(const std::string& dir) { return static_cast<int>(std::count(dir.begin(), dir.end(), '/')) + 1; }

// Halite typed into a blank editor, left on the Structure page.
const std::string kHalite = type(2, "Halite") + type(7, "5.6402") + type(8, "5.6402") + type(9, "5.6402") +
                            type(10, "90") + type(11, "90") + type(12, "90") + type(13, "f m 3 m") + kAtomTab +
                            type(atomctl(0, 0), "na") + type(atomctl(0, 1), "0") + type(atomctl(0, 2), "0") +
                            type(atomctl(0, 3), "0") + type(atomctl(0, 4), "1.0") + type(atomctl(0, 5), "1") +
                            type(atomctl(1, 0), "cl") + type(atomctl(1, 1), "0.5") + type(atomctl(1, 2), "0.5") +
                            type(atomctl(1, 3), "0.5") + type(atomctl(1, 4), "1.0") + type(atomctl(1, 5), "1");

void startscript(const std::string& script)
{
    setenv("VARDEL_LOG_TEXT", "1", 1);
    openmain();
    platform::clearlog();
    platform::loadscript(script);
}

// Runs an item of the Data Bank on script; its status.
int runitem(void (*item)(int, int, int&), const std::string& script)
{
    startscript(script);
    int status = 0;
    try {
        item(90, 50, status);
    } catch (const recio::Stop& s) {
        ADD_FAILURE() << "stop: " << s.text;
    }
    unsetenv("VARDEL_LOG_TEXT");
    EXPECT_EQ(winlevel, 1);
    return status;
}

// The editor on rec.
int runeditor(Phaserec& rec, const std::string& script)
{
    startscript(script);
    int status = 0;
    try {
        phasedlg(90, 50, rec, status);
    } catch (const recio::Stop& s) {
        std::string log;
        for (const std::string& l : platform::eventlog())
            if (l.rfind("text ", 0) != 0 || l.find("Save files") != std::string::npos) log += l + "\n";
        ADD_FAILURE() << "stop: " << s.text << "\n" << log;
    }
    unsetenv("VARDEL_LOG_TEXT");
    EXPECT_EQ(winlevel, 1);
    return status;
}

bool drawn(const std::string& text)
{
    for (const std::string& l : platform::eventlog())
        if (l.rfind("text ", 0) == 0 && l.find(text) != std::string::npos) return true;
    return false;
}

// A message box titled title whose text, its line breaks and blanks
// ignored, contains text.
bool boxsaid(const std::string& title, const std::string& text)
{
    auto squeezed = [](const std::string& t) {
        std::string out;
        for (char ch : t)
            if (ch != ' ' && ch != '|') out += ch;
        return out;
    };
    const std::string want = squeezed(text);
    for (const std::string& l : platform::eventlog()) {
        const std::string head = "msgbox \"" + title + "\" \"";
        if (l.rfind(head, 0) != 0) continue;
        if (squeezed(l.substr(head.size())).find(want) != std::string::npos) return true;
    }
    return false;
}

int countlog(const std::string& text)
{
    int n = 0;
    for (const std::string& l : platform::eventlog()) n += l.find(text) != std::string::npos;
    return n;
}

std::set<std::string> filesin(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// A phase file as the phase reader stores it.
struct Phase {
    int status = 0;
    std::vector<double> cell;
    int sgops = 0;
    int z = -1;
    std::map<std::string, double> content; // element: atoms in the cell
    std::vector<std::vector<double>> atoms;  // x y z B occ
    std::vector<std::string> types;
};

Phase readphase(const fs::path& p)
{
    Phase ph;
    const fs::path work = fs::path(p).parent_path() / "readback";
    fs::create_directories(work);
    recio::closeunit(6);
    recio::openunit(6, (work / "listing.out").string(), recio::Status::unknown, recio::Form::formatted);
    bsfreset();
    recio::openunit(30, (work / "mix.bin").string(), recio::Status::unknown, recio::Form::unformatted,
                    recio::Access::direct, recio::kRecordBytes);
    bsfstart(true);
    datadefaults();
    instpaths.formfile = VARDEL_SOURCE_DIR "/data/Belvoro.xen";
    wavecount.lambda1 = 1.540598;
    phasefiles.count = 1;
    phasefiles.name[1] = p.string();
    rdphase(ph.status);
    if (ph.status == 0) {
        ldcell(1);
        for (int i = 7; i <= 12; ++i) ph.cell.push_back(phasecell(i));
        int n = 1;
        ldsym(n);
        ph.sgops = static_cast<int>(std::lround(symops.count * symcodes.lattmult));
        ldcontent(n);
        ph.z = static_cast<int>(cellcont.z);
        for (int e = 1; e <= cellcont.ntypes; ++e)
            ph.content[std::string(rtrim(cellcont.e(e).symbol))] = cellcont.e(e).natoms;
        int natoms = 0;
        ldcoord(natoms, n);
        for (int i = 1; i <= natoms; ++i) {
            const int e = std::abs(atomtab.type(i)) / 100;
            ph.types.push_back(std::string(rtrim(cellcont.e(e).symbol)));
            ph.atoms.push_back({atomtab.par(i, 1), atomtab.par(i, 2), atomtab.par(i, 3), atomtab.b(i), atomtab.par(i, 5)});
        }
    }
    recio::closeunit(30);
    bsfreset();
    recio::closeunit(6);
    fs::remove_all(work);
    return ph;
}

std::string pad(std::string s, std::size_t n)
{
    s.resize(n, ' ');
    return s;
}

} // namespace

// Add Phase: the blank editor, Halite typed on both pages, OK and the name
// in the save chooser give the committed file byte for byte, which the
// phase reader takes as Fm-3m with four Na and four Cl in the cell.
TEST(Databank, AddPhaseWritesTheGoldenHaliteFile)
{
    tmpdir::Here here;
    const int st = runitem(addphase, "snap phaseeditor_blank\n" + kHalite + "snap phaseeditor_structure\n" + kCellTab +
                                         "snap phaseeditor_cell\n" + "key <Enter>\n" +
                                         "expect-log \"\\\"Save files as :\"\n" + choosename("halite.pha"));
    EXPECT_EQ(st, 1);
    for (const char* t : {"Create Phase File", "Phase Title :", "a:", "b:", "c:", "alf:", "bet:", "gam:",
                          "Space Group Symbol :", "Cell", "Structure", "occ", "OK", "Cancel"})
        EXPECT_TRUE(drawn(t)) << t;
    for (const char* name : {"phaseeditor_blank", "phaseeditor_cell", "phaseeditor_structure"}) expectdlgsnap(name);

    const std::string written = filehelp::slurp(here.root / "halite.pha");
    EXPECT_EQ(written, filehelp::slurp(kGolden / "halite.pha"));
    const Lines lines = filehelp::linesof(here.root / "halite.pha");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1].size(), 5u + 6 * 10);
    EXPECT_EQ(lines[2].size(), 6u + 20);

    const Phase ph = readphase(here.root / "halite.pha");
    ASSERT_EQ(ph.status, 0);
    EXPECT_EQ(ph.sgops, 192);
    EXPECT_NEAR(ph.cell[0], 5.6402, 1e-5);
    EXPECT_NEAR(ph.cell[5], 90.0, 1e-5);
    EXPECT_NEAR(ph.content.at("na"), 4.0, 1e-9);
    EXPECT_NEAR(ph.content.at("cl"), 4.0, 1e-9);
}

// What the fields take, as the records of the saved file show it.
TEST(Databank, TypingRules)
{
    struct Case {
        const char* what;
        std::string script;  // on a blank record with the type "si" in row 1
        int line;            // the record looked at (0 Title, 1 Cell, 2 Space, 3.. Coord)
        std::string record;  // "" when there is no such record
    };
    const std::string row1 = kAtomTab + type(atomctl(0, 0), "si");
    const Case cases[] = {
        {"letters in a cell field are ignored", type(7, "5a.6bc4") + row1, 1,
         "Cell 5.64      " + std::string(50, ' ')},
        {"a cell field takes 8 characters", type(7, "123.456789") + row1, 1, "Cell 123.4567  " + std::string(50, ' ')},
        {"Tab goes from field to field", type(7, "1") + "key <Tab>\nkey \"2\"\nkey <Tab>\nkey \"3\"\nkey <Tab>\nkey \"4\"\n" + row1,
         1, "Cell 1         2         3         4         " + std::string(20, ' ')},
        {"Tab reaches the symbol", type(12, "120") + "key <Tab>\nkey \"p 63/m\"\n" + row1, 2, "Space " + pad("p 63/m", 20)},
        {"letters in a coordinate are ignored", row1 + type(atomctl(0, 1), "0.x5"), 3,
         "Coord si   0.5         " + std::string(48, ' ')},
        {"an atom field takes 7 characters", row1 + type(atomctl(0, 2), "0.12345678"), 3,
         "Coord si   " + pad("", 12) + pad("0.12345", 12) + pad("", 36)},
        {"the type is cut to 3 characters", kAtomTab + type(atomctl(0, 0), "na1+"), 3, "Coord na1  " + pad("", 60)},
        {"a blank type in row 2 ends the atoms", row1 + type(atomctl(2, 0), "o") + type(atomctl(2, 1), "0.25"), 4, ""},
        {"the title is trimmed", type(2, "   quartz low   ") + row1, 0, "Title quartz low"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmpdir::Here here;
        Phaserec rec;
        EXPECT_EQ(runeditor(rec, c.script + kOK + choosename("t.pha")), 1);
        const Lines lines = filehelp::linesof(here.root / "t.pha");
        if (c.record.empty()) {
            EXPECT_EQ(lines.size(), static_cast<std::size_t>(c.line));
        } else {
            ASSERT_GT(lines.size(), static_cast<std::size_t>(c.line));
            EXPECT_EQ(lines[static_cast<std::size_t>(c.line)], c.record);
        }
        EXPECT_EQ(recio::trimname(rec.filename), "t.pha");
        EXPECT_EQ(recio::trimname(rec.directory), here.root.string());
    }
}

// Cancel in the save chooser, an empty name, a path that cannot be
// opened, and Cancel in the editor.
TEST(Databank, CancelPaths)
{
    struct Case {
        const char* what;
        std::string script;
        int status;
        std::set<std::string> files; // in the directory afterwards, besides "x.pha/"
        int choosers;                // times the save chooser was shown
        int errors;                  // error boxes
    };
    const std::string typed = type(2, "kept") + type(7, "4.5") + kAtomTab + type(atomctl(0, 0), "c");
    const Case cases[] = {
        {"Cancel in the chooser, then OK again", typed + kOK + "ctl 24\n" + kOK + choosename("k.pha"), 1, {"k.pha"}, 2, 0},
        {"an empty name shows the chooser again", typed + kOK + choosename("") + choosename("k.pha"), 1, {"k.pha"}, 2, 0},
        {"a directory named x.pha", typed + kOK + choosename("x.pha") + "key <Enter>\nctl 23\nkey <Enter>\nctl 24\n" +
                                         kCancel,
         2, {}, 3, 2},
        {"Cancel in the dialog", typed + kCancel, 2, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmpdir::Here here;
        fs::create_directories(here.root / "x.pha");
        Phaserec rec;
        EXPECT_EQ(runeditor(rec, c.script), c.status);
        std::set<std::string> files = filesin(here.root);
        files.erase("x.pha");
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(countlog("\"Save files as :"), c.choosers);
        EXPECT_EQ(countlog("msgbox \" ERROR !\" \"Cannot write "), c.errors);
        if (c.errors > 0) {
            EXPECT_TRUE(boxsaid(" ERROR !", (here.root / "x.pha").string() + ": Is a directory"));
        }
        // Every typed value is still in the record.
        EXPECT_EQ(recio::trimname(rec.title), "kept");
        EXPECT_EQ(recio::trimname(rec.cell[0]), "4.5");
        EXPECT_EQ(recio::trimname(rec.atoms[0][0]), "c");
        for (const std::string& f : c.files) {
            const Lines l = filehelp::linesof(here.root / f);
            ASSERT_EQ(l.size(), 4u);
            EXPECT_EQ(l[0], "Title kept");
        }
    }
}

// A file that opens but cannot be written (no write permission) is told
// in a box and left as it was; the chooser comes again.
TEST(Databank, SaveOverAFileThatCannotBeWritten)
{
    tmpdir::Here here;
    filehelp::writefile(here.root / "ro.pha", "Title old\n");
    recio::denywrite((here.root / "ro.pha").string());
    Phaserec rec;
    const int st = runeditor(rec, type(2, "new") + kOK + choosename("ro.pha") + "key <Enter>\nctl 24\n" + kCancel);
    recio::denywrite("");
    EXPECT_EQ(st, 2);
    EXPECT_TRUE(boxsaid(" ERROR !", "Cannot write " + (here.root / "ro.pha").string() + ": "));
    EXPECT_EQ(countlog("\"Save files as :"), 2);
    EXPECT_EQ(filehelp::slurp(here.root / "ro.pha"), "Title old\n");
}

// Edit of a file of the ICSD import: the chooser, the texts shown, the
// records of the unchanged save, and the same phase for the phase reader.
TEST(Databank, EditShowsTheFileAndSavesItUnchanged)
{
    tmpdir::Here here;
    int st = 0;
    std::string err;
    ASSERT_EQ(rdicsdcif(here.root.string(), (kCif / "icsd_quartz.cif").string(), st, err), 1) << err;
    fs::copy_file(here.root / "icsd_quartz.pha", here.root / "original.pha");
    const Phase before = readphase(here.root / "original.pha");
    ASSERT_EQ(before.status, 0);

    EXPECT_EQ(runitem(editphase, "expect-log \"\\\"Open file to edit :\"\n" + choosename("icsd_quartz.pha") +
                                     "snap phaseeditor_edit\n" + kAtomTab + kOK + "ctl 23\n"),
              1);
    for (const char* t : {"Vardel file: *.pha", "Edit Phase File: icsd_quartz.pha", "4.913", "120.000", "p 32 2 1", "si",
                          "0.4697", "0.1191"})
        EXPECT_TRUE(drawn(t)) << t;
    EXPECT_TRUE(logged("\"silicon oxide  (174 - ICSD)\""));
    expectdlgsnap("phaseeditor_edit");

    const Lines lines = filehelp::linesof(here.root / "icsd_quartz.pha");
    const Lines want = {
        "Title silicon oxide  (174 - ICSD)",
        "Cell 4.913     4.913     5.405     90.000    90.000    120.000   ",
        "Space p 32 2 1            ",
        "Coord si   0.4697      0.0000      0.0000      1.0000      1.0000      ",
        "Coord o    0.4135      0.2669      0.1191      1.0000      1.0000      ",
        "z  3",
    };
    EXPECT_EQ(lines, want);
    const Phase after = readphase(here.root / "icsd_quartz.pha");
    ASSERT_EQ(after.status, 0);
    EXPECT_EQ(after.cell, before.cell);
    EXPECT_EQ(after.sgops, before.sgops);
    EXPECT_EQ(after.z, before.z);
    EXPECT_EQ(after.types, before.types);
    EXPECT_EQ(after.atoms, before.atoms);
    EXPECT_EQ(after.content, before.content);
}

// z, cont and isot records come back after the atoms in file order, so a
// phase given by its cell content alone still reads after a save.
TEST(Databank, EditKeepsTheRecordsTheEditorDoesNotShow)
{
    struct Case {
        const char* what;
        std::string file;
        Lines tail; // the records after the Coord records
    };
    const Case cases[] = {
        {"cont and isot among the atoms",
         "Title mixed\ncont si 3 o 6\nCell 4.9 4.9 5.4 90 90 120\nSpace p 32 2 1\nCoord si 0.47 0 0 0.5\n"
         "isot si 4.149\nCoord o 0.41 0.27 0.12 1.0\nz 3\n",
         {"cont si 3 o 6", "isot si 4.149", "z 3"}},
        {"a phase given by cont alone", "TITLE structureless\ncell 10 10 10 90 90 90\nSPACE P m -3 m\ncont c 12\n",
         {"cont c 12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmpdir::Here here;
        filehelp::writefile(here.root / "p.pha", c.file);
        fs::copy_file(here.root / "p.pha", here.root / "original.pha");
        const Phase before = readphase(here.root / "original.pha");
        ASSERT_EQ(before.status, 0);
        EXPECT_EQ(runitem(editphase, choosename("p.pha") + kOK + "ctl 23\n"), 1);
        Lines lines = filehelp::linesof(here.root / "p.pha");
        ASSERT_GE(lines.size(), 3 + c.tail.size());
        EXPECT_EQ(Lines(lines.end() - static_cast<long>(c.tail.size()), lines.end()), c.tail);
        const Phase after = readphase(here.root / "p.pha");
        ASSERT_EQ(after.status, 0);
        EXPECT_EQ(after.cell, before.cell);
        EXPECT_EQ(after.sgops, before.sgops);
        EXPECT_EQ(after.content, before.content);
        EXPECT_EQ(after.atoms, before.atoms);
    }
}

TEST(Databank, EditOfAFileThatCannotBeRead)
{
    tmpdir::Here here;
    EXPECT_EQ(runitem(editphase, choosename("missing.pha") + "key <Enter>\nexpect-log \"\\\"Open file to edit :\"\nctl 24\n"), 2);
    EXPECT_TRUE(boxsaid(" ERROR !", "Wrong file name : " + (here.root / "missing.pha").string()));
    EXPECT_EQ(countlog("\"Open file to edit :"), 2);
    EXPECT_FALSE(drawn("Edit Phase File"));
}

// 250 atoms: the scroll bar brings row 250 into view and the save writes
// every atom.
TEST(Databank, TwoHundredFiftyAtoms)
{
    tmpdir::Here here;
    std::string text = "Title many\nCell 20 20 20 90 90 90\nSpace p 1\n";
    for (int i = 1; i <= 250; ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "Coord %s %.4f 0.1 0.1 1.0\n", i % 2 ? "c" : "n", i / 1000.0);
        text += line;
    }
    filehelp::writefile(here.root / "many.pha", text);
    std::string pages;
    for (int k = 0; k < 35; ++k) pages += "ctl 10\n"; // seven rows a page: rows 246 to 252
    EXPECT_EQ(runitem(editphase, choosename("many.pha") + kAtomTab + pages + "snap phaseeditor_row250\n" + kOK + "ctl 23\n"), 1);
    EXPECT_TRUE(drawn("0.2500"));
    expectdlgsnap("phaseeditor_row250");
    const Lines lines = filehelp::linesof(here.root / "many.pha");
    ASSERT_EQ(lines.size(), 253u);
    EXPECT_EQ(lines.back(), "Coord n    0.2500      0.1         0.1         1.0                     ");
}

// Delete Phase removes exactly the chosen file, whatever its name holds.
TEST(Databank, DeletePhase)
{
    const std::vector<std::string> names = {"plain.pha", "two words.pha", "it's \"x\".pha", "a;b.pha", "$(touch pwned).pha"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        tmpdir::Here here;
        for (const std::string& n : names) filehelp::writefile(here.root / n, "Title " + n + "\n");
        std::string typed = name;
        std::string quoted;
        for (char ch : typed) quoted += ch == '"' || ch == '\\' ? std::string("\\") + ch : std::string(1, ch);
        const std::string path = (here.root / name).string();

        // Cancel leaves it.
        EXPECT_EQ(runitem(delphase, choosename(quoted) + "ctl 3\n"), 2);
        EXPECT_TRUE(boxsaid(" Warning !", "OK to delete the file(s) : " + path + " ?"));
        EXPECT_EQ(filesin(here.root).size(), names.size());

        // OK deletes it and nothing else.
        EXPECT_EQ(runitem(delphase, choosename(quoted) + "key <Enter>\n"), 1);
        std::set<std::string> left(names.begin(), names.end());
        left.erase(name);
        EXPECT_EQ(filesin(here.root), left);
        EXPECT_FALSE(fs::exists("pwned"));
    }
    tmpdir::Here here;
    // OK on the mask chooses no file: the chooser comes again, and no
    // question about "*.pha" is asked.
    EXPECT_EQ(runitem(delphase, "ctl 23\nctl 24\n"), 2);
    EXPECT_FALSE(boxsaid(" Warning !", "OK to delete"));
    EXPECT_EQ(runitem(delphase, choosename("missing.pha") + "key <Enter>\nkey <Enter>\n"), 1);
    EXPECT_TRUE(boxsaid(" ERROR !", "Cannot delete " + (here.root / "missing.pha").string() + ": no such file"));
}

// The imports: both choosers, the files written (as the reader writes them
// when called directly), the outcome box, Cancel in the directory chooser
// and an error in the second structure.
TEST(Databank, CifImports)
{
    struct Case {
        const char* what;
        void (*item)(int, int, int&);
        std::string cif;
        std::string cifcontent; // "" the fixture itself
        bool cancel;            // Cancel in the directory chooser
        std::set<std::string> files;
        std::string box;
        std::string record = ""; // a record of the first phase file
    };
    std::string broken = filehelp::slurp(kCif / "icsd_three.cif");
    // The first atom line of the second structure gets five numbers.
    {
        std::size_t at = broken.find("_atom_site_calc_flag");
        at = broken.find("_atom_site_calc_flag", at + 1);
        const std::size_t line = broken.find('\n', at) + 1;
        const std::size_t end = broken.find('\n', line);
        broken.replace(line, end - line, "Al1 Al3+ 12 c 0 0.25 ? 1. 0 d");
    }
    const Case cases[] = {
        {"three ICSD structures", icsdimport, "icsd_three.cif", "", false,
         {"icsd_three.pha", "icsd_three_01.pha", "icsd_three_02.pha"}, "3 phase file(s) written in "},
        {"two CSD structures", csdimport, "csd_two.cmf", "", false, {"csd_two.pha", "csd_two_01.pha"},
         "2 phase file(s) written in ", "Coord Cl   0.1234  0.2345  0.3456  1.0000"},
        {"Cancel in the directory chooser", icsdimport, "icsd_three.cif", "", true, {}, ""},
        {"a bad atom line in the second structure", icsdimport, "icsd_three.cif", broken, false, {},
         "Error in CIF file "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmpdir::Here here;
        const fs::path src = here.root;
        filehelp::writefile(src / c.cif, c.cifcontent.empty() ? filehelp::slurp(kCif / c.cif) : c.cifcontent);
        fs::create_directories(src / "out");
        const std::string script = choosename(c.cif) +
                                   treerow(depthof(src.string()) + 1) +
                                   (c.cancel ? "ctl 24\n" : "ctl 23\nkey <Enter>\n");
        runitem(c.item, script);
        EXPECT_TRUE(drawn("Open file to inport :"));
        EXPECT_TRUE(drawn(c.item == icsdimport ? "ICSD file: *.cif" : "Vardel file: *.cmf"));
        EXPECT_TRUE(drawn("Directory to save phase file(s) :"));
        EXPECT_TRUE(drawn(c.item == icsdimport ? "Phase file: *.pha" : "Vardel file: *.pha"));
        std::set<std::string> files = filesin(src / "out");
        EXPECT_EQ(files, c.files);
        if (c.box.empty()) {
            EXPECT_FALSE(logged("msgbox"));
        } else if (c.box[0] == 'E') {
            EXPECT_TRUE(boxsaid(" >>>>>>> ERROR <<<<<<< ", "Error in CIF file " + (src / c.cif).string() + ", line 51 ("));
            EXPECT_TRUE(boxsaid(" >>>>>>> ERROR <<<<<<< ", "Al1 Al3+ 12 c 0 0.25 ? 1. 0 d"));
        } else {
            EXPECT_TRUE(boxsaid(" INFO....", c.box + (src / "out").string()));
            // Byte for byte what the reader writes when called directly.
            const fs::path direct = here.root / "direct";
            fs::create_directories(direct);
            int st = 0;
            std::string err;
            if (c.item == icsdimport)
                rdicsdcif(direct.string(), (src / c.cif).string(), st, err);
            else
                rdcsdcif(direct.string(), (src / c.cif).string(), st, err);
            if (!c.record.empty()) {
                const Lines first = filehelp::linesof(src / "out" / *c.files.begin());
                EXPECT_NE(std::find(first.begin(), first.end(), c.record), first.end());
            }
            for (const std::string& f : c.files) EXPECT_EQ(filehelp::slurp(src / "out" / f), filehelp::slurp(direct / f)) << f;
        }
    }
}

// An import onto phase files that exist asks first: No (the default, as
// Enter gives) keeps them byte for byte and writes nothing; YES (control
// 2 of the box) replaces.
TEST(Databank, CifImportAsksBeforeReplacing)
{
    const std::string edited = "Title  quartz with refined B\ncell 4.9134 4.9134 5.4052 90 90 120\nspace p 32 2 1\n"
                               "Coord si 0.4697 0 0 0.61 1\nCoord o 0.4135 0.2669 0.1191 0.93 1\n";
    struct Case {
        const char* what;
        std::string answer; // script steps at the question
        bool replaced;
    };
    const Case cases[] = {
        {"No keeps the file", "snap cifimport_replace\nkey <Enter>\nkey <Enter>\n", false},
        {"YES replaces it", "ctl 2\nkey <Enter>\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmpdir::Here here;
        const fs::path src = here.root;
        filehelp::writefile(src / "icsd_quartz.cif", filehelp::slurp(kCif / "icsd_quartz.cif"));
        fs::create_directories(src / "out");
        filehelp::writefile(src / "out" / "icsd_quartz.pha", edited);
        runitem(icsdimport, choosename("icsd_quartz.cif") + treerow(depthof(src.string()) + 1) + "ctl 23\n" + c.answer);
        EXPECT_TRUE(boxsaid(" Warning !", "Replace the existing phase file(s) : icsd_quartz.pha ?"));
        if (c.replaced) {
            EXPECT_EQ(filehelp::slurp(src / "out" / "icsd_quartz.pha"), filehelp::slurp(kCif / "expected" / "icsd_quartz.pha"));
            EXPECT_TRUE(boxsaid(" INFO....", "1 phase file(s) written in " + (src / "out").string() + ": icsd_quartz.pha (2 atoms)"));
        } else {
            EXPECT_EQ(filehelp::slurp(src / "out" / "icsd_quartz.pha"), edited);
            EXPECT_TRUE(boxsaid(" INFO....", "Nothing written; the existing phase file(s) kept: icsd_quartz.pha"));
            expectdlgsnap("cifimport_replace");
        }
    }
}

// The whole program at its stage-0 prompt: Add Phase through the menu
// writes the same Halite file; Icsd imports into the chosen directory and
// Help > Contents still opens the help page of the home directory.
TEST(DatabankProgram, AddPhaseAndIcsdFromTheStageZeroPrompt)
{
    runhelp::Sandbox box;
    fs::copy_file(kCif / "icsd_three.cif", box.work / "icsd_three.cif");
    const std::string script = "wait 300\n"
                               "menu \"File\" \"Data Bank\" \"Add Phase\"\n" +
                               kHalite + kOK + choosename("halite.pha") +
                               "menu \"File\" \"Data Bank\" \"Icsd\"\n" + choosename("icsd_three.cif") +
                               "ctl 23\n"
                               "key <Enter>\n"
                               "expect-log \"3 phase file(s) written in " + box.work.string() + ":\"\n"
                               "menu \"Help\" \"Contents\"\n"
                               "expect-log \"open-url " + (box.home / "Vardel.htm").string() + "\"\n"
                               "menu \"File\" \"Exit\"\n"
                               "ctl 2\n"
                               "click 300 300\n";
    runhelp::writefile(box.root / "script.txt", script);
    const runhelp::Outcome o = box.fork(
        [&] {
            ::setenv("VARDEL_DISPLAY", "headless", 1);
            ::setenv("VARDEL_FONT", "cell", 1);
            ::setenv("VARDEL_SCRIPT", (box.root / "script.txt").c_str(), 1);
            ::setenv("VARDEL_LOG", (box.root / "events.log").c_str(), 1);
            ::setenv("VARDEL_SNAPDIR", box.root.c_str(), 1);
            ::unsetenv("VARDEL_OPENER");
            runhelp::Sandbox::execprogram({});
        },
        box.home);
    EXPECT_EQ(o.exitcode, 0) << o.out << [&] {
        std::string t;
        for (const std::string& l : filehelp::linesof(box.root / "events.log"))
            if (l.rfind("text ", 0) != 0) t += l + "\n";
        return t;
    }();
    EXPECT_EQ(filehelp::slurp(box.work / "halite.pha"), filehelp::slurp(kGolden / "halite.pha"));
    for (const char* f : {"icsd_three.pha", "icsd_three_01.pha", "icsd_three_02.pha"}) EXPECT_TRUE(fs::exists(box.work / f)) << f;
}

namespace {

// The stage prompts of the workflow with the phase-file tools replaced by
// doubles that record a call.
struct DatabankStage : starthelp::Started {
    static inline std::vector<std::string> calls;
    void SetUp() override
    {
        starthelp::Started::SetUp();
        gwinstart();
        ASSERT_EQ(grafopen, 1);
        calls.clear();
        guisvc = guiservices();
        obspattern.npts = 201;
        obspattern.first = 1;
        obspattern.last = 201;
        for (int i = 1; i <= 201; ++i) obspattern.at(i, 7) = 20.0 + 0.2 * (i - 1);
        tthrange = Tthrange{20.0, 60.0, 0.2};
        plotswitch = Plotswitch{};
        plotwin = Plotwin{};
        runflags = Runflags{};
        steprun = Steprun{};
        menustage = 0;
        phasefiles.count = 0;
        guisvc.patplot = [](int, int&, int&, double, double, double& ymax, int) { ymax = 1000; };
        guisvc.addphase = [](int, int, int& st) { calls.push_back("addphase"), st = 2; };
        guisvc.editphase = [](int, int, int& st) { calls.push_back("editphase"), st = 2; };
        guisvc.delphase = [](int, int, int& st) { calls.push_back("delphase"), st = 2; };
        guisvc.icsdimport = [](int, int, int& st) { calls.push_back("icsdimport"), st = 2; };
        guisvc.csdimport = [](int, int, int& st) { calls.push_back("csdimport"), st = 2; };
    }
};

} // namespace

// At the prompt of step 1 the Data Bank is disabled: a click on it or on
// one of its items calls nothing; at the stage-0 prompt the same clicks
// reach the items.
TEST_F(DatabankStage, TheItemsAnswerOnlyAtTheStageZeroPrompt)
{
    const std::vector<std::string> items = {"Add Phase", "Edit", "Delete Phase", "Icsd", "Cambridge"};
    for (int stage : {1, -1}) { // the prompt of step 1, the prompt without a project
        SCOPED_TRACE(stage);
        calls.clear();
        std::string script;
        for (const std::string& item : items)
            script += "menu \"File\" \"Data Bank\" \"" + item + "\"\n";
        script += stage < 0 ? "menu \"File\" \"Exit\"\nctl 2\n" : "menu \"Continue\"\n";
        platform::loadscript(script);
        int plotmode = 7, waitflag = 1, action = -5;
        try {
            stagewait(stage, plotmode, waitflag, std::max(stage, 0), action);
        } catch (const recio::Stop& s) {
            ADD_FAILURE() << s.text;
        }
        const std::vector<std::string> want = {"addphase", "editphase", "delphase", "icsdimport", "csdimport"};
        EXPECT_EQ(calls, stage < 0 ? want : std::vector<std::string>());
    }
}
