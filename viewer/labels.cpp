// Atom labels and the axis triad in the viewer's own stroke font, which
// scales with the picture; the label clean-up helpers; the star marker of
// points without a name.
//
// Sections: stroke font, stroke text, labels, triad, star marker.

#include "viewer/scene.hpp"

#include "base/messages.hpp"
#include "gui/gwin.hpp"
#include "plot/patplot.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

// ------------------------------------------------------------ stroke font

// Position 1 is the blank.
const char kStrokeAlphabet[73] = " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz/'-+.:?()0123456789";

namespace {

// Segments on the character grid: x 0 to 5 to the right, y -2 to 4 up,
// the baseline at y 0, capitals and digits 4 high, small letters 3 high.
struct Glyph {
    // The first n elements of s are the strokes and the rest are zero-filled, so n must match the
    // initialiser in the table.
    char ch;
    int n;
    Stroke s[6];
};

// The order here is free, since glyphat() searches by character; position numbers come from
// kStrokeAlphabet. A new character needs an entry in both, and a higher bound than 72 in glyphat()
// and position(). A dot, as on the i, is a stroke whose two ends coincide.
constexpr Glyph kGlyphs[] = {
    {'A', 3, {{0, 0, 2, 4}, {2, 4, 4, 0}, {1, 2, 3, 2}}},
    {'B', 6, {{0, 0, 0, 4}, {0, 4, 3, 4}, {3, 4, 3, 2}, {0, 2, 4, 2}, {4, 2, 4, 0}, {4, 0, 0, 0}}},
    {'C', 5, {{4, 4, 1, 4}, {1, 4, 0, 3}, {0, 3, 0, 1}, {0, 1, 1, 0}, {1, 0, 4, 0}}},
    {'D', 6, {{0, 0, 0, 4}, {0, 4, 3, 4}, {3, 4, 4, 3}, {4, 3, 4, 1}, {4, 1, 3, 0}, {3, 0, 0, 0}}},
    {'E', 4, {{4, 4, 0, 4}, {0, 4, 0, 0}, {0, 0, 4, 0}, {0, 2, 3, 2}}},
    {'F', 3, {{4, 4, 0, 4}, {0, 4, 0, 0}, {0, 2, 3, 2}}},
    {'G', 6, {{4, 4, 1, 4}, {1, 4, 0, 3}, {0, 3, 0, 0}, {0, 0, 4, 0}, {4, 0, 4, 2}, {4, 2, 2, 2}}},
    {'H', 3, {{0, 0, 0, 4}, {4, 0, 4, 4}, {0, 2, 4, 2}}},
    {'I', 3, {{1, 4, 3, 4}, {2, 4, 2, 0}, {1, 0, 3, 0}}},
    {'J', 4, {{4, 4, 4, 1}, {4, 1, 3, 0}, {3, 0, 1, 0}, {1, 0, 0, 1}}},
    {'K', 3, {{0, 0, 0, 4}, {4, 4, 0, 1}, {1, 2, 4, 0}}},
    {'L', 2, {{0, 4, 0, 0}, {0, 0, 4, 0}}},
    {'M', 4, {{0, 0, 0, 4}, {0, 4, 2, 2}, {2, 2, 4, 4}, {4, 4, 4, 0}}},
    {'N', 3, {{0, 0, 0, 4}, {0, 4, 4, 0}, {4, 0, 4, 4}}},
    {'O', 6, {{1, 4, 3, 4}, {3, 4, 4, 2}, {4, 2, 3, 0}, {3, 0, 1, 0}, {1, 0, 0, 2}, {0, 2, 1, 4}}},
    {'P', 4, {{0, 0, 0, 4}, {0, 4, 4, 4}, {4, 4, 4, 2}, {4, 2, 0, 2}}},
    {'Q', 5, {{0, 0, 0, 4}, {0, 4, 4, 4}, {4, 4, 4, 0}, {4, 0, 0, 0}, {3, 1, 5, -1}}},
    {'R', 5, {{0, 0, 0, 4}, {0, 4, 4, 4}, {4, 4, 4, 2}, {4, 2, 0, 2}, {2, 2, 4, 0}}},
    {'S', 5, {{4, 4, 0, 4}, {0, 4, 0, 2}, {0, 2, 4, 2}, {4, 2, 4, 0}, {4, 0, 0, 0}}},
    {'T', 2, {{0, 4, 4, 4}, {2, 4, 2, 0}}},
    {'U', 5, {{0, 4, 0, 1}, {0, 1, 1, 0}, {1, 0, 3, 0}, {3, 0, 4, 1}, {4, 1, 4, 4}}},
    {'V', 2, {{0, 4, 2, 0}, {2, 0, 4, 4}}},
    {'W', 4, {{0, 4, 1, 0}, {1, 0, 2, 2}, {2, 2, 3, 0}, {3, 0, 4, 4}}},
    {'X', 2, {{0, 0, 4, 4}, {0, 4, 4, 0}}},
    {'Y', 3, {{0, 4, 2, 2}, {4, 4, 2, 2}, {2, 2, 2, 0}}},
    {'Z', 3, {{0, 4, 4, 4}, {4, 4, 0, 0}, {0, 0, 4, 0}}},
    {'a', 5, {{0, 3, 3, 3}, {3, 3, 3, 0}, {3, 0, 0, 0}, {0, 0, 0, 2}, {0, 2, 3, 2}}},
    {'b', 4, {{0, 4, 0, 0}, {0, 0, 3, 0}, {3, 0, 3, 2}, {3, 2, 0, 2}}},
    {'c', 3, {{3, 3, 0, 3}, {0, 3, 0, 0}, {0, 0, 3, 0}}},
    {'d', 4, {{3, 4, 3, 0}, {3, 0, 0, 0}, {0, 0, 0, 2}, {0, 2, 3, 2}}},
    {'e', 5, {{0, 2, 3, 2}, {3, 2, 3, 3}, {3, 3, 0, 3}, {0, 3, 0, 0}, {0, 0, 3, 0}}},
    {'f', 4, {{3, 4, 2, 4}, {2, 4, 1, 3}, {1, 3, 1, 0}, {0, 2, 2, 2}}},
    {'g', 5, {{3, 3, 0, 3}, {0, 3, 0, 1}, {0, 1, 3, 1}, {3, 3, 3, -2}, {3, -2, 0, -2}}},
    {'h', 5, {{0, 4, 0, 0}, {0, 2, 1, 3}, {1, 3, 2, 3}, {2, 3, 3, 2}, {3, 2, 3, 0}}},
    {'i', 2, {{1, 2, 1, 0}, {1, 4, 1, 4}}},
    {'j', 3, {{2, 2, 2, -2}, {2, -2, 0, -2}, {2, 4, 2, 4}}},
    {'k', 3, {{0, 4, 0, 0}, {3, 3, 0, 1}, {1, 2, 3, 0}}},
    {'l', 2, {{1, 4, 1, 0}, {1, 0, 2, 0}}},
    {'m', 4, {{0, 0, 0, 3}, {0, 3, 4, 3}, {4, 3, 4, 0}, {2, 3, 2, 0}}},
    {'n', 3, {{0, 0, 0, 3}, {0, 3, 3, 3}, {3, 3, 3, 0}}},
    {'o', 4, {{0, 0, 0, 3}, {0, 3, 3, 3}, {3, 3, 3, 0}, {3, 0, 0, 0}}},
    {'p', 4, {{0, 3, 0, -2}, {0, 3, 3, 3}, {3, 3, 3, 0}, {3, 0, 0, 0}}},
    {'q', 4, {{3, 3, 3, -2}, {3, 3, 0, 3}, {0, 3, 0, 0}, {0, 0, 3, 0}}},
    {'r', 3, {{0, 3, 0, 0}, {0, 2, 1, 3}, {1, 3, 3, 3}}},
    {'s', 5, {{3, 3, 0, 3}, {0, 3, 0, 2}, {0, 2, 3, 1}, {3, 1, 3, 0}, {3, 0, 0, 0}}},
    {'t', 3, {{1, 4, 1, 0}, {1, 0, 3, 0}, {0, 3, 2, 3}}},
    {'u', 3, {{0, 3, 0, 0}, {0, 0, 3, 0}, {3, 0, 3, 3}}},
    {'v', 2, {{0, 3, 2, 0}, {2, 0, 4, 3}}},
    {'w', 4, {{0, 3, 1, 0}, {1, 0, 2, 2}, {2, 2, 3, 0}, {3, 0, 4, 3}}},
    {'x', 2, {{0, 0, 3, 3}, {0, 3, 3, 0}}},
    {'y', 4, {{0, 3, 0, 1}, {0, 1, 3, 1}, {3, 3, 3, -2}, {3, -2, 0, -2}}},
    {'z', 3, {{0, 3, 3, 3}, {3, 3, 0, 0}, {0, 0, 3, 0}}},
    {'/', 1, {{0, 0, 4, 4}}},
    {'\'', 1, {{2, 4, 2, 3}}},
    {'-', 1, {{1, 2, 3, 2}}},
    {'+', 2, {{1, 2, 3, 2}, {2, 1, 2, 3}}},
    {'.', 1, {{2, 0, 2, 0}}},
    {':', 2, {{2, 0, 2, 0}, {2, 3, 2, 3}}},
    {'?', 6, {{0, 3, 1, 4}, {1, 4, 3, 4}, {3, 4, 4, 3}, {4, 3, 2, 2}, {2, 2, 2, 1}, {2, 0, 2, 0}}},
    {'(', 3, {{2, 4, 1, 3}, {1, 3, 1, 1}, {1, 1, 2, 0}}},
    {')', 3, {{2, 4, 3, 3}, {3, 3, 3, 1}, {3, 1, 2, 0}}},
    {'0', 5, {{0, 0, 0, 4}, {0, 4, 3, 4}, {3, 4, 3, 0}, {3, 0, 0, 0}, {0, 0, 3, 4}}},
    {'1', 3, {{1, 3, 2, 4}, {2, 4, 2, 0}, {1, 0, 3, 0}}},
    {'2', 5, {{0, 3, 1, 4}, {1, 4, 3, 4}, {3, 4, 3, 2}, {3, 2, 0, 0}, {0, 0, 3, 0}}},
    {'3', 4, {{0, 4, 3, 4}, {3, 4, 3, 0}, {3, 0, 0, 0}, {1, 2, 3, 2}}},
    {'4', 3, {{3, 0, 3, 4}, {3, 4, 0, 1}, {0, 1, 4, 1}}},
    {'5', 6, {{3, 4, 0, 4}, {0, 4, 0, 2}, {0, 2, 2, 2}, {2, 2, 3, 1}, {3, 1, 2, 0}, {2, 0, 0, 0}}},
    {'6', 5, {{3, 4, 0, 4}, {0, 4, 0, 0}, {0, 0, 3, 0}, {3, 0, 3, 2}, {3, 2, 0, 2}}},
    {'7', 2, {{0, 4, 3, 4}, {3, 4, 1, 0}}},
    {'8', 5, {{0, 0, 0, 4}, {0, 4, 3, 4}, {3, 4, 3, 0}, {3, 0, 0, 0}, {0, 2, 3, 2}}},
    {'9', 5, {{3, 2, 0, 2}, {0, 2, 0, 4}, {0, 4, 3, 4}, {3, 4, 3, 0}, {3, 0, 0, 0}}},
};

// d is a position in kStrokeAlphabet counted from 1, so 2 is A and 63 is the digit 0. Null means
// no strokes: the blank, or a number outside 1 to 72.
const Glyph* glyphat(int d)
{
    if (d < 1 || d > 72) return nullptr;
    const char c = kStrokeAlphabet[d - 1];
    if (c == ' ') return nullptr;
    for (const Glyph& g : kGlyphs)
        if (g.ch == c) return &g;
    return nullptr;
}

// A character the font lacks maps to the blank, so it leaves a gap in the text and what follows
// keeps its place.
int position(char c)
{
    if (c == ' ') return 1;
    for (int d = 2; d <= 72; ++d)
        if (kStrokeAlphabet[d - 1] == c) return d;
    return 1;
}

std::string rtrimmed(const std::string& s)
{
    const std::size_t n = s.find_last_not_of(' ');
    return n == std::string::npos ? std::string() : s.substr(0, n + 1);
}

} // namespace

