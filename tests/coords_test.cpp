// Lists 15 and 35: atoms of every phase with the viewer settings.

#include "bsffixture.hpp"

#include "store/coords.hpp"
#include "records/viewsettings.hpp"

using namespace bsftest;

namespace {

class AtomList : public BsfFixture {
protected:
    // Lists 15 and 35 share one layout, so the list number is a parameter here. Counts, type codes
    // and closing words are integers; the header words read through word are floats.
    std::int32_t iword(listtype k, int position) { return listword<std::int32_t>(k, position); }
    float word(listtype k, int position) { return listword<float>(k, position); }
};

void setatom(int i, int type, double x, const std::string& label)
{
    atomtab.type(i) = type;
    for (int k = 1; k <= 5; ++k) atomtab.par(i, k) = x + 0.01 * k;
    atomtab.b(i) = x + 1.0;
    atomtab.label(i) = label;
}

// Lets one test body run over both lists: the list number with its writer, its loader and the
// routine that finds the phase ends.
struct Lists {
    listtype k;
    void (*wr)(int, int);
    void (*ld)(int&, int&);
    void (*ptrs)(int&, int&);
};
const Lists kLists[] = {{15, wrcoord, ldcoord, coordptrs}, {35, wrcoordsav, ldcoordsav, coordptrssav}};

} // namespace

TEST_F(AtomList, BlocksTypeCodesLabelsAndSettings)
{
    for (const Lists& l : kLists) {
        SCOPED_TRACE("list " + std::to_string(l.k));
        ASSERT_EQ(openbsf(file("atoms" + std::to_string(l.k) + ".bin")), 1);
        viewsettings = Viewsettings{};
        viewsettings.flag = 4;
        for (int i = 0; i < 8; ++i) viewsettings.words[i] = 1.5 + i;
        for (int i = 0; i < 9; ++i) viewsettings.matrix[i] = i + 1; // storage words 1..9
        // The three atoms cover a code with a remainder and an exact hundred with either sign,
        // along with labels of eight, nine and one characters.
        setatom(1, 2607, 0.1, "Fe1     ");
        setatom(2, -2600, 0.2, "O12345678");
        setatom(3, 2600, 0.3, "x");
        l.wr(3, 1);
        // A block is 33 header words, the atom count, 11 words for each atom and 2 more at the
        // end. Three atoms give 33 + 1 + 33 + 2 = 69.
        ASSERT_EQ(info(l.k).length, 69);
        EXPECT_EQ(iword(l.k, 69), 69);
        EXPECT_EQ(word(l.k, 2), static_cast<float>(l.k));
        EXPECT_EQ(word(l.k, 6), 33.0f);
        EXPECT_EQ(word(l.k, 7), 11.0f);
        EXPECT_EQ(word(l.k, 9), 4.0f);
        // Word 22 is words[5], set above to 1.5 + 5.
        EXPECT_EQ(word(l.k, 22), 6.5f);
        // The matrix row by row: storage words 1, 4, 7, 2, 5, 8, 3, 6, 9.
        const int rowwise[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
        for (int i = 0; i < 9; ++i) EXPECT_EQ(word(l.k, 25 + i), static_cast<float>(rowwise[i]));
        EXPECT_EQ(iword(l.k, 34), 3);
        // Type codes as hundreds and remainder: 26 7, 26 0, 26 0.
        const int stored[3][2] = {{26, 7}, {26, 0}, {26, 0}};
        // The sign isn't stored: -2600 and 2600 both become 26 and 0. The word between the two
        // parts is the atom's number, counted from 1.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(iword(l.k, 35 + 11 * i), stored[i][0]);
            EXPECT_EQ(iword(l.k, 36 + 11 * i), i + 1);
            EXPECT_EQ(iword(l.k, 37 + 11 * i), stored[i][1]);
        }

        // Overwrites atoms 1 and 2 in the shared table, so phase 1 can later come back correctly
        // only from the file.
        setatom(1, 800, 0.5, "O1");
        setatom(2, 1, 0.6, "H1");
        viewsettings.flag = 9;
        l.wr(2, 2);
        // The second block starts after word 69, which puts its count at 69 + 34 = 103. Two atoms
        // take 33 + 1 + 22 + 2 = 58 words, ending at 127.
        ASSERT_EQ(iword(l.k, 103), 2);
        EXPECT_EQ(iword(l.k, 127), 127);
        EXPECT_EQ(info(l.k).length, 127);
        EXPECT_EQ(word(l.k, 8), 3.0f);
        EXPECT_EQ(word(l.k, 10), 3.0f);

        // Both stores are cleared, and natoms starts at an impossible -1, so that what follows can
        // come only from the loader.
        atomtab = Atomtab{};
        viewsettings = Viewsettings{};
        int natoms = -1, n = 1;
        l.ld(natoms, n);
        EXPECT_EQ(natoms, 3);
        EXPECT_EQ(n, 1);
        // With the sign lost, a zero remainder is read back as negative, so the third atom went in
        // as 2600 and returns as -2600.
        const int back[3] = {2607, -2600, -2600};
        const char* labels[3] = {"Fe1     ", "O1234567", "x       "};
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(atomtab.type(i), back[i - 1]);
            EXPECT_EQ(atomtab.label(i), labels[i - 1]);
            EXPECT_FLOAT_EQ(atomtab.par(i, 5), static_cast<float>(0.1 * i + 0.05));
            EXPECT_FLOAT_EQ(atomtab.b(i), static_cast<float>(0.1 * i + 1.0));
        }
        // The settings come from the header, written with the last phase.
        EXPECT_EQ(viewsettings.flag, 9);
        // Loading undoes the row-by-row order of the file, and the matrix is back in storage order
        // 1 to 9.
        for (int i = 0; i < 9; ++i) EXPECT_EQ(viewsettings.matrix[i], i + 1.0);
        EXPECT_EQ(viewsettings.words[7], 8.5);

        n = 2;
        l.ld(natoms, n);
        EXPECT_EQ(natoms, 2);
        EXPECT_EQ(atomtab.natoms, 2);
        EXPECT_EQ(atomtab.type(1), -800); // a multiple of 100 comes back negative
        EXPECT_EQ(atomtab.type(2), 1);
        EXPECT_EQ(atomtab.label(2), "H1      ");

        natoms = 0;
        l.ptrs(natoms, n);
        EXPECT_EQ(natoms, 2);
        EXPECT_EQ(coordptr.end[1], 69);
        EXPECT_EQ(coordptr.end[2], 127);
    }
}

