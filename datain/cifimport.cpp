// ICSD and CSD CIF import: rdicsdcif and rdcsdcif, twins sharing one line loop.

#include "datain/cifimport.hpp"

#include "datain/rdphase.hpp"

#include "control/runctl.hpp"
#include "control/text.hpp"
#include "platform/recio.hpp"
#include "store/spacegroup.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

enum class Source { icsd, csd };

// A CIF line as a working field: tabs are CIF white space like blanks.
std::string workline(std::string line)
{
    std::replace(line.begin(), line.end(), '\t', ' ');
    return line;
}

// Cuts the first word off rest (left-justified afterwards); restlen is the
// significant length of what is left, -1 when nothing is.
std::string nextword(std::string& rest, int& restlen)
{
    std::string word(rest.size(), ' ');
    int used = 0;
    cutword(rest, static_cast<int>(rest.size()), restlen, word, static_cast<int>(word.size()), used);
    return word.substr(0, used);
}

std::string lowered(std::string s)
{
    lowcase(s, static_cast<int>(s.size()));
    return s;
}

std::string rtrimmed(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
    return std::string(s.substr(0, n));
}

// The quoted value of a name or symbol line: the text between the first and
// the last apostrophe; without a pair of apostrophes the whole text, trimmed.
std::string quoted(const std::string& text)
{
    const std::size_t first = text.find('\'');
    const std::size_t last = text.rfind('\'');
    if (first == std::string::npos || first == last) return rtrimmed(text);
    return text.substr(first + 1, last - first - 1);
}

// Reads the numbers of text. False for a bad word.
bool numbers(std::string text, std::vector<double>& reals, std::vector<int>& wholes)
{
    std::array<double, kMaxNumbers> r{};
    std::array<int, kMaxNumbers> w{};
    int count = 0;
    int st = 0;
    getnumbers(text, static_cast<int>(text.size()), r, w, count, st);
    reals.assign(r.begin(), r.begin() + count);
    wholes.assign(w.begin(), w.begin() + count);
    return st != -1;
}

// The coordinate part of an atom line: the text up to the end of the word
// that holds the n-th decimal point, or, when the line has fewer points, its
// first n words. Standard uncertainties "(...)" are blanked.
std::string coordtext(const std::string& rest, int n)
{
    std::string text;
    int points = 0;
    std::size_t at = std::string::npos;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (rest[i] == '.' && ++points == n) {
            at = i;
            break;
        }
    if (at != std::string::npos) {
        const std::size_t blank = rest.find(' ', at);
        text = rest.substr(0, blank);
    } else {
        std::string work = rest;
        int restlen = static_cast<int>(work.size());
        for (int k = 0; k < n && restlen > 0; ++k) text += nextword(work, restlen) + " ";
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '(') continue;
        std::size_t close = text.find(')', i);
        if (close == std::string::npos) close = text.size() - 1;
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(i),
                  text.begin() + static_cast<std::ptrdiff_t>(close) + 1, ' ');
        i = close;
    }
    return text;
}

// The crystal family of a checked, squeezed, lower-case space-group symbol
// ("p 42/c", "p 1 21/c 1"): 1 triclinic, 2 monoclinic, 3 orthorhombic,
// 4 tetragonal, 5 trigonal and hexagonal, 6 cubic; 0 when the symbol says
// too little to tell.
int groupfamily(const std::string& symbol)
{
    std::vector<std::string> parts;
    std::string rest = rtrimmed(symbol);
    int restlen = static_cast<int>(rest.size());
    nextword(rest, restlen); // the lattice letter
    while (restlen > 0) parts.push_back(nextword(rest, restlen));
    if (parts.empty()) return 0;
    if (parts.size() >= 2 && (parts[1] == "3" || parts[1] == "-3")) return 6;
    const std::string& first = parts[0];
    const char lead = first[0] == '-' && first.size() > 1 ? first[1] : first[0];
    if (lead == '3' || lead == '6') return 5;
    if (lead == '4') return 4;
    auto one = [](const std::string& p) { return p == "1" || p == "-1"; };
    if (parts.size() == 1) return one(first) ? 1 : 2;
    if (parts.size() != 3) return 0;
    const int ones = static_cast<int>(std::count_if(parts.begin(), parts.end(), one));
    if (ones == 3) return 1;
    return ones == 2 ? 2 : 3;
}