int strokecount(int d)
{
    // The 0 for a position without a glyph keeps stroketext() from indexing the null pointer that
    // strokes() returns for it.
    const Glyph* g = glyphat(d);
    return g ? g->n : 0;
}

const Stroke* strokes(int d)
{
    const Glyph* g = glyphat(d);
    return g ? g->s : nullptr;
}

// ------------------------------------------------------------ stroke text

void stroketext(const std::string& text, int x, int y, double sx, double sy, int colour)
{
    double xx = x;
    for (char c : rtrimmed(text)) {
        const int d = position(c);
        for (int k = 0; k < strokecount(d); ++k) {
            const Stroke& s = strokes(d)[k];
            // Screen y grows downwards and glyph y upwards, hence the minus signs; x and y give
            // the left end of the baseline.
            drawline(int(xx + s.x1 * sx), int(y - s.y1 * sy), int(xx + s.x2 * sx), int(y - s.y2 * sy), colour);
        }
        // Seven grid units per character leave a gap after the widest glyph, which reaches 5. The
        // fraction is dropped at each step: with sx = 1.5 and x = 100 the characters start at 100,
        // 110 and 120, not at 110.5 and 121.
        xx = int(xx + 7 * sx);
    }
}

// ----------------------------------------------------------------- labels

void labelsize(double f, double& sx, double& sy)
{
    if (f < 10) {
        sx = 0.75;
        sy = 1.0;
    } else if (f < 15) {
        sx = 1.0;
        sy = 1.5;
    } else if (f < 22) {
        sx = 1.5;
        sy = 2.0;
    } else if (f < 30) {
        sx = 2.0;
        sy = 2.8;
    } else {
        sx = 3.0;
        sy = 4.0;
    }
}

