// The static menu tree: item lookup by label, labels with their leading
// blanks, the item ranges of the menus and the button geometry that the
// button rows read.

#include "gui/menutree.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(Menutree, MenuitemFindsTheFirstItemOfItsOwnMenu)
{
    struct Case {
        std::string name;
        int menu;
        int item;
    };
    const Case cases[] = {
        {"Save", 2, 14},
        {"Save", 3, 0},           // a label of another menu
        {"Save      ", 2, 14},    // trailing blanks of the name do not count
        {" Save", 2, 0},          // leading blanks do
        {" <<", 13, 88},
        {"<<", 13, 0},
        {"Cancel", 14, 101},
        {"  OK", 42, 75},
        {"OK", 42, 0},
        {"Help", 41, 10},
        {"Rietveld", 19, 116},
        {"Start", 190, 600},
        {"Save", 0, 0},           // menu numbers outside the tree
        {"Save", 191, 0},
        {"Anything", 60, 0},      // an empty menu
        {"Correlation Matrix   x", 11, 0}, // longer than a label
    };
    for (const Case& c : cases)
        EXPECT_EQ(menuitem(c.name, c.menu), c.item) << '"' << c.name << "\" in menu " << c.menu;
}

TEST(Menutree, LabelsAreTwentyCharactersWithTheirLeadingBlanks)
{
    EXPECT_EQ(menutree.label[88], " <<                 ");
    EXPECT_EQ(menutree.label[69], "     Background     ");
    EXPECT_EQ(menutree.label[64], "Correlation Matrix  ");
    EXPECT_EQ(menutree.label[442], std::string(20, ' '));
    EXPECT_EQ(menutree.label[20], std::string(20, ' ')); // a number no menu uses
    for (const std::string& l : menutree.label) EXPECT_EQ(l.size(), 20u);
}

TEST(Menutree, MenusHoldConsecutiveItems)
{
    struct Case {
        int menu, first, last;
    };
    const Case cases[] = {
        {41, 1, 10}, {2, 11, 19},   {19, 115, 116}, {18, 110, 112}, {42, 67, 76},
        {14, 100, 101}, {83, 442, 450}, {190, 600, 600}, {60, 0, -1}, {1, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menutree.first[c.menu], c.first) << "menu " << c.menu;
        EXPECT_EQ(menutree.last[c.menu], c.last) << "menu " << c.menu;
    }
}

TEST(Menutree, ItemGeometryAndSubmenus)
{
    struct Case {
        int item, width, offset, submenu;
    };
    const Case cases[] = {
        {1, 90, 0, 2},    {9, 90, 0, 19},  {10, 90, 1, 7},  {65, 0, 0, 18}, {66, 130, 0, 0},
        {100, 42, 120, 0}, {101, 58, 68, 0}, {71, 138, 0, 0}, {74, 130, 0, 0}, {449, 58, 0, 0},
        {300, 58, 142, 0}, {18, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menutree.width[c.item], c.width) << "item " << c.item;
        EXPECT_EQ(menutree.offset[c.item], c.offset) << "item " << c.item;
        EXPECT_EQ(menutree.submenu[c.item], c.submenu) << "item " << c.item;
    }
}
