#include "gui/menutree.hpp"

namespace {

// One item: its menu, number, label, button width, right offset, submenu.
struct Row {
    int menu;
    int number;
    const char* label;
    int width;
    int offset;
    int submenu;
};

// Labels exactly as the buttons and the bar show them, leading blanks
// included: they centre captions in fixed-width buttons.
const Row kTree[] = {
    // The main bar and its pull-downs.
    {41, 1, "File", 90, 0, 2},
    {41, 2, "Continue", 90, 0, 0},
    {41, 3, "Zoom", 90, 0, 3},
    {41, 4, "Tools", 90, 0, 4},
    {41, 5, "Pattern", 90, 0, 5},
    {41, 6, "Parameters", 90, 0, 6},
    {41, 7, "Refinement", 90, 0, 0},
    {41, 8, "Results", 90, 0, 11},
    {41, 9, "Restart", 90, 0, 19},
    {41, 10, "Help", 90, 1, 7},
    {2, 11, "New", 0, 0, 0},
    {2, 12, "Load", 0, 0, 0},
    {2, 13, "Old Project", 0, 0, 0},
    {2, 14, "Save", 0, 0, 0},
    {2, 15, "Restore", 0, 0, 0},
    {2, 16, "Data Bank", 0, 0, 8},
    {2, 17, "HardCopy", 0, 0, 0},
    {2, 18, "-", 0, 0, 0},
    {2, 19, "Exit", 0, 0, 0},
    {3, 22, "Zoom In", 0, 0, 0},
    {3, 23, "Zoom Out", 0, 0, 0},
    {4, 26, "Plot Options", 0, 0, 0},
    {4, 27, "Info", 0, 0, 9},
    {4, 28, "Presentation", 0, 0, 10},
    {4, 29, "-", 0, 0, 0},
    {4, 30, "Find P.O.", 0, 0, 0},
    {4, 31, "Le Bail", 0, 0, 0},
    {5, 32, "2-Theta Range", 0, 0, 0},
    {5, 33, "Single", 0, 0, 0},
    {5, 34, "Background", 0, 0, 0},
    {6, 36, "Global", 0, 0, 0},
    {6, 37, "Phase Dependent", 0, 0, 0},
    {6, 38, "Restrictions", 0, 0, 0},
    {7, 40, "Contents", 0, 0, 0},
    {7, 41, "-", 0, 0, 0},
    {7, 42, "About", 0, 0, 0},
    {8, 43, "Add Phase", 0, 0, 0},
    {8, 44, "Delete Phase", 0, 0, 0},
    {8, 45, "Edit", 0, 0, 0},
    {8, 46, "-", 0, 0, 0},
    {8, 47, "Icsd", 0, 0, 0},
    {8, 48, "Cambridge", 0, 0, 0},
    {9, 50, "HKL", 0, 0, 0},
    {9, 51, "FWHM", 0, 0, 0},
    {9, 52, "Mixing Par.", 0, 0, 0},
    {10, 56, "Drawing Colors", 0, 0, 0},
    {10, 57, "-", 0, 0, 0},
    {10, 58, "Color Palette", 0, 0, 0},
    {10, 59, "Windows Colors", 0, 0, 0},
    {10, 60, "Fonts", 0, 0, 0},
    {10, 61, "Window Size", 0, 0, 0},
    {11, 62, "Output File", 0, 0, 0},
    {11, 63, "Short Results", 0, 0, 0},
    {11, 64, "Correlation Matrix", 0, 0, 0},
    {11, 65, "Reflections List", 0, 0, 18},
    {11, 66, "Dist. & Angles", 130, 0, 0},
    {18, 110, "|F|", 0, 0, 0},
    {18, 111, "Intensities", 0, 0, 0},
    {18, 112, "Corrections", 0, 0, 0},
    {19, 115, "Preliminary", 0, 0, 0},
    {19, 116, "Rietveld", 0, 0, 0},
    // Button rows and columns.
    {12, 78, "Function", 74, 0, 0},
    {12, 79, "Add", 48, 0, 0},
    {12, 80, "Delete", 58, 0, 0},
    {12, 81, "Zoom", 42, 0, 0},
    {12, 82, "Apply", 50, 0, 0},
    {12, 83, "OK", 48, 120, 0},
    {12, 84, "Cancel", 58, 68, 0},
    {13, 88, " <<", 42, 172, 0},
    {13, 89, " >>", 42, 120, 0},
    {13, 90, "Cancel", 58, 68, 0},
    {14, 100, "OK", 42, 120, 0},
    {14, 101, "Cancel", 58, 68, 0},
    {15, 102, "More...", 66, 76, 0},
    {16, 103, "Cancel", 58, 68, 0},
    {17, 104, " Up", 45, 172, 0},
    {17, 105, "Down", 45, 120, 0},
    {17, 106, "Cancel", 58, 68, 0},
    {42, 67, "Observed Prof.", 130, 0, 0},
    {42, 68, " Computed Prof.", 130, 0, 0},
    {42, 69, "     Background", 130, 0, 0},
    {42, 70, "Difference Prof", 130, 0, 0},
    {42, 71, "         X Axis", 138, 0, 0},
    {42, 72, "Mark Reflections", 130, 0, 0},
    {42, 73, "Mark Back. Points", 130, 0, 0},
    {42, 74, " Mark Intervals", 130, 0, 0},
    {42, 75, "  OK", 58, 0, 0},
    {42, 76, "Cancel", 58, 0, 0},
    {43, 280, "Zoom Out", 66, 212, 0},
    {43, 281, "OK", 58, 136, 0},
    {43, 282, "Cancel", 58, 68, 0},
    {44, 285, "Delete", 58, 340, 0},
    {44, 286, "Move", 58, 272, 0},
    {44, 287, "Add", 58, 204, 0},
    {44, 288, "OK", 58, 136, 0},
    {44, 289, "Cancel", 58, 68, 0},
    {45, 290, "Subdivide", 82, 336, 0},
    {45, 291, "Polynomial", 98, 244, 0},
    {45, 292, "OK", 58, 136, 0},
    {45, 293, "Cancel", 58, 68, 0},
    {46, 295, "Zoom", 58, 0, 0},
    {46, 296, "Function", 74, 0, 0},
    {46, 297, "Add", 58, 0, 0},
    {46, 298, "Delete", 58, 0, 0},
    {46, 299, "Apply", 58, 0, 0},
    {46, 300, "OK", 58, 142, 0},
    {46, 301, "Cancel", 58, 68, 0},
    {48, 309, "Cancel", 58, 68, 0},
    {50, 314, "Zoom in", 66, 296, 0},
    {50, 315, "Zoom Out", 74, 220, 0},
    {50, 316, "OK", 58, 136, 0},
    {50, 317, "Cancel", 58, 68, 0},
    {80, 427, "Add Pol.", 98, 0, 0},
    {80, 428, "Del. Pol.", 98, 0, 0},
    {80, 429, "Reset", 98, 0, 0},
    {80, 430, "Bonds ON/OFF", 98, 0, 0},
    {80, 431, "About", 58, 190, 0},
    {80, 432, "OK", 42, 120, 0},
    {80, 433, "Cancel", 58, 68, 0},
    {81, 435, "Cancel", 58, 68, 0},
    {82, 437, "Accept", 68, 0, 0},
    {82, 438, "Modify", 68, 0, 0},
    {82, 439, "Discard", 68, 0, 0},
    {83, 442, "", 130, 0, 0},
    {83, 443, "", 130, 0, 0},
    {83, 444, "", 130, 0, 0},
    {83, 445, "", 130, 0, 0},
    {83, 446, "", 130, 0, 0},
    {83, 447, "", 130, 0, 0},
    {83, 448, "", 130, 0, 0},
    {83, 449, "", 58, 0, 0},
    {83, 450, "", 58, 0, 0},
    {190, 600, "Start", 68, 0, 0},
};

Menutree buildtree()
{
    Menutree t;
    for (auto& l : t.label) l.assign(Menutree::kLabel, ' ');
    t.first.fill(0);
    t.last.fill(-1);
    // The rows of a menu are listed together and in item order.
    for (const Row& r : kTree) {
        std::string& l = t.label[r.number];
        l = r.label;
        l.resize(Menutree::kLabel, ' ');
        t.width[r.number] = r.width;
        t.offset[r.number] = r.offset;
        t.submenu[r.number] = r.submenu;
        if (t.first[r.menu] == 0) t.first[r.menu] = r.number;
        t.last[r.menu] = r.number;
    }
    return t;
}

} // namespace

Menutree menutree = buildtree();

int menuitem(std::string_view name, int menu)
{
    if (menu < 1 || menu > Menutree::kMenus) return 0;
    std::size_t n = name.find_last_not_of(' ');
    n = n == std::string_view::npos ? 0 : n + 1;
    if (n > Menutree::kLabel) return 0;
    std::string padded(name.substr(0, n));
    padded.resize(Menutree::kLabel, ' ');
    for (int i = menutree.first[menu]; i <= menutree.last[menu]; ++i)
        if (menutree.label[i] == padded) return i;
    return 0;
}