std::string noparens(const std::string& label)
{
    // Trailing blanks go as well, while leading ones stay: C(12) followed by blanks gives C12. A
    // blank label gives an empty string.
    std::string out;
    for (char c : rtrimmed(label))
        if (c != '(' && c != ')') out += c;
    return out;
}

void labelpass(double sx, double sy, int colour)
{
    for (int i = 1; i <= viewatoms.ndisp; ++i) {
        const Viewentry& e = viewatoms.at(i);
        const std::string& l = e.label;
        // The test takes in the parenthesis, so Hg(1) is still written when hydrogens are off.
        if (viewstate.hydrogens == 0 && l.rfind("H(", 0) == 0) continue;
        if (viewstate.peaks == 0 && !l.empty() && l[0] == 'Q') continue;
        if (e.radius <= 0) continue;
        if (rtrimmed(l).empty()) continue;
        const std::string t = noparens(l);
        // Centres the text on px by counting 6 grid units a character, while stroketext() steps 7.
        // C12 with sx = 1 and px = 100 starts at 100 - 9 = 91.
        const int x = int(e.px - int(t.size()) * (6 * sx) * 0.5);
        // Capitals are 4 units high, so a baseline 2 units below the atom centres them: sy = 1.5
        // and py = 200 give baseline 203 and top 197. A leading blank in the label moves the
        // baseline to 194, which puts the text above the atom.
        const int y = l[0] == ' ' ? int(e.py - 4 * sy) : int(e.py + 2 * sy);
        stroketext(t, x, y, sx, sy, colour);
    }
}

