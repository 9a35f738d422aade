// CIF import: rdicsdcif and rdcsdcif, one reader with two title styles.
//
// Sections: symmetry operators and their sets; the settings the symbol
// interpreter expresses and the change of setting; reading one data block
// (title, cell, symmetry, atoms); writing the phase files; the entry points.

#include "datain/cifimport.hpp"

#include "datain/rdphase.hpp"

#include "base/runctl.hpp"
#include "base/text.hpp"
#include "platform/recio.hpp"
#include "store/spacegroup.hpp"

#include <gemmi/cif.hpp>
#include <gemmi/elem.hpp>
#include <gemmi/numb.hpp>
#include <gemmi/symmetry.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Source { icsd, csd };

// A refused import: the line of the CIF file (0 when none) and the reason.
struct Refusal {
    int line = 0;
    std::string reason;
};

[[noreturn]] void refuse(int line, std::string reason)
{
    throw Refusal{line, std::move(reason)};
}

std::string lowered(std::string s)
{
    lowcase(s, static_cast<int>(s.size()));
    return s;
}

std::string trimmed(const std::string& s)
{
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// ---------------------------------------------------------------------------
// Symmetry operators: x -> R x + t, with t in twenty-fourths of the cell
// edges, reduced to 0..23. A space group is the set of all its operators,
// the lattice centrings included.

constexpr int kDen = 24;

struct Symop {
    std::array<std::array<int, 3>, 3> r{};
    std::array<int, 3> t{};
    auto operator<=>(const Symop&) const = default;
};
using Opset = std::set<Symop>;

int reduced(int t)
{
    return ((t % kDen) + kDen) % kDen;
}

Symop product(const Symop& a, const Symop& b)
{
    Symop c;
    for (int i = 0; i < 3; ++i) {
        int t = a.t[i];
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) c.r[i][j] += a.r[i][k] * b.r[k][j];
            t += a.r[i][j] * b.t[j];
        }
        c.t[i] = reduced(t);
    }
    return c;
}

bool closed(const Opset& ops)
{
    for (const Symop& a : ops)
        for (const Symop& b : ops)
            if (!ops.count(product(a, b))) return false;
    return !ops.empty();
}

Symop fromop(const gemmi::Op& op)
{
    Symop s;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) s.r[i][j] = op.rot[i][j] / gemmi::Op::DEN;
        s.t[i] = reduced(op.tran[i] * kDen / gemmi::Op::DEN);
    }
    return s;
}

gemmi::Op togemmi(const Symop& s)
{
    gemmi::Op op;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) op.rot[i][j] = s.r[i][j] * gemmi::Op::DEN;
        op.tran[i] = s.t[i] * gemmi::Op::DEN / kDen;
    }
    return op;
}

Opset fromgemmi(const gemmi::GroupOps& ops)
{
    Opset set;
    for (const gemmi::Op& op : ops.all_ops_sorted()) set.insert(fromop(op));
    return set;
}

// ---------------------------------------------------------------------------
// Settings the symbol interpreter expresses.

// A symbol as the phase file holds it: lower case, blanks squeezed, 16
// characters as the phase reader's symfield leaves them (a cubic "-3"
// written "3"), trailing blanks cut. Empty when the checker refuses it.
std::string phasesymbol(const std::string& hm)
{
    std::string text = lowered(hm);
    text.resize(std::max<std::size_t>(text.size(), 80), ' ');
    int one = 1;
    int status = 0;
    sgcheck(text, 80, one, status);
    if (status != 0) return "";
    std::array<char, 16> cells{};
    std::copy_n(text.begin(), 16, cells.begin());
    symfield(cells);
    std::string sym(cells.begin(), cells.end());
    sym.erase(sym.find_last_not_of(' ') + 1);
    return sym;
}

struct Interpreted {
    std::string symbol;
    Opset ops;
    int family = 0;
};

// The group the interpreter builds from a phase-file symbol; nothing when it
// names none. The interpreter's storage is left as it was.
std::optional<Interpreted> interpreted(const std::string& symbol)
{
    if (symbol.size() < 2 || !sgnamesgroup(symbol)) return std::nullopt;
    const Symops savedops = symops;
    const Symcodes savedcodes = symcodes;
    symops.symbol.fill(' ');
    std::copy_n(symbol.begin(), std::min<std::size_t>(symbol.size(), 16), symops.symbol.begin());
    std::optional<Interpreted> out;
    if (sginterp(-1, 0, nullptr) == 0) {
        out = Interpreted{symbol, {}, symops.family};
        for (int n = 1; n <= symops.count; ++n)
            for (const auto& c : latticetranslations(symbol[0])) {
                Symop s;
                for (int i = 0; i < 3; ++i) {
                    for (int j = 0; j < 3; ++j) s.r[i][j] = symops.rot(n, i + 1, j + 1);
                    s.t[i] = reduced(static_cast<int>(std::lround(symops.trans(n, i + 1) * kDen)) + c[i]);
                }
                out->ops.insert(s);
            }
    }
    symops = savedops;
    symcodes = savedcodes;
    return out;
}

// The cell refinement takes a monoclinic group with its unique axis b.
bool uniqueaxisb(const Interpreted& g)
{
    if (g.family != 2) return true;
    return std::all_of(g.ops.begin(), g.ops.end(), [](const Symop& s) {
        return s.r[0][0] == s.r[2][2] && s.r[0][1] == 0 && s.r[1][0] == 0 && s.r[1][2] == 0 && s.r[2][1] == 0 &&
               s.r[0][2] == 0 && s.r[2][0] == 0;
    });
}