// The cases that end the run in a child process.
using AtomListDeathTest = AtomList;

TEST_F(AtomListDeathTest, SixLargePhasesFitAndASeventhOverflows)
{
    ASSERT_EQ(openbsf(file("big.bin")), 1);
    // A block of 400 atoms is 36 + 4400 = 4436 words, so six phases take 26616 words and fit,
    // while a seventh would bring the list to 31052.
    for (int i = 1; i <= 400; ++i) setatom(i, 1400 + i % 100, i * 0.001, "Si" + std::to_string(i));
    for (int p = 1; p <= 6; ++p) wrcoord(400, p);
    int natoms = 0, n = 6;
    atomtab = Atomtab{};
    ldcoord(natoms, n);
    EXPECT_EQ(natoms, 400);
    EXPECT_EQ(atomtab.label(400), "Si400   ");
    EXPECT_FLOAT_EQ(atomtab.par(400, 1), 0.41f);
    // The table still holds the 400 atoms just loaded from phase 6, so the child needs no set-up
    // of its own.
    Child ch = dies([] { wrcoord(400, 7); });
    expectfatal(ch, "1***store overflow*** (list type   15)");
}

TEST_F(AtomListDeathTest, DamagedListsEndTheRun)
{
    const fs::path bin = file("bad.bin");
    struct Case {
        const char* what;
        int position;
        // An integer, because the count and the closing word are stored as integers; bsfput below
        // writes its bits unchanged.
        std::int32_t value;
    };
    // One phase of 3 atoms: count at 34, closing word at 69.
    const Case cases[] = {
        {"401 atoms", 34, 401},
        {"negative count", 34, -1},
        {"closing word off", 69, 70},
        {"count past the list", 34, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(openbsf(bin, true), 1);
        for (int i = 1; i <= 3; ++i) setatom(i, 600, 0.1, "C");
        wrcoord(3, 1);
        // List positions count from 1, so position 1 is the word at first and 1 has to be taken
        // off. A count of 20 placed here would need 36 + 220 = 256 words in a list of 69.
        bsfput(info(15).first + c.position - 1, &c.value, 1);
        bsfflush();
        for (bool walk : {false, true}) {
            Child ch = dies([walk] {
                int natoms = 0, n = 1;
                if (walk) coordptrs(natoms, n);
                else ldcoord(natoms, n);
            });
            expectfatal(ch, " The binary structure file has been corrupted");
        }
    }
    // A second phase asked of a list that holds one.
    ASSERT_EQ(openbsf(bin, true), 1);
    // The reopened file gets an undamaged list, made from the atoms the loop left in the table.
    // The stop then comes from the phase number alone.
    wrcoord(3, 1);
    Child ch = dies([] {
        int natoms = 0, n = 2;
        ldcoord(natoms, n);
    });
    expectfatal(ch, " The binary structure file has been corrupted");
}

TEST_F(AtomListDeathTest, MissingListsEndTheRun)
{
    // A newly opened file holds neither list. The two loaders report that with different texts, so
    // each is checked against its own message.
    ASSERT_EQ(openbsf(file("empty.bin")), 1);
    Child a = dies([] {
        int natoms = 0, n = 1;
        ldcoord(natoms, n);
    });
    expectfatal(a, "No coordinates stored in direct access file.  (list 15)");
    Child b = dies([] {
        int natoms = 0, n = 1;
        ldcoordsav(natoms, n);
    });
    expectfatal(b, "Garbage stored in direct access file.  (list 35)");
}