// Brings a label to the form symbol(number). status is 0 for a label taken over or rewritten and
// -1 for one that fits neither case, but result and length are set either way.
void labelnorm(const std::string& label, std::string& result, int& length, int& status)
{
    status = 0;
    const std::string l = rtrimmed(label);
    // An opening parenthesis in the second or third place counts as the wanted form; nothing after
    // it is checked.
    if ((l.size() > 1 && l[1] == '(') || (l.size() > 2 && l[2] == '(')) {
        result = l;
        length = int(l.size());
        return;
    }
    // The longest species symbol that begins the label, compared without case.
    std::string best;
    for (int k = 1; k <= vspecies.count; ++k) {
        const std::string sym = rtrimmed(vspecies.sym[std::size_t(k - 1)]);
        // A shorter or equally long symbol can't replace best, so C and Cl may stand in the
        // species table in either order. CL12 finds Cl, spelled as in the table, and becomes
        // Cl(12) with length 6.
        if (sym.empty() || sym.size() > l.size() || sym.size() <= best.size()) continue;
        bool same = true;
        for (std::size_t c = 0; c < sym.size(); ++c)
            same = same && std::tolower(static_cast<unsigned char>(sym[c])) == std::tolower(static_cast<unsigned char>(l[c]));
        if (same) best = sym;
    }
    if (!best.empty()) {
        const std::string digits = l.substr(best.size());
        const bool alldigits = !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
        // The limit of 8 includes the parentheses: a one-letter symbol leaves room for five
        // digits, a two-letter one for four.
        if (alldigits && best.size() + digits.size() + 2 <= 8) {
            result = best + "(" + digits + ")";
            length = int(l.size()) + 2;
            return;
        }
    }
    // A label that can't be split is cut to 8 characters and gets a capital first letter, the rest
    // small: XYZ1 becomes Xyz1 if no symbol fits. An empty label ends here too, hence the test
    // before cut[0].
    std::string cut = l.substr(0, std::min<std::size_t>(l.size(), 8));
    for (char& c : cut) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (!cut.empty()) cut[0] = char(std::toupper(static_cast<unsigned char>(cut[0])));
    result = cut;
    length = int(cut.size());
    status = -1;
    msgreport(0, "illegal label:" + l, 1);
}