// "P 1 21/c 1" -> "P 21/c": the short monoclinic symbol, or "".
std::string shortmonoclinic(const std::string& hm)
{
    std::vector<std::string> parts;
    std::string word;
    for (std::size_t i = 0; i <= hm.size(); ++i) {
        if (i == hm.size() || hm[i] == ' ') {
            if (!word.empty()) parts.push_back(word);
            word.clear();
        } else {
            word += hm[i];
        }
    }
    if (parts.size() == 4 && parts[1] == "1" && parts[3] == "1") return parts[0] + " " + parts[2];
    return "";
}

// The symbols worth trying for a group: the CIF's own, then every setting of
// its number in gemmi's table (the short monoclinic form before the full).
std::vector<Interpreted> candidates(const std::string& cifsymbol, int number)
{
    std::vector<std::string> names{cifsymbol};
    for (const gemmi::SpaceGroup& sg : gemmi::spacegroup_tables::main) {
        if (sg.number != number) continue;
        names.push_back(shortmonoclinic(sg.hm));
        names.push_back(sg.hm);
    }
    std::vector<Interpreted> out;
    std::set<std::string> seen;
    for (const std::string& name : names) {
        const std::string sym = name.empty() ? "" : phasesymbol(name);
        if (sym.empty() || !seen.insert(sym).second) continue;
        if (auto g = interpreted(sym); g && uniqueaxisb(*g)) out.push_back(std::move(*g));
    }
    return out;
}

using Matrix = std::array<std::array<double, 3>, 3>;

Matrix inverse(const Matrix& m)
{
    Matrix inv{};
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            inv[j][i] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det;
        }
    return inv;
}

// A change of setting: new basis vectors a'_i = sum_j m[i][j] a_j and an
// origin shift; coordinates go x' = n x + shift with n = (m^T)^-1.
struct Change {
    std::array<std::array<int, 3>, 3> m{};
    Matrix n{};
    std::array<int, 3> shift{}; // twenty-fourths
    bool identity() const
    {
        return m == decltype(m){{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}} && shift == std::array<int, 3>{};
    }
};

// The axis changes tried: none, the cyclic permutations (a unique axis c or
// a becomes b), the others with one axis reversed to keep the hand, and
// rhombohedral to hexagonal axes (obverse).
std::vector<Change> axischanges()
{
    using M = std::array<std::array<int, 3>, 3>;
    const std::vector<M> ms = {
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},  {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
        {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},  {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},
        {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}}, {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}},
        {{{1, -1, 0}, {0, 1, -1}, {1, 1, 1}}},
    };
    std::vector<Change> out;
    for (const M& m : ms) {
        Change c;
        c.m = m;
        Matrix mt{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) mt[i][j] = m[j][i];
        c.n = inverse(mt);
        out.push_back(c);
    }
    return out;
}

// The CIF's group in the changed setting; nothing when the change does not
// keep the operators whole (integer rotations, translations in 24ths).
std::optional<Opset> changed(const Opset& ops, const Change& c)
{
    auto whole = [](double v, int& out) {
        out = static_cast<int>(std::lround(v));
        return std::abs(v - out) < 1e-6;
    };
    // Lattice translations of the old basis that the new one sees as centrings.
    std::set<std::array<int, 3>> lattice{{0, 0, 0}};
    for (int j = 0; j < 3; ++j) {
        std::array<int, 3> v{};
        for (int i = 0; i < 3; ++i)
            if (!whole(c.n[i][j] * kDen, v[i])) return std::nullopt;
        for (int i = 0; i < 3; ++i) v[i] = reduced(v[i]);
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& l : std::set<std::array<int, 3>>(lattice)) {
                const std::array<int, 3> s{reduced(l[0] + v[0]), reduced(l[1] + v[1]), reduced(l[2] + v[2])};
                grew = lattice.insert(s).second || grew;
            }
        }
    }
    Opset out;
    for (const Symop& op : ops) {
        Symop s;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double v = 0;
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l) v += c.n[i][k] * op.r[k][l] * c.m[j][l];
                if (!whole(v, s.r[i][j])) return std::nullopt;
            }
        for (int i = 0; i < 3; ++i) {
            double v = c.shift[i];
            for (int j = 0; j < 3; ++j) v += c.n[i][j] * op.t[j] - s.r[i][j] * c.shift[j];
            if (!whole(v, s.t[i])) return std::nullopt;
        }
        for (const auto& l : lattice) {
            Symop lt = s;
            for (int i = 0; i < 3; ++i) lt.t[i] = reduced(s.t[i] + l[i]);
            out.insert(lt);
        }
    }
    return out;
}

std::set<std::array<std::array<int, 3>, 3>> rotations(const Opset& ops)
{
    std::set<std::array<std::array<int, 3>, 3>> out;
    for (const Symop& s : ops) out.insert(s.r);
    return out;
}

struct Setting {
    Interpreted group;
    Change change;
};

