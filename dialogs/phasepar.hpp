#pragma once
// The dialog "Phase Dependent Parameters": the starting values of every
// phase on six pages (scale, weight fraction, preferred orientation and
// Brindley radius; profile shape; anisotropic widths; cell; atoms;
// anisotropic mixing). The pages edit a text model of fixed-width fields,
// built from the phase storage when the dialog opens; "OK" converts back the
// texts the user changed, "Cancel" drops them.

#include "gui/form.hpp"
#include "records/datasettings.hpp"

#include <array>
#include <string>
#include <vector>

inline constexpr int kPhAtoms = 400; // atoms per phase in the text model

// The text model: per phase the fields of the six pages (1-based field
// numbers, each kFieldLen characters), and the profile type chosen on
// "Prof. Shape", which is stored only with "OK".
struct Phtextmodel {
    using Fields = std::vector<std::string>;
    std::array<Fields, kMaxPhases + 1> partext;   // 12: Scale, w%, three planes with G and f
    std::array<Fields, kMaxPhases + 1> shapetext; // 7: m0 m1 m2 Asym w v u
    std::array<Fields, kMaxPhases + 1> fwhmtext;  // 36, 18 used: rows W V U, columns 11 22 33 12 13 23
    std::array<Fields, kMaxPhases + 1> celltext;  // 7: a b c alpha beta gamma, volume
    std::array<Fields, kMaxPhases + 1> atomtext;  // 6 per atom: element, x y z B Occ
    std::array<Fields, kMaxPhases + 1> mixtext;   // 36, 18 used: rows m0 m1 m2
    std::array<int, kMaxPhases + 1> proftype{};
    // Field f (1..6) of atom i of phase p.
    std::string& atom(int p, int i, int f) { return atomtext[p][static_cast<std::size_t>(6 * (i - 1) + f)]; }
    const std::string& atom(int p, int i, int f) const { return atomtext[p][static_cast<std::size_t>(6 * (i - 1) + f)]; }
};

// The texts as the user left them, and as they were at opening.
extern Phtextmodel phtext, phopened;

// Fills the text model of phases 1 to the phase count from the storage.
void phtexts(Phtextmodel& t);
// Converts back every text of t that differs from opened, checking the
// planes and refusing texts that are not numbers, and stores the profile
// type chosen.
void phvalues(const Phtextmodel& t, const Phtextmodel& opened);

// (x, y) the window's top-left corner; status the control that closed it:
// 9 "OK", 10 "Cancel".
void phasepardlg(int x, int y, int& status);

// The six pages. Each draws the fields of phase p inside the page
// rectangle, registers them on the dialog's form after the frame's
// controls, waits, and returns in event the first event that is not its
// own (a control of the frame, or kEvRedraw).
void parpage(const int rect[4], int p, Form& form, int& event);
void shapepage(const int rect[4], int p, Form& form, int& event);
void anispage(const int rect[4], int p, Form& form, int mode, int& event);
void cellpage(const int rect[4], int p, Form& form, int& event);
void atompage(const int rect[4], int p, Form& form, int& event);

// The first atom shown on "Structure" after scroll-bar part code (1 up
// arrow, 2 page up, 3 thumb at position pos, 4 page down, 5 down arrow),
// with first atom f, r rows and n atoms.
int atomscroll(int code, int f, int r, int n, double pos);