// ------------------------------------------------------------------ triad

void triad()
{
    // Four cell entries are read below: base + 4 is the origin, base + 1 to base + 3 are the ends
    // of a, b and c.
    if (viewatoms.ncell < 4) return;
    const int base = viewatoms.cellbase();
    const Vec3 o = viewatoms.at(base + 4).pos;
    const int y2 = winstack.inner[winlevel][3];
    auto pixel = [&](const Vec3& p, int& px, int& py) {
        px = int(std::lround((p[0] + plotxform.xoffset) * plotxform.xscale));
        py = int(y2 - plotxform.bottommargin - double(std::lround((p[1] + plotxform.yoffset) * plotxform.yscale)));
    };
    int ox = 0, oy = 0;
    pixel(o, ox, oy);
    // This shift moves the projected origin to 40 pixels right of the left margin and 40 above the
    // bottom edge, wherever the cell lies in the picture.
    const int dx = int(plotxform.leftmargin) + 40 - ox;
    const int dy = y2 - 40 - oy;
    double sx = 0, sy = 0;
    labelsize(plotxform.atomradius, sx, sy);
    const int colour = viewcolour(11);
    const char* names[3] = {"a", "b", "c"};
    for (int k = 0; k < 3; ++k) {
        Vec3 d{};
        const Vec3& end = viewatoms.at(base + k + 1).pos;
        for (int c = 0; c < 3; ++c) d[c] = end[c] - o[c];
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (len > 0.0001) {
            // Scales the vector in space, not on the screen, to 30 pixels: xscale 20 and length 6
            // give s = 0.25, a vector of 1.5 units. An axis tilted towards the viewer therefore
            // comes out shorter.
            const double s = 30 / plotxform.xscale / len;
            for (double& c : d) c *= s;
        } else {
            d = {};
        }
        int ex = 0, ey = 0;
        pixel({o[0] + d[0], o[1] + d[1], o[2] + d[2]}, ex, ey);
        drawline(ox + dx, oy + dy, ex + dx, ey + dy, colour);
        stroketext(names[k], ex + dx + 2, ey + dy, sx, sy, colour);
    }
}

// ------------------------------------------------------------ star marker

void starmark(int x, int y, int r)
{
    const int c = viewcolour(13);
    drawline(x - r, y, x + r, y, c);
    drawline(x, y - r, x, y + r, c);
    // The diagonal arms reach 0.8 r along x and y, so their tips lie about 1.13 r from the centre,
    // close to the straight arms: r = 5 gives d = 4. The lower limit of 1 keeps the diagonals from
    // shrinking to a point at tiny r.
    const int d = std::max(int(std::lround(0.8 * r)), 1);
    drawline(x - d, y - d, x + d, y + d, c);
    drawline(x - d, y + d, x + d, y - d, c);
}