// Whether a cell has the metric its crystal family requires: equal edges
// within 0.1 %, angles within 0.05 degrees of 90 or 120. A monoclinic cell
// may have its unique axis along any edge.
bool cellfitsfamily(const std::array<double, 6>& c, int family)
{
    auto same = [](double x, double y) { return std::abs(x - y) <= 1e-3 * std::max(std::abs(x), std::abs(y)); };
    auto angle = [](double x, double want) { return std::abs(x - want) <= 0.05; };
    const bool right = angle(c[3], 90) && angle(c[4], 90) && angle(c[5], 90);
    switch (family) {
    case 2: return (angle(c[3], 90) ? 1 : 0) + (angle(c[4], 90) ? 1 : 0) + (angle(c[5], 90) ? 1 : 0) >= 2;
    case 3: return right;
    case 4: return right && same(c[0], c[1]);
    case 5: return same(c[0], c[1]) && angle(c[3], 90) && angle(c[4], 90) && angle(c[5], 120);
    case 6: return right && same(c[0], c[1]) && same(c[0], c[2]);
    default: return true;
    }
}

const char* const kFamilyNames[] = {"",           "triclinic",  "monoclinic", "orthorhombic",
                                    "tetragonal", "hexagonal", "cubic"};

class Importer {
public:
    Importer(Source src, std::string_view outdir, std::string_view cifpath, int& status,
             std::string& errtext)
        : src_(src), outdir_(rtrimmed(outdir)), cifpath_(rtrimmed(cifpath)), status_(status),
          errtext_(errtext)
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

    int run();

private:
    bool line(std::string text);
    bool atomline(std::string rest, int restlen);
    bool startstructure();
    bool write(std::string_view fmt, const std::vector<recio::OutItem>& items);
    bool error(std::string_view reason);
    bool cellfitsgroup();
    std::string phasename(int k) const;

    Source src_;
    std::string outdir_;
    std::string cifpath_;
    std::string stem_;
    int& status_;
    std::string& errtext_;

    int unitcif_ = unitnos.datafile;
    int unitpha_ = unitnos.cfgcopy;
    int lineno_ = 0;
    std::string rawline_;
    int count_ = 0;         // structures started
    bool phaseopen_ = false;
    std::string codetext_;
    bool nameflag_ = false; // the current structure has its title
    bool atomloop_ = false;
    std::array<double, 6> cell_{};
    int z_ = 0;
    // The cell and the group of the structure being read, once met.
    bool cellmet_ = false;
    int family_ = 0;
    std::string group_;
};

std::string Importer::phasename(int k) const
{
    std::string base = outdir_.empty() ? stem_ : outdir_ + "/" + stem_;
    if (k <= 1) return base + ".pha";
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%02d", k - 1);
    return base + suffix + ".pha";
}

bool Importer::error(std::string_view reason)
{
    status_ = -1;
    errtext_ = "Error in CIF file " + cifpath_ + ", line " + std::to_string(lineno_) + " (" +
               std::string(reason) + "): " + rtrimmed(rawline_);
    return false;
}

bool Importer::write(std::string_view fmt, const std::vector<recio::OutItem>& items)
{
    if (!phaseopen_) return error("no structure has started: no name or code line before it");
    if (!recio::writef(unitpha_, fmt, items).ok()) {
        status_ = -1;
        errtext_ = "Write error on phase file " + phasename(count_) + " while reading " + cifpath_ +
                   ", line " + std::to_string(lineno_);
        return false;
    }
    return true;
}

bool Importer::startstructure()
{
    if (phaseopen_) recio::closeunit(unitpha_);
    phaseopen_ = false;
    ++count_;
    const std::string path = phasename(count_);
    const recio::IoResult r =
        recio::openunit(unitpha_, path, recio::Status::unknown, recio::Form::formatted);
    if (!r.ok()) {
        --count_;
        char code[8];
        std::snprintf(code, sizeof code, "%5d", r.code);
        status_ = -1;
        errtext_ = std::string("Open error, code =") + code + " file is " + path;
        return false;
    }
    phaseopen_ = true;
    cellmet_ = false;
    family_ = 0;
    return true;
}

// A cell that contradicts the structure's group makes a phase file the phase
// reader cannot use: the import stops there.
bool Importer::cellfitsgroup()
{
    if (!cellmet_ || family_ == 0 || cellfitsfamily(cell_, family_)) return true;
    char cell[96];
    std::snprintf(cell, sizeof cell, "%.4f %.4f %.4f %.3f %.3f %.3f", cell_[0], cell_[1], cell_[2], cell_[3],
                  cell_[4], cell_[5]);
    return error(std::string("the cell ") + cell + " contradicts the " + kFamilyNames[family_] + " group " +
                 group_);
}

