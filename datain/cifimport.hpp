#pragma once
// Import of CIF files into phase files, one file per crystal structure (one
// data block with a cell and an atom-site loop; blocks without either, such
// as a publication block, are passed over). The CIF is read as a CIF, with
// gemmi: items in any order, quoted values, loops in any column order,
// standard uncertainties in brackets. The two readers differ only in what
// the database of their menu item puts in the title and in the case of the
// element symbols: the ICSD reader titles a structure with its chemical name
// and "(code - ICSD)" and writes element symbols in lower case; the CSD
// reader titles it with its "_database_code_CSD" and keeps the symbols' case.
//
// Records of a structure: the title first, then "cell" (at the last of its
// items), "z", "space" and the "Coord" records in the order their items come
// in the CIF file. An atom is
// a row of the "_atom_site_" loop (rows flagged calc or dum are skipped):
// element from the type symbol, else from the label; occupancy (written
// when the loop has the column); B from B_iso, from U_iso x 8 pi^2, or from
// the anisotropic loop's equivalent, else 1.0, and those atoms are named in
// the outcome.
//
// The setting comes from the symmetry-operator loop, else the Hall symbol,
// else the H-M symbol with its ":H", ":R", ":1", ":2" suffix (ICSD's " H",
// " R", " S", " Z"); a loop of the identity alone beside a symbol is passed
// over. The "space" record names a group whose operators, as the symbol
// interpreter builds them, are the CIF's own; a monoclinic group with its
// unique axis b, the axis the cell refinement takes. A setting no symbol of
// the interpreter expresses (unique axis a or c, origin choice 1,
// rhombohedral axes) is moved to one it does, cell and coordinates with it
// (moved atoms brought back into the cell); failing that the import is
// refused with a message naming the setting.
//
// Phase files are named after the CIF file: stem.pha for the first
// structure, then stem_01.pha ... stem_99.pha, and from the 101st structure
// on stem_100.pha, stem_101.pha ... (as many digits as the number needs).
//
// Both readers run without the window. Every structure is read and checked
// before anything is written: after an error status is -1, errtext names
// the CIF file, the line and the fault, and no file is written or left
// behind. Phase files that exist already are replaced only when `replace`
// says so: when it says no, they are kept, nothing is written and `done`
// names them; without `replace` the same, and status is -1. Without an
// error status is left as the caller set it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What an import wrote, for the closing box.
struct Cifimported {
    struct File {
        std::string path;
        int atoms = 0;
        std::vector<std::string> defaultb; // labels of the atoms given B = 1.0
    };
    std::vector<File> files;
    std::vector<std::string> kept; // existing phase files left alone at the question
};

// Asked with the phase files an import would replace; true replaces them.
using Cifreplace = std::function<bool(const std::vector<std::string>& existing)>;

// Both return the number of phase files the call wrote.
int rdicsdcif(std::string_view outdir, std::string_view cifpath, int& status, std::string& errtext,
              Cifimported* done = nullptr, const Cifreplace& replace = {});
int rdcsdcif(std::string_view outdir, std::string_view cifpath, int& status, std::string& errtext,
             Cifimported* done = nullptr, const Cifreplace& replace = {});

// The closing box's text: the files written with their atom counts and the
// atoms that got the default B, or the files kept at the replace question.
std::string cifsummary(const Cifimported& done, std::string_view outdir);
