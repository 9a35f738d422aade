// Phase files: reading, the phase sections of the listing and the lists 1,
// 2, 3 and 15 of every phase.

#include "datain/rdphase.hpp"

#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "base/text.hpp"
#include "records/datasettings.hpp"
#include "datain/list3words.hpp"
#include "records/phasenames.hpp"
#include "datain/sfac.hpp"
#include "platform/recio.hpp"
#include "records/workstore.hpp"
#include "store/bsfile.hpp"
#include "store/cell.hpp"
#include "store/anomtable.hpp"
#include "store/content.hpp"
#include "store/coords.hpp"
#include "store/lists.hpp"
#include "store/sitesym.hpp"
#include "store/spacegroup.hpp"
#include "store/symlist.hpp"
#include "records/viewsettings.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdlib>
#include <cstring>

namespace {

// Also used for isotopes, where count holds the scattering length instead of a number of atoms.
struct Element {
    std::string symbol; // two characters, lower case, blank-padded
    double count = 0;   // atoms of this element in the cell
};

// site is 1 divided by the site order and stays 1.0 until storephase has worked out the site
// symmetry; occ is 1.0 when the record gives none.
struct Atom {
    std::string symbol; // two characters, lower case, blank-padded
    double x = 0, y = 0, z = 0, b = 0, occ = 1.0, site = 1.0;
    bool occgiven = false;
};

// What one phase file says.
struct PhaseInput {
    bool hascell = false, hassym = false, hascont = false;
    std::array<double, 6> cell{};
    std::array<char, 16> symbol{};
    std::string symrecord;          // the space-group record, for errors
    std::vector<Element> elements;
    std::vector<Atom> atoms;
    std::vector<Element> isotopes;  // symbol and scattering length
    int z = 0;
};

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Blanks, NULs and tabs are dropped in front; rtrim takes care of the end.
std::string trimmed(std::string_view s)
{
    std::size_t b = 0;
    while (b < s.size() && (s[b] == ' ' || s[b] == '\0' || s[b] == '\t')) ++b;
    return std::string(rtrim(s.substr(b)));
}

std::string lower(std::string s)
{
    lowcase(s, static_cast<int>(s.size()));
    return s;
}

// Every symbol passes through here before it is stored or compared. A one-letter symbol gets a
// blank, "o" becoming "o ", and without that the equality tests in findelement would miss it.
std::string sym2(std::string_view s) { return padto(s.substr(0, std::min<std::size_t>(2, s.size())), 2); }

// The symbol with its first letter in upper case.
std::string capital(std::string s)
{
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// Splits off the first blank-delimited word of s; s keeps the rest, trimmed.
std::string firstword(std::string& s)
{
    s = trimmed(s);
    const std::size_t sp = s.find_first_of(" \t");
    // Without a blank sp is npos, so the whole text is the word and s becomes empty.
    std::string w = s.substr(0, sp);
    s = sp == std::string::npos ? std::string() : trimmed(s.substr(sp));
    return w;
}

// The numbers of text: count, or -1 when a word is not a number.
int numbers(const std::string& text, std::array<double, kMaxNumbers>& reals, std::array<int, kMaxNumbers>& ints)
{
    // A working copy, because getnumbers takes the line by reference along with the two result
    // arrays.
    std::string line = text;
    int count = 0, status = 0;
    getnumbers(line, static_cast<int>(line.size()), reals, ints, count, status);
    return status == -1 ? -1 : count;
}

// Position (from 1) of symbol in the table, 0 when absent.
int findelement(const std::vector<Element>& tab, const std::string& symbol)
{
    for (std::size_t i = 0; i < tab.size(); ++i)
        if (tab[i].symbol == symbol) return static_cast<int>(i) + 1;
    return 0;
}

} // namespace

// Tells whether the six values describe a cell with a volume. The tests are written as negations
// so that a NaN, for which every comparison is false, is refused as well.
bool cellspans(const std::array<double, 6>& cell)
{
    for (int i = 0; i < 3; ++i)
        if (!(cell[i] > 0 && std::isfinite(cell[i]))) return false;
    double c[3];
    for (int i = 0; i < 3; ++i) {
        const double angle = cell[3 + i];
        if (!(angle > 0 && angle < 180)) return false;
        c[i] = std::cos(angle * std::numbers::pi / 180.0);
    }
    // This is the squared volume of a cell with unit edges. Angles 90, 90, 120 give 1 - 0.25 =
    // 0.75 and pass; 60, 60, 130 give about -0.23, angles that no three axes can form.
    return 1 - c[0] * c[0] - c[1] * c[1] - c[2] * c[2] + 2 * c[0] * c[1] * c[2] > 0;
}

namespace {

// Reads the records of one phase file into a PhaseInput and reports errors with the file name.
// status_ refers to the caller's variable, so a failure here is seen by rdphase at once;
// storephase makes a second reader only for its error report.
class PhaseReader {
public:
    PhaseReader(int p, const std::string& name, int& status) : p_(p), name_(name), status_(status) {}