bool Importer::atomline(std::string rest, int restlen)
{
    std::string element;
    int nwanted = 0;
    if (src_ == Source::icsd) {
        // Type symbol: the element symbol and a charge, Si4+ or O2-.
        const std::string type = lowered(nextword(rest, restlen));
        if (type.size() < 3 && restlen <= 0) return error("atom line ends after the type symbol");
        std::size_t letters = 0;
        while (letters < type.size() && type[letters] >= 'a' && type[letters] <= 'z') ++letters;
        if (letters < 1 || letters > 2) return error("no element symbol in the type symbol");
        element = type.substr(0, letters);
        nextword(rest, restlen); // site multiplicity
        const std::string wyckoff = nextword(rest, restlen);
        if (wyckoff.size() >= 3 || restlen <= 0)
            return error("no Wyckoff letter followed by coordinates");
        nwanted = 4;
    } else {
        nextword(rest, restlen); // not used
        element = nextword(rest, restlen);
        // A NUL ends a word like a blank, so a symbol field of NULs leaves
        // no word at all: that names no element either.
        if (element.empty() || element.size() >= 3 || restlen <= 0)
            return error("no element symbol followed by coordinates");
        // One or two letters: a byte of another kind names no element.
        for (const char c : element)
            if (!std::isalpha(static_cast<unsigned char>(c)))
                return error("no element symbol followed by coordinates");
        nwanted = 3;
    }
    std::vector<double> v;
    std::vector<int> whole;
    const std::string text = coordtext(rest.substr(0, static_cast<std::size_t>(restlen)), nwanted);
    if (!numbers(text, v, whole) || static_cast<int>(v.size()) != nwanted)
        return error(nwanted == 4 ? "atom line needs exactly x, y, z and occupancy"
                                  : "atom line needs exactly x, y and z");
    // The phase file keeps coordinates and occupancy as F8.4, read back as
    // words: a value that fills its field runs into the one before it.
    for (const double x : v)
        if (!(x > -9.99995 && x < 99.99995)) return error("a coordinate or occupancy outside -9.9999 to 99.9999");
    element.resize(3, ' ');
    if (src_ == Source::icsd)
        return write("('Coord ', A3, 3F8.4, 2F8.4)", {element, v[0], v[1], v[2], 1.0, v[3]});
    return write("('Coord ', A3, 4F8.4)", {element, v[0], v[1], v[2], 1.0});
}