// The first candidate whose operators are the CIF's own, in the CIF's
// setting or after the smallest change of axes and origin.
std::optional<Setting> findsetting(const Opset& cifops, const std::vector<Interpreted>& cands)
{
    std::vector<std::array<int, 3>> shifts;
    for (int x = 0; x < kDen; x += 3)
        for (int y = 0; y < kDen; y += 3)
            for (int z = 0; z < kDen; z += 3) shifts.push_back({x, y, z});
    auto size = [](const std::array<int, 3>& s) {
        int n = 0;
        for (int v : s) n += std::min(v, kDen - v);
        return n;
    };
    std::stable_sort(shifts.begin(), shifts.end(), [&](const auto& a, const auto& b) { return size(a) < size(b); });
    for (Change c : axischanges()) {
        const std::optional<Opset> turned = changed(cifops, c);
        if (!turned) continue;
        const auto rots = rotations(*turned);
        std::vector<const Interpreted*> alike;
        for (const Interpreted& g : cands)
            if (g.ops.size() == turned->size() && rotations(g.ops) == rots) alike.push_back(&g);
        if (alike.empty()) continue;
        for (const auto& s : shifts) {
            c.shift = s;
            const std::optional<Opset> moved = changed(cifops, c);
            if (!moved) continue;
            for (const Interpreted* g : alike)
                if (g->ops == *moved) return Setting{*g, c};
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Reading one data block.

using Cell = std::array<double, 6>;

struct Atom {
    std::string label, element;
    std::string field; // the element as the phase file's A3 field holds it
    int line = 0; // of its row in the CIF file
    double x = 0, y = 0, z = 0, b = 1.0, occ = 1.0;
};

struct Structure {
    std::string title;
    Cell cell{};
    int z = 0;
    std::string symbol;
    std::vector<Atom> atoms;
    bool occupancy = false; // the atom loop gives occupancies
    std::vector<std::string> defaultb;
    // Lines of the items that place the records (0: not written).
    int cellline = 0, zline = 0, spaceline = 0, atomline = 0;
};

// Whether a cell has the metric its crystal family requires: equal edges
// within 0.1 %, angles within 0.05 degrees of 90 or 120.
bool cellfitsfamily(const Cell& c, int family)
{
    auto same = [](double x, double y) { return std::abs(x - y) <= 1e-3 * std::max(std::abs(x), std::abs(y)); };
    auto angle = [](double x, double want) { return std::abs(x - want) <= 0.05; };
    const bool right = angle(c[3], 90) && angle(c[4], 90) && angle(c[5], 90);
    switch (family) {
    case 2: return angle(c[3], 90) && angle(c[5], 90);
    case 3: return right;
    case 4: return right && same(c[0], c[1]);
    case 5: return same(c[0], c[1]) && angle(c[3], 90) && angle(c[4], 90) && angle(c[5], 120);
    case 6: return right && same(c[0], c[1]) && same(c[0], c[2]);
    default: return true;
    }
}

const char* const kFamilyNames[] = {"",           "triclinic", "monoclinic", "orthorhombic",
                                    "tetragonal", "hexagonal", "cubic"};

// The metric tensor of a cell and back.
Matrix metric(const Cell& c)
{
    const double deg = std::numbers::pi / 180;
    const double ca = std::cos(c[3] * deg), cb = std::cos(c[4] * deg), cg = std::cos(c[5] * deg);
    return {{{c[0] * c[0], c[0] * c[1] * cg, c[0] * c[2] * cb},
             {c[0] * c[1] * cg, c[1] * c[1], c[1] * c[2] * ca},
             {c[0] * c[2] * cb, c[1] * c[2] * ca, c[2] * c[2]}}};
}

Cell cellof(const Matrix& g)
{
    const double deg = 180 / std::numbers::pi;
    const double a = std::sqrt(g[0][0]), b = std::sqrt(g[1][1]), c = std::sqrt(g[2][2]);
    return {a, b, c, std::acos(g[1][2] / (b * c)) * deg, std::acos(g[0][2] / (a * c)) * deg,
            std::acos(g[0][1] / (a * b)) * deg};
}

class Blockreader {
public:
    Blockreader(Source src, gemmi::cif::Block& block, const std::vector<std::string>& lines)
        : src_(src), block_(block), lines_(lines)
    {
    }

    // Whether the block holds a structure at all: a cell or atom sites.
    bool isstructure() const
    {
        return block_.find_values("_cell_length_a").item() || block_.find_loop_item("_atom_site_fract_x");
    }

    Structure read();

private:
    struct Value {
        const std::string* text = nullptr;
        int line = 0;
    };
    Value value(const std::string& tag) const;
    double number(const std::string& tag, bool needed, double otherwise) const;
    std::string title() const;
    void readcell(Structure& st) const;
    int hmsymbol(std::string& cifsymbol, std::string& hm) const;
    Opset loopops(int& line) const;
    Opset hallops(std::string& setting, int& line) const;
    Opset readsymmetry(std::string& cifsymbol, std::string& setting, int& groupno, int& line) const;
    void setsymmetry(Structure& st);
    void readatoms(Structure& st) const;
    Atom readatom(const gemmi::cif::Loop& loop, std::size_t row, const Structure& st) const;
    std::optional<double> anisob(const std::string& label, const Cell& cell) const;
    int linefrom(int from, const std::string& text, bool word) const;
    void readz(Structure& st) const;

    Source src_;
    gemmi::cif::Block& block_;
    const std::vector<std::string>& lines_;
    Change change_; // the change of setting applied to cell and atoms
};

Blockreader::Value Blockreader::value(const std::string& tag) const
{
    gemmi::cif::Column col = block_.find_values(tag);
    if (!col.item() || col.length() == 0) return {};
    // A loop's item starts at its "loop_": the tag's own line is named.
    const int line = col.item()->line_number;
    return {&col[0], col.item()->type == gemmi::cif::ItemType::Loop ? linefrom(line, tag, true) : line};
}

// A number item: NaN (or `otherwise` when not needed) when absent or
// unknown; a value that is no number is an error.
double Blockreader::number(const std::string& tag, bool needed, double otherwise) const
{
    const Value v = value(tag);
    if (!v.text || gemmi::cif::is_null(*v.text)) {
        if (needed) refuse(v.line, tag + " missing or unknown");
        return otherwise;
    }
    const double x = gemmi::cif::as_number(*v.text);
    if (std::isnan(x)) refuse(v.line, tag + " is not a number: " + *v.text);
    return x;
}

// First line of a name (a text field may run over several lines).
std::string firstline(const std::string& text)
{
    std::string s = gemmi::cif::as_string(text);
    const std::size_t start = s.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return "";
    s = s.substr(start);
    return trimmed(s.substr(0, s.find('\n')));
}

std::string Blockreader::title() const
{
    auto named = [&](std::initializer_list<const char*> tags) {
        // The first of these items in the file.
        std::string out;
        int at = 0;
        for (const char* tag : tags) {
            const Value v = value(tag);
            if (!v.text || gemmi::cif::is_null(*v.text)) continue;
            const std::string name = firstline(*v.text);
            if (!name.empty() && (out.empty() || v.line < at)) {
                out = name;
                at = v.line;
            }
        }
        return out;
    };
    auto code = [&](const char* tag, const char* db) {
        const Value v = value(tag);
        if (!v.text || gemmi::cif::is_null(*v.text)) return std::string();
        const std::string text = "  (" + gemmi::cif::as_string(*v.text).substr(0, 17) + " - " + db + ")";
        return text.substr(0, 20);
    };
    std::string name = named({"_chemical_name_mineral", "_chemical_name_systematic"});
    if (name.empty()) name = named({"_chemical_name_common", "_chemical_formula_sum"});
    if (name.empty()) name = block_.name;
    if (src_ == Source::csd) {
        const Value v = value("_database_code_CSD");
        if (v.text && !gemmi::cif::is_null(*v.text))
            return lowered(gemmi::cif::as_string(*v.text)) + code("_database_code_CSD", "CSD");
        return lowered(name);
    }
    return lowered(name) + code("_database_code_ICSD", "ICSD");
}

void Blockreader::readcell(Structure& st) const
{
    static const char* const names[] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                        "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
    for (int i = 0; i < 6; ++i) {
        // Angles left out are 90 degrees, as the CIF dictionary has it.
        st.cell[i] = number(names[i], i < 3, 90.0);
        st.cellline = std::max(st.cellline, value(names[i]).line);
    }
    if (!cellspans(st.cell)) refuse(st.cellline, "the cell spans no volume");
}

// The H-M symbol as given, its setting suffix apart: hm gets the suffix in
// gemmi's form (":H", ":R", ":1", ":2"). ICSD writes it after a blank:
// "R -3 c H", "F d -3 m Z" (origin 2), "S" (origin 1). Returns its line.
int Blockreader::hmsymbol(std::string& cifsymbol, std::string& hm) const
{
    int line = 0;
    for (const char* tag : {"_space_group_name_H-M_alt", "_symmetry_space_group_name_H-M"}) {
        const Value v = value(tag);
        if (!v.text || gemmi::cif::is_null(*v.text)) continue;
        cifsymbol = trimmed(gemmi::cif::as_string(*v.text));
        line = v.line;
        break;
    }
    hm = cifsymbol;
    if (const std::size_t colon = hm.find(':'); colon != std::string::npos) {
        cifsymbol = trimmed(hm.substr(0, colon));
    } else if (hm.size() > 4 && hm[hm.size() - 2] == ' ') {
        static const std::map<char, const char*> suffixes = {{'h', ":H"}, {'r', ":R"}, {'s', ":1"}, {'z', ":2"}};
        const auto s = suffixes.find(static_cast<char>(std::tolower(static_cast<unsigned char>(hm.back()))));
        if (s != suffixes.end()) {
            cifsymbol = trimmed(hm.substr(0, hm.size() - 2));
            hm = cifsymbol + s->second;
        }
    }
    return line;
}

// The operators of the symmetry-operator loop (none without one); line
// becomes the line of its tag.
Opset Blockreader::loopops(int& line) const
{
    Opset ops;
    for (const char* tag : {"_space_group_symop_operation_xyz", "_symmetry_equiv_pos_as_xyz"}) {
        gemmi::cif::Column col = block_.find_values(tag);
        if (!col.item()) continue;
        line = linefrom(col.item()->line_number, tag, true);
        for (const std::string& xyz : col) {
            // A crystallographic operator: whole rotation entries, determinant 1 or -1.
            bool whole = false;
            try {
                const gemmi::Op op = gemmi::parse_triplet(gemmi::cif::as_string(xyz));
                whole = std::all_of(op.rot.begin(), op.rot.end(), [](const auto& row) {
                    return std::all_of(row.begin(), row.end(), [](int v) { return v % gemmi::Op::DEN == 0; });
                }) && std::abs(op.det_rot()) == gemmi::Op::DEN * gemmi::Op::DEN * gemmi::Op::DEN;
                if (whole) ops.insert(fromop(op));
            } catch (const std::exception&) {
            }
            if (!whole)
                refuse(linefrom(line, xyz, false), "symmetry operator '" + gemmi::cif::as_string(xyz) + "' is not an operator");
        }
        // No space group has more operators than F m -3 m.
        if (ops.size() > 192) refuse(line, "more symmetry operators than any space group has");
        if (!closed(ops)) refuse(line, "the symmetry operators do not form a group");
        break;
    }
    return ops;
}

// The group of the Hall symbol (none without one).
Opset Blockreader::hallops(std::string& setting, int& line) const
{
    for (const char* tag : {"_space_group_name_Hall", "_symmetry_space_group_name_Hall"}) {
        const Value v = value(tag);
        if (!v.text || gemmi::cif::is_null(*v.text)) continue;
        const std::string hall = gemmi::cif::as_string(*v.text);
        line = v.line;
        setting = "Hall symbol " + hall;
        try {
            gemmi::GroupOps group = gemmi::generators_from_hall(hall.c_str());
            group.add_missing_elements();
            return fromgemmi(group);
        } catch (const std::exception&) {
            refuse(v.line, "Hall symbol '" + hall + "' not understood");
        }
    }
    return {};
}

// The CIF's group: the operator loop, else the Hall symbol, else the H-M
// symbol. cifsymbol is the H-M symbol as given (without its setting
// suffix), setting the name of the setting for messages, groupno the
// group's number in the tables (0 when unknown), line the line of the item
// used.
Opset Blockreader::readsymmetry(std::string& cifsymbol, std::string& setting, int& groupno, int& line) const
{
    std::string hm;
    const int hmline = line = hmsymbol(cifsymbol, hm);
    setting = hm;
    Opset ops = loopops(line);
    if (!ops.empty()) setting = "the symmetry operators of the CIF";
    // A loop of the identity alone beside a symbol says nothing: some writers
    // give only "x,y,z" there.
    const bool symbolgiven = !hm.empty() || value("_space_group_name_Hall").text ||
                             value("_symmetry_space_group_name_Hall").text;
    if (ops.size() == 1 && symbolgiven) ops.clear();
    if (ops.empty()) ops = hallops(setting, line);
    if (ops.empty() && !hm.empty()) {
        line = hmline;
        // The cell's angles tell hexagonal from rhombohedral axes for an R symbol without suffix.
        const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_name(
            hm, number("_cell_angle_alpha", false, 90), number("_cell_angle_gamma", false, 90));
        if (sg) {
            ops = fromgemmi(sg->operations());
        } else if (const auto own = interpreted(phasesymbol(hm))) {
            // A symbol of the program's own grammar ('p n 3'): the group it builds.
            ops = own->ops;
        } else {
            refuse(line, "space-group symbol '" + hm + "' names no space group");
        }
    }
    if (ops.empty()) refuse(0, "no space group: no symmetry operators, Hall or H-M symbol");
    std::vector<gemmi::Op> all;
    for (const Symop& s : ops) all.push_back(togemmi(s));
    const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_ops(gemmi::split_centering_vectors(all));
    groupno = sg ? sg->number : 0;
    if (sg) setting = sg->xhm();
    return ops;
}

// The setting written: the CIF's group as a symbol of the interpreter,
// moving cell and atoms when only another setting of it has one.
void Blockreader::setsymmetry(Structure& st)
{
    std::string cifsymbol, setting;
    int number = 0, line = 0;
    const Opset ops = readsymmetry(cifsymbol, setting, number, line);
    st.spaceline = line;
    const std::optional<Setting> found = findsetting(ops, candidates(cifsymbol, number));
    if (!found)
        refuse(line, "the setting " + setting +
                         " has no space-group symbol of the phase file; transform the structure to the "
                         "standard setting of its group and import it again");
    change_ = found->change;
    st.symbol = found->group.symbol;
    if (!found->change.identity()) {
        Matrix m{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] = found->change.m[i][j];
        const Matrix g = metric(st.cell);
        Matrix turned{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l) turned[i][j] += m[i][k] * g[k][l] * m[j][l];
        st.cell = cellof(turned);
    }
    if (!cellfitsfamily(st.cell, found->group.family)) {
        char cell[96];
        std::snprintf(cell, sizeof cell, "%.4f %.4f %.4f %.3f %.3f %.3f", st.cell[0], st.cell[1], st.cell[2],
                      st.cell[3], st.cell[4], st.cell[5]);
        refuse(line, std::string("the cell ") + cell + " contradicts the " + kFamilyNames[found->group.family] +
                         " group " + st.symbol);
    }
}

// The element of a type symbol or label: its leading letters ("Si4+" Si,
// "O2-" O, "Ca1" Ca), two when they name an element, else one.
std::string elementof(const std::string& text)
{
    std::size_t letters = 0;
    while (letters < text.size() && letters < 3 && std::isalpha(static_cast<unsigned char>(text[letters]))) ++letters;
    for (std::size_t n = std::min<std::size_t>(letters, 2); n >= 1; --n) {
        const std::string el = text.substr(0, n);
        if (n == 2 && letters > 2) continue; // "Xyz2+": three letters name no element
        if (gemmi::find_element(el.c_str()) != gemmi::El::X) return el;
    }
    return "";
}

// The first line from `from` on that starts with the word `word` (a tag of
// a loop, the label of a row), or holds `text` when word is false; `from`
// when none does.
int Blockreader::linefrom(int from, const std::string& text, bool word) const
{
    for (std::size_t n = static_cast<std::size_t>(std::max(from, 1)); n <= lines_.size(); ++n) {
        const std::string line = trimmed(lines_[n - 1]);
        if (!word && line.find(text) != std::string::npos) return static_cast<int>(n);
        if (word && line.rfind(text, 0) == 0 &&
            (line.size() == text.size() || std::isspace(static_cast<unsigned char>(line[text.size()]))))
            return static_cast<int>(n);
    }
    return from;
}

// B of the anisotropic loop's equivalent isotropic U:
// U_eq = 1/3 sum_ij U_ij a*_i a*_j a_i.a_j, B = 8 pi^2 U_eq.
std::optional<double> Blockreader::anisob(const std::string& label, const Cell& cell) const
{
    const gemmi::cif::Item* item = block_.find_loop_item("_atom_site_aniso_label");
    if (!item) return std::nullopt;
    const gemmi::cif::Loop& loop = item->loop;
    for (const char* kind : {"U", "B"}) {
        std::array<int, 6> col{};
        static const char* const ij[] = {"11", "22", "33", "12", "13", "23"};
        for (int k = 0; k < 6; ++k) col[k] = loop.find_tag(std::string("_atom_site_aniso_") + kind + "_" + ij[k]);
        if (col[0] < 0 || col[1] < 0 || col[2] < 0) continue;
        const int lab = loop.find_tag("_atom_site_aniso_label");
        for (std::size_t r = 0; r < loop.length(); ++r) {
            if (gemmi::cif::as_string(loop.val(r, lab)) != label) continue;
            std::array<double, 6> u{};
            for (int k = 0; k < 6; ++k) {
                u[k] = col[k] < 0 ? 0.0 : gemmi::cif::as_number(loop.val(r, col[k]));
                if (std::isnan(u[k])) return std::nullopt;
            }
            const Matrix g = metric(cell);
            const Matrix gs = inverse(g);
            const Matrix um = {{{u[0], u[3], u[4]}, {u[3], u[1], u[5]}, {u[4], u[5], u[2]}}};
            double ueq = 0;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) ueq += um[i][j] * std::sqrt(gs[i][i] * gs[j][j]) * g[i][j];
            ueq /= 3;
            return kind[0] == 'U' ? ueq * 8 * std::numbers::pi * std::numbers::pi : ueq;
        }
    }
    return std::nullopt;
}

Atom Blockreader::readatom(const gemmi::cif::Loop& loop, std::size_t row, const Structure& st) const
{
    auto text = [&](const char* tag) -> std::string {
        const int c = loop.find_tag(tag);
        return c < 0 || gemmi::cif::is_null(loop.val(row, c)) ? "" : gemmi::cif::as_string(loop.val(row, c));
    };
    auto num = [&](const char* tag) {
        const std::string t = text(tag);
        return t.empty() ? NAN : gemmi::cif::as_number(t);
    };
    Atom a;
    a.label = text("_atom_site_label");
    const std::string type = text("_atom_site_type_symbol");
    a.element = elementof(type.empty() ? a.label : type);
    if (a.label.empty()) a.label = type;
    const int line = linefrom(st.atomline, a.label, true);
    if (a.element.empty())
        refuse(line, "atom " + a.label + ": no element in " + (type.empty() ? "its label" : "its type symbol " + type));
    if (src_ == Source::icsd) a.element = lowered(a.element);
    a.field = a.element;
    a.field.resize(3, ' ');
    a.x = num("_atom_site_fract_x");
    a.y = num("_atom_site_fract_y");
    a.z = num("_atom_site_fract_z");
    if (std::isnan(a.x) || std::isnan(a.y) || std::isnan(a.z)) refuse(line, "atom " + a.label + ": x, y or z is not a number");
    if (loop.find_tag("_atom_site_occupancy") >= 0 && !text("_atom_site_occupancy").empty()) {
        a.occ = num("_atom_site_occupancy");
        if (!(a.occ >= 0)) refuse(line, "atom " + a.label + ": the occupancy is not a number of 0 or more");
    }
    const double biso = num("_atom_site_B_iso_or_equiv");
    const double uiso = num("_atom_site_U_iso_or_equiv");
    if (!std::isnan(biso)) a.b = biso;
    else if (!std::isnan(uiso)) a.b = uiso * 8 * std::numbers::pi * std::numbers::pi;
    else if (const auto b = anisob(a.label, st.cell)) a.b = *b;
    else a.b = NAN; // none given
    a.line = line;
    return a;
}

void Blockreader::readatoms(Structure& st) const
{
    const gemmi::cif::Item* item = block_.find_loop_item("_atom_site_fract_x");
    if (!item) refuse(st.cellline, "no atom-site loop with fractional coordinates");
    const gemmi::cif::Loop& loop = item->loop;
    st.atomline = linefrom(item->line_number, "_atom_site_fract_x", true);
    st.occupancy = loop.find_tag("_atom_site_occupancy") >= 0;
    const int flag = loop.find_tag("_atom_site_calc_flag");
    for (std::size_t r = 0; r < loop.length(); ++r) {
        // Atoms placed by calculation and dummy atoms are not part of the model.
        if (flag >= 0) {
            const std::string f = lowered(gemmi::cif::as_string(loop.val(r, flag)));
            if (f == "calc" || f == "c" || f == "dum") continue;
        }
        Atom a = readatom(loop, r, st);
        if (std::isnan(a.b)) {
            a.b = 1.0;
            st.defaultb.push_back(a.label);
        }
        st.atoms.push_back(a);
    }
    if (st.atoms.empty()) refuse(st.atomline, "the atom-site loop has no atoms");
    if (st.atoms.size() > static_cast<std::size_t>(kMaxPhaseAtoms))
        refuse(st.atomline, std::to_string(st.atoms.size()) + " atoms: a phase holds at most " +
                                std::to_string(kMaxPhaseAtoms));
    std::set<std::string> elements;
    for (const Atom& a : st.atoms) elements.insert(lowered(a.element));
    if (elements.size() > static_cast<std::size_t>(kMaxPhaseElements))
        refuse(st.atomline, std::to_string(elements.size()) + " elements: a phase holds at most " +
                                std::to_string(kMaxPhaseElements));
}

void Blockreader::readz(Structure& st) const
{
    const Value v = value("_cell_formula_units_Z");
    if (!v.text || gemmi::cif::is_null(*v.text)) return;
    const double z = gemmi::cif::as_number(*v.text);
    if (!(z >= 1 && z < 1e6 && z == std::floor(z))) refuse(v.line, "Z is not a whole number: " + *v.text);
    st.z = static_cast<int>(z);
    st.zline = v.line;
}

Structure Blockreader::read()
{
    Structure st;
    st.title = title();
    readcell(st);
    readatoms(st);
    setsymmetry(st);
    // The atoms in the setting written.
    for (Atom& a : st.atoms) {
        const std::array<double, 3> x{a.x, a.y, a.z};
        std::array<double, 3> y{};
        for (int i = 0; i < 3; ++i) {
            y[i] = change_.shift[i] / static_cast<double>(kDen);
            for (int j = 0; j < 3; ++j) y[i] += change_.n[i][j] * x[j];
            // A moved atom is brought back into the cell by a lattice translation.
            if (!change_.identity()) y[i] -= std::floor(y[i] + 1e-9);
        }
        a.x = y[0];
        a.y = y[1];
        a.z = y[2];
        // The phase file keeps these as F8.4, read back as words: a value
        // that fills its field runs into the one before it.
        for (const double v : {a.x, a.y, a.z, a.occ, a.b})
            if (!(v > -9.99995 && v < 99.99995))
                refuse(a.line, "atom " + a.label + ": a coordinate, occupancy or B outside -9.9999 to 99.9999");
    }
    // The phase file keeps the lengths as F9.3: a length that rounds to
    // 0.000 would be read back wrong, and one of five digits before the
    // point fills the field and runs into the length before it.
    for (int i = 0; i < 3; ++i)
        if (!(st.cell[i] >= 0.0005 && st.cell[i] < 9999.9995))
            refuse(st.cellline, "a cell length outside 0.001 to 9999.999");
    readz(st);
    return st;
}

// ---------------------------------------------------------------------------
// Writing the phase files.

struct Record {
    int line; // where its item stands in the CIF; the records follow that order
    std::string fmt;
    std::vector<recio::OutItem> items;
};

std::vector<Record> records(const Structure& st)
{
    std::vector<Record> out;
    out.push_back({st.cellline, "('cell ', 3F9.3, 1X, 3F8.3)",
                   {st.cell[0], st.cell[1], st.cell[2], st.cell[3], st.cell[4], st.cell[5]}});
    if (st.zline > 0) {
        // I2 while Z fits, otherwise as many digits as it needs.
        const int width = std::max<int>(2, static_cast<int>(std::to_string(st.z).size()));
        out.push_back({st.zline, "('z ', I" + std::to_string(width) + ")", {st.z}});
    }
    out.push_back({st.spaceline, "('space ', A)", {st.symbol}});
    // The element field is left-justified in its three columns.
    for (const Atom& a : st.atoms) {
        if (st.occupancy)
            out.push_back({st.atomline, "('Coord ', A3, 3F8.4, 2F8.4)", {a.field, a.x, a.y, a.z, a.b, a.occ}});
        else
            out.push_back({st.atomline, "('Coord ', A3, 4F8.4)", {a.field, a.x, a.y, a.z, a.b}});
    }
    std::stable_sort(out.begin(), out.end(), [](const Record& a, const Record& b) { return a.line < b.line; });
    out.insert(out.begin(), Record{0, "('Title  ', A)", {st.title}});
    return out;
}

// Writes one phase file; false after a write error.
bool writephase(const std::string& path, const Structure& st)
{
    const int unit = unitnos.cfgcopy;
    if (!recio::openunit(unit, path, recio::Status::unknown, recio::Form::formatted).ok()) return false;
    bool ok = true;
    for (const Record& r : records(st)) ok = ok && recio::writef(unit, r.fmt, r.items).ok();
    ok = recio::closeunit(unit, !ok).ok() && ok;
    return ok;
}

class Importer {
public:
    Importer(Source src, std::string_view outdir, std::string_view cifpath)
        : src_(src), outdir_(trimmed(std::string(outdir))), cifpath_(trimmed(std::string(cifpath)))
    {
        const std::size_t slash = cifpath_.rfind('/');
        std::string name = slash == std::string::npos ? cifpath_ : cifpath_.substr(slash + 1);
        // The extension is dropped: ".cif" or ".cmf", else whatever follows the last ".".
        if (name.size() > 4 && name[name.size() - 4] == '.')
            name.resize(name.size() - 4);
        else if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
            name.resize(dot);
        stem_ = name;
    }

    // The structures of the CIF file; status -1 and errtext after an error.
    std::vector<Structure> read(int& status, std::string& errtext);
    int write(const std::vector<Structure>& sts, int& status, std::string& errtext, Cifimported& done,
              const Cifreplace& replace) const;

private:
    std::string phasename(int k) const;
    bool readlines(std::string& text, std::string& errtext);

    Source src_;
    std::string outdir_;
    std::string cifpath_;
    std::string stem_;
    std::vector<std::string> lines_;
};

std::string Importer::phasename(int k) const
{
    const std::string base = outdir_.empty() ? stem_ : outdir_ + "/" + stem_;
    if (k <= 1) return base + ".pha";
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%02d", k - 1);
    return base + suffix + ".pha";
}

// The CIF file's text, read on the data unit (which finds a name that
// differs only in case).
bool Importer::readlines(std::string& text, std::string& errtext)
{
    const int unit = unitnos.datafile;
    const recio::IoResult r = recio::openunit(unit, cifpath_, recio::Status::old, recio::Form::formatted);
    if (!r.ok()) {
        char code[8];
        std::snprintf(code, sizeof code, "%5d", r.code);
        errtext = std::string("Open error, code =") + code + " file is " + cifpath_;
        return false;
    }
    for (std::string line;;) {
        const recio::IoResult rd = recio::readline(unit, line);
        if (rd.cls == recio::IoClass::eof) break;
        if (!rd.ok()) {
            recio::closeunit(unit);
            errtext = "Read error, code " + std::to_string(rd.code) + " in CIF file " + cifpath_ + ", line " +
                      std::to_string(lines_.size() + 1);
            return false;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(line);
        text += line + "\n";
    }
    recio::closeunit(unit);
    return true;
}

std::vector<Structure> Importer::read(int& status, std::string& errtext)
{
    std::string text;
    if (!readlines(text, errtext)) {
        status = -1;
        return {};
    }
    std::vector<Structure> out;
    std::string block; // the name of the data block being read
    try {
        gemmi::cif::Document doc = gemmi::cif::read_memory(text.data(), text.size(), cifpath_.c_str());
        for (gemmi::cif::Block& b : doc.blocks) {
            block = b.name;
            Blockreader reader(src_, b, lines_);
            if (reader.isstructure()) out.push_back(reader.read());
        }
        if (out.empty()) refuse(0, "no data block with a cell and atom sites");
    } catch (const Refusal& r) {
        status = -1;
        errtext = "Error in CIF file " + cifpath_;
        if (r.line <= 0 && !block.empty()) errtext += ", data_" + block;
        if (r.line > 0 && r.line <= static_cast<int>(lines_.size()))
            errtext += ", line " + std::to_string(r.line) + " (" + r.reason + "): " + trimmed(lines_[r.line - 1]);
        else
            errtext += ": " + r.reason;
        return {};
    } catch (const std::exception& e) {
        // gemmi's message: "path:line:column: what it expected".
        status = -1;
        const std::string what = e.what();
        errtext = "Error in CIF file " + cifpath_;
        if (what.rfind(cifpath_ + ":", 0) == 0) {
            const std::string rest = what.substr(cifpath_.size() + 1);
            const int line = std::atoi(rest.c_str());
            const std::size_t colon = rest.find(": ");
            const std::string reason = colon == std::string::npos ? rest : rest.substr(colon + 2);
            if (line > 0 && line <= static_cast<int>(lines_.size()))
                errtext += ", line " + std::to_string(line) + " (" + reason + "): " + trimmed(lines_[line - 1]);
            else
                errtext += ": " + reason;
        } else {
            errtext += ": " + what;
        }
        return {};
    }
    return out;
}

int Importer::write(const std::vector<Structure>& sts, int& status, std::string& errtext, Cifimported& done,
                    const Cifreplace& replace) const
{
    std::vector<std::string> existing;
    for (std::size_t k = 1; k <= sts.size(); ++k)
        if (recio::fileexists(phasename(static_cast<int>(k)))) existing.push_back(phasename(static_cast<int>(k)));
    if (!existing.empty() && !(replace && replace(existing))) {
        done.kept = existing;
        if (!replace) {
            status = -1;
            errtext = "Nothing written: the phase file " + existing.front() +
                      (existing.size() > 1 ? " and others exist" : " exists") + " and no one was asked to replace it";
        }
        return 0;
    }
    // Every file is written under a name of its own first, so that a failed
    // write leaves the existing files as they were.
    std::vector<std::string> parts;
    for (std::size_t k = 1; k <= sts.size(); ++k) {
        const std::string part = phasename(static_cast<int>(k)) + ".part";
        if (!writephase(part, sts[k - 1])) {
            std::error_code ec;
            for (const std::string& p : parts) fs::remove(p, ec);
            fs::remove(part, ec);
            status = -1;
            errtext = "Write error on phase file " + phasename(static_cast<int>(k)) + " while importing " + cifpath_;
            return 0;
        }
        parts.push_back(part);
    }
    for (std::size_t k = 1; k <= sts.size(); ++k) {
        std::error_code ec;
        fs::rename(parts[k - 1], phasename(static_cast<int>(k)), ec);
        if (ec) {
            status = -1;
            errtext = "Write error on phase file " + phasename(static_cast<int>(k)) + " while importing " +
                      cifpath_ + ": " + ec.message();
            for (std::size_t j = k; j <= sts.size(); ++j) fs::remove(parts[j - 1], ec);
            return static_cast<int>(done.files.size());
        }
        done.files.push_back({phasename(static_cast<int>(k)), static_cast<int>(sts[k - 1].atoms.size()),
                              sts[k - 1].defaultb});
    }
    return static_cast<int>(sts.size());
}

int import(Source src, std::string_view outdir, std::string_view cifpath, int& status, std::string& errtext,
           Cifimported* done, const Cifreplace& replace)
{
    Importer imp(src, outdir, cifpath);
    Cifimported local;
    Cifimported& out = done ? *done : local;
    out = {};
    int readstatus = 0;
    const std::vector<Structure> sts = imp.read(readstatus, errtext);
    if (readstatus != 0) {
        status = -1;
        return 0;
    }
    return imp.write(sts, status, errtext, out, replace);
}

} // namespace

int rdicsdcif(std::string_view outdir, std::string_view cifpath, int& status, std::string& errtext,
              Cifimported* done, const Cifreplace& replace)
{
    return import(Source::icsd, outdir, cifpath, status, errtext, done, replace);
}

int rdcsdcif(std::string_view outdir, std::string_view cifpath, int& status, std::string& errtext,
             Cifimported* done, const Cifreplace& replace)
{
    return import(Source::csd, outdir, cifpath, status, errtext, done, replace);
}

std::string cifsummary(const Cifimported& done, std::string_view outdir)
{
    auto name = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
    if (!done.kept.empty()) {
        std::string text = "Nothing written; the existing phase file(s) kept:";
        for (const std::string& p : done.kept) text += " " + name(p);
        return text;
    }
    std::string text = std::to_string(done.files.size()) + " phase file(s) written in " + std::string(outdir) + ":";
    std::string defaults;
    for (const Cifimported::File& f : done.files) {
        text += (&f == &done.files.front() ? " " : ", ") + name(f.path) + " (" + std::to_string(f.atoms) +
                (f.atoms == 1 ? " atom)" : " atoms)");
        if (f.defaultb.empty()) continue;
        defaults += (defaults.empty() ? " " : "; ") + name(f.path);
        const std::size_t shown = std::min<std::size_t>(f.defaultb.size(), 8);
        for (std::size_t i = 0; i < shown; ++i) defaults += " " + f.defaultb[i];
        if (shown < f.defaultb.size()) defaults += " and " + std::to_string(f.defaultb.size() - shown) + " more";
    }
    if (!defaults.empty()) text += ". B = 1.0 where the CIF gives none:" + defaults;
    return text;
}