    // Reads the records of the open file on unit. False after a reported error.
    bool records(int unit, PhaseInput& in)
    {
        std::string line;
        while (recio::readline(unit, line).ok()) {
            std::string r = trimmed(line);
            // A file with CR LF line ends leaves the CR as the last character, where it would
            // become part of the last word or number.
            if (!r.empty() && r.back() == '\r') r = trimmed(r.substr(0, r.size() - 1));
            if (r.empty() || r[0] == '>') continue;
            // Kept whole, before the words are split off, because bad() quotes the record as it
            // was written.
            record_ = r;
            std::string rest = r;
            const std::string word = lower(firstword(rest));
            const std::string w4 = padto(word, 4);
            std::array<double, kMaxNumbers> v{};
            std::array<int, kMaxNumbers> iv{};

            if (w4 == "titl") continue;
            if (w4 == "cell") {
                if (numbers(rest, v, iv) != 6) return bad();
                std::copy(v.begin(), v.begin() + 6, in.cell.begin());
                // Checked here, before the cell reaches the store, so the error can still name the
                // record at fault.
                if (!cellspans(in.cell)) return bad();
                in.hascell = true;
            } else if (w4 == "spac") {
                std::string s = lower(rest);
                if (s.size() < 2) return bad();
                int count = 1, st = 0;
                // sgcheck gets at least 16 characters and the copy below takes exactly 16, so a
                // short symbol is filled up with blanks first.
                s.resize(std::max<std::size_t>(s.size(), 16), ' ');
                sgcheck(s, static_cast<int>(s.size()), count, st);
                if (st != 0) return bad();
                std::copy(s.begin(), s.begin() + 16, in.symbol.begin());
                symfield(in.symbol);
                in.hassym = true;
                in.symrecord = r;
            } else if (w4 == "cont") {
                std::string s = lower(rest);
                std::vector<std::string> syms;
                std::vector<double> nums;
                const int n = rdcontents(s, syms, nums);
                if (n < 1) return bad();
                // All numbers are checked before the first element is added. The negated test also
                // refuses a NaN.
                for (int i = 0; i < n; ++i)
                    if (!(nums[i] >= 0)) return bad(); // a number of atoms is never negative
                for (int i = 0; i < n; ++i) {
                    // A symbol given twice adds its numbers.
                    if (const int k = findelement(in.elements, syms[i]); k > 0) {
                        in.elements[k - 1].count += nums[i];
                        continue;
                    }
                    if (!roomforelement(in)) return false;
                    in.elements.push_back({syms[i], nums[i]});
                }
                in.hascont = true;
            } else if (w4 == "coor") {
                const std::string type = lower(firstword(rest));
                if (type.empty() || type.size() > 2) return bad();
                // Four numbers are x, y, z and B; a fifth is the occupancy. "O 0.25 0.25 0.25 0.5"
                // therefore gives an oxygen with occupancy 1.0.
                const int n = numbers(rest, v, iv);
                if (n != 4 && n != 5) return bad();
                if (static_cast<int>(in.atoms.size()) >= kMaxPhaseAtoms) {
                    fail("Too many atoms in phase #" + fmti(p_, 3) + " (at most " + std::to_string(kMaxPhaseAtoms) +
                         "): " + name_);
                    return false;
                }
                Atom a;
                a.symbol = sym2(type);
                a.x = v[0];
                a.y = v[1];
                a.z = v[2];
                a.b = v[3];
                a.occgiven = n == 5;
                a.occ = n == 5 ? v[4] : 1.0;
                if (a.occ < 0) {
                    // A site never holds less than no atom.
                    fail("Error in .pha file :" + name_ + " line " + std::to_string(recio::recordsread(unit)) +
                         ": negative occupancy. Directive :" + record_);
                    return false;
                }
                // Makes sure each atom's element is in the table, which storephase relies on when
                // it looks the atom up again. The count of one per atom is provisional and is set
                // to zero there before the real numbers are summed.
                if (const int k = findelement(in.elements, a.symbol); k > 0) {
                    in.elements[k - 1].count += 1.0;
                } else {
                    if (!roomforelement(in)) return false;
                    in.elements.push_back({a.symbol, 1.0});
                }
                in.atoms.push_back(a);
            } else if (w4 == "isot") {
                const std::string type = lower(firstword(rest));
                if (type.empty() || type.size() > 2) return bad();
                if (numbers(rest, v, iv) != 1) return bad();
                in.isotopes.push_back({sym2(type), v[0]});
            } else if (padto(word, 2) == "z ") {
                // The blank in the key keeps longer words that begin with z from being read as
                // this record.
                if (numbers(rest, v, iv) != 1) return bad();
                in.z = iv[0];
            } else {
                // Any other word ends the file; only a numeric rest is allowed.
                if (numbers(rest, v, iv) < 0) return bad();
                break;
            }
        }
        return true;
    }