bool Importer::line(std::string text)
{
    int restlen = 0;
    leftjust(text, static_cast<int>(text.size()), restlen);
    if (restlen < 0) { // a blank line ends the atom loop
        atomloop_ = false;
        return true;
    }
    text.resize(static_cast<std::size_t>(restlen));
    if (src_ == Source::csd && lowered(text.substr(0, 5)) == "loop_") {
        atomloop_ = false;
        return true;
    }
    if (text[0] == '>') return true;

    std::string rest = text;
    const std::string word = lowered(nextword(rest, restlen));
    const std::string value = restlen > 0 ? rest.substr(0, static_cast<std::size_t>(restlen)) : "";

    if (src_ == Source::icsd) {
        if (word == "_database_code_icsd") {
            codetext_ = "  (" + value.substr(0, 17) + " - ICSD)";
            nameflag_ = false;
            return true;
        }
        if (word == "_chemical_name_mineral" || word == "_chemical_name_systematic") {
            if (nameflag_ || restlen < 2) return true;
            if (!startstructure()) return false;
            nameflag_ = true;
            return write("('Title  ', A)", {rtrimmed(quoted(lowered(value))) + codetext_.substr(0, 20)});
        }
        if (word == "_atom_site_calc_flag") {
            atomloop_ = true;
            return true;
        }
    } else {
        if (word == "_database_code_csd") {
            if (restlen < 2) return error("database code missing");
            codetext_ = "  (" + value.substr(0, 17) + " - CSD)";
            if (!startstructure()) return false;
            return write("('Title  ', A)", {rtrimmed(lowered(value)) + codetext_.substr(0, 20)});
        }
        if (word == "_ccdc_atom_site_base") {
            atomloop_ = true;
            return true;
        }
    }
    if (atomloop_) return atomline(rest, restlen);

    if (word == "_symmetry_space_group_name_h-m" || word == "_space_group_name_h-m_alt") {
        if (restlen <= 1) return error("space-group symbol missing");
        std::string symbol = rtrimmed(quoted(lowered(value)));
        // Rhombohedral groups carry their setting: " H" hexagonal axes, the
        // setting the symbol interpreter uses, or " R" rhombohedral axes.
        bool rhombaxes = false;
        if (!symbol.empty() && symbol[0] == 'r' && symbol.size() > 2 &&
            symbol[symbol.size() - 2] == ' ') {
            if (symbol.back() == 'h') symbol = rtrimmed(symbol.substr(0, symbol.size() - 2));
            else if (symbol.back() == 'r') rhombaxes = true;
        }
        symbol.resize(std::max<std::size_t>(symbol.size(), 80), ' ');
        int one = 1;
        int sgstatus = 0;
        if (rhombaxes) {
            sgstatus = -1;
        } else {
            sgcheck(symbol, 80, one, sgstatus);
        }
        // The field as the phase reader will see it.
        std::string sym = symbol.substr(0, 16);
        sym.resize(16, ' ');
        std::array<char, 16> cells{};
        std::copy(sym.begin(), sym.end(), cells.begin());
        symfield(cells);
        sym.assign(cells.begin(), cells.end());
        // The grammar alone passes symbols such as 'r -6 c' that name no
        // group, and a lattice letter alone ('f'); the phase reader would
        // refuse the file later.
        if (sgstatus == 0 && !rhombaxes && (rtrimmed(sym).size() < 2 || !sgnamesgroup(sym))) sgstatus = -1;
        if (rhombaxes) {
            // Written as read; the phase reader will refuse it.
            error("setting R, rhombohedral axes, not read: the group is needed in hexagonal axes");
            status_ = -1;
        } else if (sgstatus == -1) {
            // The symbol is still written; the phase reader will refuse it.
            error("space-group symbol not accepted");
            status_ = -1;
        }
        if (sgstatus == 0 && phaseopen_) {
            family_ = groupfamily(symbol.substr(0, 16));
            group_ = rtrimmed(symbol.substr(0, 16));
            if (!cellfitsgroup()) return false;
        }
        return write("('space ', A)", {rtrimmed(sym)});
    }

    std::size_t third = 0;
    for (int n = 0; n < 3 && third != std::string::npos; ++n)
        third = word.find('_', n == 0 ? 0 : third + 1);
    const std::string head = third == std::string::npos ? word : word.substr(0, third + 1);
    const std::string tail = third == std::string::npos ? "" : word.substr(third + 1);

    if (head == "_cell_length_" || head == "_cell_angle_") {
        std::vector<double> v;
        std::vector<int> whole;
        if (!numbers(value.substr(0, value.find('(')), v, whole) || v.empty())
            return error("cell value is not a number");
        if (head == "_cell_length_") {
            if (tail == "a") cell_[0] = v[0];
            if (tail == "b") cell_[1] = v[0];
            if (tail == "c") cell_[2] = v[0];
            return true;
        }
        if (tail == "alpha") {
            cell_[3] = v[0];
        } else if (tail == "beta") {
            cell_[4] = v[0];
        } else {
            cell_[5] = v[0];
            if (!cellspans(cell_)) return error("the cell spans no volume");
            // The phase file keeps the lengths as F9.3: a length that rounds
            // to 0.000 would be read back wrong, and one of five digits before
            // the point fills the field and runs into the length before it.
            for (int i = 0; i < 3; ++i)
                if (!(cell_[i] >= 0.0005 && cell_[i] < 9999.9995))
                    return error("a cell length outside 0.001 to 9999.999");
            cellmet_ = phaseopen_;
            if (!cellfitsgroup()) return false;
            return write("('cell ', 3F9.3, 1X, 3F8.3)",
                         {cell_[0], cell_[1], cell_[2], cell_[3], cell_[4], cell_[5]});
        }
        return true;
    }
    if (word == "_cell_formula_units_z") {
        std::vector<double> v;
        std::vector<int> whole;
        if (!numbers(value, v, whole) || v.size() != 1) return error("Z is not one number");
        z_ = whole[0];
        // I2 while Z fits, otherwise as many digits as it needs.
        const int width = std::max<int>(2, static_cast<int>(std::to_string(z_).size()));
        return write("('z ', I" + std::to_string(width) + ")", {z_});
    }
    return true;
}

int Importer::run()
{
    const recio::IoResult r =
        recio::openunit(unitcif_, cifpath_, recio::Status::old, recio::Form::formatted);
    if (!r.ok()) {
        char code[8];
        std::snprintf(code, sizeof code, "%5d", r.code);
        status_ = -1;
        errtext_ = std::string("Open error, code =") + code + " file is " + cifpath_;
        return 0;
    }
    bool ok = true;
    std::string raw;
    while (ok) {
        const recio::IoResult rd = recio::readline(unitcif_, raw);
        if (rd.cls == recio::IoClass::eof) break;
        ++lineno_;
        if (!rd.ok()) {
            rawline_.clear();
            ok = error("read error, code " + std::to_string(rd.code));
            break;
        }
        if (lineno_ == 1) continue;
        rawline_ = raw;
        ok = line(workline(raw));
    }
    recio::closeunit(unitcif_);
    if (phaseopen_) {
        // The structure being read when the error came is incomplete: its file goes.
        recio::closeunit(unitpha_, !ok);
        if (!ok) --count_;
    }
    phaseopen_ = false;
    return count_;
}

} // namespace

int rdicsdcif(std::string_view outdir, std::string_view cifpath, int& status, std::string& errtext)
{
    Importer imp(Source::icsd, outdir, cifpath, status, errtext);
    return imp.run();
}

int rdcsdcif(std::string_view outdir, std::string_view cifpath, int& status, std::string& errtext)
{
    Importer imp(Source::csd, outdir, cifpath, status, errtext);
    return imp.run();
}