    // "Error in .pha file :" with the file and the record.
    bool bad()
    {
        fail("Error in .pha file :" + name_ + " Directive :" + record_);
        return false;
    }

    void fail(const std::string& text)
    {
        msgreport(-1, text, 1);
        status_ = -1;
    }

private:
    // Asked before each new element is added, so the table never grows past kMaxPhaseElements.
    bool roomforelement(const PhaseInput& in)
    {
        if (static_cast<int>(in.elements.size()) < kMaxPhaseElements) return true;
        fail("Too many element types in phase #" + fmti(p_, 3) + " (at most " +
             std::to_string(kMaxPhaseElements) + "): " + name_);
        return false;
    }

    int p_;
    std::string name_;
    int& status_;
    std::string record_;
};

void phaseheading(int p, const std::string& name)
{
    const std::string rule = blanks(10) + std::string(42, '-');
    listline("");
    listline("");
    listline(rule);
    listline(blanks(10) + " Information about phase #" + fmti(p, 4));
    listline(blanks(10) + name);
    listline(rule);
    listline("");
}

void celllines(const std::array<double, 6>& c)
{
    listline("");
    listline(" Direct cell" + blanks(9) + "a =" + fmtf(c[0], 8, 3) + blanks(8) + "b =" + fmtf(c[1], 8, 3) +
             blanks(8) + "c =" + fmtf(c[2], 8, 3));
    listline(blanks(17) + "alpha =" + fmtf(c[3], 8, 3) + blanks(5) + "beta =" + fmtf(c[4], 8, 3) + blanks(4) +
             "gamma =" + fmtf(c[5], 8, 3));
}

// Where f', f'' and mu/rho of the phase in cellcont come from (X-rays).
std::string anomsource()
{
    const double lambda = wavecount.lambda1;
    std::string base = atcukalpha1(lambda)
                           ? "from the form-factor file at Cu K-alpha1"
                           : "interpolated in the table Belvoro.anm at lambda =" + fmtf(lambda, 9, 5) + " A";
    // -1 means that a scattering-factor file is in use, and its entries can carry their own
    // anomalous terms.
    if (datasettings.sfacfile != -1) return base;
    std::string named;
    // sfactab is used from entry 1, so a table of size 4 holds three elements. With anom set for
    // all three the file is the only source; with one set, that symbol is named and the others get
    // the base text.
    int count = 0;
    for (std::size_t i = 1; i < sfactab.size(); ++i)
        if (sfactab[i].anom) {
            named += (count++ == 0 ? "" : ", ") + sfactab[i].symbol;
        }
    if (count == 0) return base;
    if (count == static_cast<int>(sfactab.size()) - 1) return "from the scattering-factor file";
    return "from the scattering-factor file for " + named + "; the others " + base;
}

// The content and scattering-data tables of the phase in cellcont.
void contentlines()
{
    // With neutrons the scattering length, held in c, goes into an extra column of the first
    // table, and the table of the a and b constants is left out.
    const bool neutron = datasettings.neutron != 0;
    listline("");
    listline(blanks(15) + "Unit cell contents and scattering factor constants");
    listline("");
    listline("");
    std::string head = blanks(12) + "Atom" + blanks(6) + "Symbol" + blanks(3) + "Number in cell" + blanks(3) +
                       "Atomic number";
    if (neutron) head += blanks(3) + "  f  ";
    listline(head);
    for (int e = 1; e <= cellcont.ntypes; ++e) {
        const Cellcont::Element& el = cellcont.e(e);
        std::string row = blanks(10) + padto(el.name, 12) + blanks(2) + capital(sym2(el.symbol)) +
                          fmtf(el.natoms, 13, 2) + fmti(el.atomicno, 16);
        if (neutron) row += blanks(5) + fmtf(el.c, 8, 3);
        listline(row);
    }
    if (!neutron) {
        listline(blanks(20) + "f = sum (  a(i) * exp(-b(i)*s2)  )  i=1,4 + c ");
        listline("");
        std::string heads = blanks(7) + "a(1)";
        for (const char* h : {"b(1)", "a(2)", "b(2)", "a(3)", "b(3)", "a(4)", "b(4)"}) heads += blanks(4) + h;
        listline(heads + blanks(4) + " c");
        for (int e = 1; e <= cellcont.ntypes; ++e) {
            const Cellcont::Element& el = cellcont.e(e);
            std::string row = " " + sym2(el.symbol);
            for (int i = 0; i < 4; ++i) row += fmtf(el.a[static_cast<std::size_t>(i)], 8, 3) + fmtf(el.b[static_cast<std::size_t>(i)], 8, 3);
            listline(row + fmtf(el.c, 8, 3));
        }
    }
    listline("");
    listline("");
    listline(blanks(5) + " Anomalous scattering factors and Mass absorption coefficients");
    if (!neutron) listline(blanks(6) + anomsource());
    listline("");
    listline(blanks(3) + padto("", 5) + " f'" + blanks(4) + " f''" + blanks(3) + " mu/rho");
    for (int e = 1; e <= cellcont.ntypes; ++e) {
        const Cellcont::Element& el = cellcont.e(e);
        listline(" " + sym2(el.symbol) + fmtf(el.fprime, 8, 3) + fmtf(el.fdprime, 8, 3) + fmtf(el.murho, 10, 3));
    }
}

void atomlines(const std::vector<Atom>& atoms)
{
    listline("");
    listline("              Coordinate information ");
    listline("");
    listline("   type          x       y       z       Site     Occ.   B");
    listline("");
    for (const Atom& a : atoms)
        listline(blanks(5) + a.symbol + blanks(5) + fmtf(a.x, 8, 3) + fmtf(a.y, 8, 3) + fmtf(a.z, 8, 3) +
                 fmtf(a.site, 8, 3) + fmtf(a.occ, 8, 3) + fmtf(a.b, 11, 3));
}

// Puts the isotopes' scattering lengths into the constants of phase p's
// stored element records. False when list 3 holds no block p.
bool putisotopes(int p, const std::vector<Element>& isotopes)
{
    // loadatbase brings list 3 to the base of the store and contblock finds phase p's block in it,
    // giving its start and its number of elements.
    int first = 0, length = 0, start = 0, nelem = 0;
    if (!loadatbase(3, first, length) || !contblock(first, length, p, start, nelem)) return false;
    for (int i = 1; i <= nelem; ++i) {
        // Records of kL3Record words follow each other after the offset. The first word holds the
        // symbol and the word at r + 2 the constant that the isotope replaces.
        const int r = start + kL3Offset + (i - 1) * kL3Record;
        const std::string s = sym2(recio::unpack2(store.integer(r)));
        for (const Element& iso : isotopes)
            if (iso.symbol == s) store.setreal(r + 2, static_cast<float>(iso.count));
    }
    // The changed list is stored from where it was loaded, so top goes to its first word for
    // storelist and back to the base afterwards.
    store.top = first;
    storelist(3, length);
    store.top = store.base;
    return true;
}

// Steps of one phase after its records: stores lists 1, 2, 3 and 15 and
// lists them. checkonly: an earlier gap already failed the run; only the
// gaps of this phase are reported. False when the reading must end.
bool storephase(int p, const std::string& name, PhaseInput& in, bool& checkonly, int& status)
{
    PhaseReader reader(p, name, status);
    // A missing cell or symbol does not end the work on this phase, so one run can report both
    // gaps.
    if (!in.hascell) {
        msgreport(-1, "No cell parameters supplied for phase #" + fmti(p, 5), 1);
        status = -1;
    } else if (!checkonly) {
        std::array<double, 9> c{in.cell[0], in.cell[1], in.cell[2], in.cell[3], in.cell[4], in.cell[5], 0, 0, 0};
        wrcell(c, p);
        ldcell(p);
        // Lists the cell as ldcell loaded it back from the store, not the numbers from the file.
        celllines({phasecell(7), phasecell(8), phasecell(9), phasecell(10), phasecell(11), phasecell(12)});
    }
    if (!in.hassym) {
        msgreport(-1, "No space group symbol supplied for phase #" + fmti(p, 6), 1);
        status = -1;
    } else if (!checkonly && in.hascell) {
        // sgsymbol works on the symbol in symops and leaves the symmetry there for wrsym to store.
        // It comes before the site factors, which need the operators of this phase.
        symops.symbol = in.symbol;
        if (sgsymbol() != 0) {
            reader.fail("Error in .pha file :" + name + " Directive :" + in.symrecord);
            return false;
        }
        wrsym(p);
        int n = p;
        ldsym(n);
    }
    if (!in.hascont && in.atoms.empty()) {
        msgreport(-1, "No coordinates supplied for phase #" + fmti(p, 6), 1);
        status = -1;
        return false;
    }
    // status is shared by all phases, so one gap switches the rest of the run to checking: later
    // files are still read and their gaps reported, but nothing more is stored.
    if (status < 0) checkonly = true;
    if (checkonly) return true;

    // Site factors; with atoms, the numbers in the cell follow from them:
    // each atom adds G occ / m, G the general multiplicity, m its site order.
    sitesyminit(0);
    // With 4 operators, a lattice multiplicity of 1 and a centre of symmetry, G is 8. A fully
    // occupied atom on a site of order 2 then adds 8 * 1 / 2 = 4 atoms to its element and gets the
    // site factor 0.5.
    const double g = symcodes.nops * symcodes.lattmult * (symcodes.centric == 1 ? 2.0 : 1.0);
    // The numbers of a content record are used only in a phase without atoms. Otherwise they are
    // dropped, and an element with no atom of its own stays in the list with a count of 0.
    if (!in.atoms.empty())
        for (Element& e : in.elements) e.count = 0.0;
    for (Atom& a : in.atoms) {
        Siteops ops;
        double pin[11] = {a.x, a.y, a.z, 0, 0, 0, 0, 0, 0, 0, 0};
        double pout[11] = {};
        int codes[10] = {};
        sitesym(ops, pin, pout, codes, 1);
        // Keeps an order of 0 out of the two divisions below.
        const int m = std::max(codes[9], 1);
        a.site = 1.0 / m;
        // findelement cannot return 0 here, because reading a coordinate record put the atom's
        // symbol into the table.
        in.elements[static_cast<std::size_t>(findelement(in.elements, a.symbol) - 1)].count += g * a.occ / m;
    }

    // List 3 in the order of the form-factor file.
    cellcont.ntypes = static_cast<int>(in.elements.size());
    for (int e = 1; e <= cellcont.ntypes; ++e) {
        // Two blanks fill the two-character symbol up to four.
        cellcont.e(e).symbol = in.elements[static_cast<std::size_t>(e - 1)].symbol + "  ";
        cellcont.e(e).natoms = in.elements[static_cast<std::size_t>(e - 1)].count;
    }
    cellcont.z = in.z;
    cellcont.mu = 0.0;
    cellcont.radius = 0.0;
    int st = 0;
    // The content goes to list 3 and is loaded back, so the tables and atom types below follow the
    // stored order and not the order of the phase file.
    wrcontent(wavecount.lambda1, st, p);
    if (st < 0) {
        status = -1;
        return false;
    }
    int n = p;
    ldcontent(n);
    // The user's factors go in once list 3 of this phase exists, and the phase is loaded again so
    // that cellcont shows them.
    if (datasettings.sfacfile == -1) {
        phasesfac(p, st);
        if (st < 0) {
            status = -1;
            return false;
        }
        n = p;
        ldcontent(n);
    }
    bsfflush();

    // Neutron isotopes: their lengths replace those of their elements.
    if (datasettings.neutron == 1 && !in.isotopes.empty()) {
        // Every isotope has to match an element of the phase before any length is replaced, so an
        // unknown symbol leaves list 3 as it was.
        for (const Element& iso : in.isotopes) {
            bool known = false;
            for (int e = 1; e <= cellcont.ntypes; ++e) known = known || sym2(cellcont.e(e).symbol) == iso.symbol;
            if (!known) {
                msgreport(-1,
                          "Atom type " + iso.symbol + " not expected." + " Check isotope directive in the input phase #" +
                              fmti(p, 6),
                          1);
                status = -1;
                return false;
            }
        }
        putisotopes(p, in.isotopes);
        // The new lengths can change the order of the sizes, so the records are sorted again. This
        // has to happen before the atom types are set below.
        phaseatoms(p);
        n = p;
        ldcontent(n);
    }

    contentlines();
    phatomcount[p] = static_cast<int>(in.atoms.size());
    atomlines(in.atoms);

    // Atom types: 100 times the position of the element in list 3.
    for (std::size_t i = 0; i < in.atoms.size(); ++i) {
        const Atom& a = in.atoms[i];
        int pos = 0;
        // Finds the element's place in the final list 3: an atom of its second element gets type
        // 200. Sorting list 3 after this point would make the codes point to other elements.
        for (int e = 1; e <= cellcont.ntypes && pos == 0; ++e)
            if (sym2(cellcont.e(e).symbol) == a.symbol) pos = e;
        const int k = static_cast<int>(i) + 1;
        atomtab.type(k) = 100 * pos;
        atomtab.par(k, 1) = a.x;
        atomtab.par(k, 2) = a.y;
        atomtab.par(k, 3) = a.z;
        atomtab.par(k, 4) = a.site;
        atomtab.par(k, 5) = a.occ;
        atomtab.b(k) = a.b;
        atomtab.label(k) = std::string(8, ' '); // a phase file gives no labels
    }
    viewsettings = Viewsettings{};
    wrcoord(static_cast<int>(in.atoms.size()), p);
    int natoms = 0;
    n = p;
    ldcoord(natoms, n);
    return true;
}

} // namespace

// Reads pairs of symbol and number, using up line as it goes. "fe 4 o 8" gives the symbols "fe"
// and "o " with 4 and 8, and returns 2. An empty line returns 0, a symbol without a valid number
// -1; the vectors may then already hold the pairs before it.
int rdcontents(std::string& line, std::vector<std::string>& symbols, std::vector<double>& numbers)
{
    symbols.clear();
    numbers.clear();
    int count = 0;
    for (;;) {
        const std::string sym = firstword(line);
        if (sym.empty()) return count;
        if (line.empty()) return -1;
        ++count;
        const std::string num = firstword(line);
        std::array<double, kMaxNumbers> v{};
        std::array<int, kMaxNumbers> iv{};
        // The leading :: is needed, because the parameter numbers hides the function of that name.
        if (::numbers(num, v, iv) != 1) return -1;
        symbols.push_back(sym2(sym));
        numbers.push_back(v[0]);
        if (line.empty()) return count;
    }
}

// Puts the symbol into lower case and writes a cubic "-3" in the third place as "3".
void symfield(std::array<char, 16>& symbol)
{
    std::string s(symbol.begin(), symbol.end());
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Dropping the minus shortens the text by one, and the blank at the end brings it back to 16.
    // "f d -3 m" becomes "f d 3 m".
    if (s[4] == '-' && s[5] == '3') s = s.substr(0, 4) + "3" + s.substr(6) + " ";
    std::copy(s.begin(), s.begin() + 16, symbol.begin());
}

// Shell sort of the first n keys in ascending order; every move of a key is repeated in companion,
// so the pairs stay together. Both spans must hold at least n values.
void shellsrt(std::span<double> keys, std::span<int> companion, int n)
{
    if (n < 2) return;
    // Sets the first gap from the power of two, at least 4, that is not below n. For n = 10, g is
    // 16 and gap starts at min(10, 11) = 10; halving gives passes with 5, 2 and 1. The last pass,
    // with gap 1, is the one that completes the order.
    int g = 4;
    while (g < n) g *= 2;
    int gap = std::min(n, 3 * g / 4 - 1);
    do {
        gap /= 2;
        if (gap < 1) break;
        for (int i = gap; i < n; ++i) {
            const double k = keys[static_cast<std::size_t>(i)];
            const int c = companion[static_cast<std::size_t>(i)];
            int j = i;
            // Only a strictly greater key is moved, so equal keys are not shifted past each other
            // within a pass.
            while (j >= gap && keys[static_cast<std::size_t>(j - gap)] > k) {
                keys[static_cast<std::size_t>(j)] = keys[static_cast<std::size_t>(j - gap)];
                companion[static_cast<std::size_t>(j)] = companion[static_cast<std::size_t>(j - gap)];
                j -= gap;
            }
            keys[static_cast<std::size_t>(j)] = k;
            companion[static_cast<std::size_t>(j)] = c;
        }
    } while (gap >= 2);
}

// Sorts the element records of phase p in list 3 by the size of their constant, smallest first,
// stores the list and loads the phase again. cellcont must hold phase p on entry, since z, mu and
// radius are written from it. Returns false when the list or the block is not there.
bool phaseatoms(int p)
{
    int first = 0, length = 0, start = 0, nelem = 0;
    if (!loadatbase(3, first, length) || !contblock(first, length, p, start, nelem)) return false;
    const int rec0 = start + kL3Offset;
    std::vector<double> keys(static_cast<std::size_t>(nelem));
    std::vector<int> order(static_cast<std::size_t>(nelem));
    std::vector<std::uint32_t> words(static_cast<std::size_t>(nelem * kL3Record));
    for (int i = 0; i < nelem; ++i) {
        // The absolute value is the key, because neutron scattering lengths can be negative: -3.7
        // sorts before 9.5.
        keys[static_cast<std::size_t>(i)] = std::fabs(store.real(rec0 + i * kL3Record + 2));
        order[static_cast<std::size_t>(i)] = i;
    }
    // The records are copied out first. Moving them within the store would overwrite some that are
    // still to be placed.
    if (nelem > 0) std::memcpy(words.data(), store.at(rec0, nelem * kL3Record), words.size() * 4);
    shellsrt(keys, order, nelem);
    for (int i = 0; i < nelem; ++i)
        std::memcpy(store.at(rec0 + i * kL3Record, kL3Record),
                    words.data() + static_cast<std::size_t>(order[static_cast<std::size_t>(i)] * kL3Record),
                    kL3Record * 4);
    const int close = rec0 + nelem * kL3Record + 1; // after the unset word
    store.setreal(close, static_cast<float>(cellcont.z));
    store.setreal(close + 1, static_cast<float>(cellcont.mu));
    store.setreal(close + 2, static_cast<float>(cellcont.radius));
    // storelist takes the list from top, so top is set to its first word and afterwards returned
    // to the base.
    store.top = first;
    storelist(3, length);
    store.top = store.base;
    int n = p;
    ldcontent(n);
    return true;
}

void rdphase(int& status)
{
    status = 0;
    const ClickWait clickwait; // the messages of the phase files wait for a click
    const int unit = unitnos.datafile;
    // Declared outside the loop, so a gap in phase 1 keeps phase 2 and the following ones from
    // being stored.
    bool checkonly = false;

    for (int p = 1; p <= phasefiles.count; ++p) {
        const std::string name = trimmed(phasefiles.name[p]);
        phaseheading(p, name);
        int ierr = 0;
        if (opnseq(unit, name, 0, 2, 1, ierr) != 0) {
            listline(openline(ierr, name));
            msgreport(-1, opentext("the phase file", name, ierr), 1);
            status = -1;
            break;
        }
        PhaseInput in;
        PhaseReader reader(p, name, status);
        const bool ok = reader.records(unit, in);
        // Closed before the result is looked at, so the unit is free for the next file and also
        // after a bad record.
        recio::closeunit(unit);
        if (!ok || !storephase(p, name, in, checkonly, status)) {
            status = -1;
            break;
        }
    }
    // Reached after a break as well, so the store is left with its top at the base whether the
    // reading succeeded or failed.
    store.top = store.base;
}
