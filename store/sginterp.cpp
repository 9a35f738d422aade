// Interpreter of short Hermann-Mauguin space-group symbols.
//
// The symbol is cut into a lattice letter and up to three direction parts; a
// numeric key built from the parts selects one of 45 point groups (table K),
// whose operators come from the rotation matrices of table R in the order of
// table P. Screw and glide letters select translation vectors (tables G1, G2,
// V) for the generators, the group is closed with its multiplication table,
// and table O moves the origin to the one of the International Tables (for
// centrosymmetric groups with two origin choices: the centre of symmetry).
// Translations are whole twenty-fourths while the group is built.
#include "store/spacegroup.hpp"

#include "platform/recio.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string_view>

Symops symops;
Symcodes symcodes;

namespace {

using Mat = std::array<std::array<int, 3>, 3>;
using Vec = std::array<int, 3>;

// Table R: rotation matrices as coordinate triplets; 25 to 36 are on
// hexagonal axes.
constexpr const char* kTableR[36] = {
    "x,y,z",    "x,-y,-z",  "-x,y,-z",  "-x,-y,z",  "z,x,y",     "-z,x,-y",
    "-z,-x,y",  "z,-x,-y",  "y,z,x",    "-y,-z,x",  "y,-z,-x",   "-y,z,-x",
    "-y,-x,-z", "y,-x,z",   "-y,x,z",   "y,x,-z",   "-x,-z,-y",  "-x,z,y",
    "x,z,-y",   "x,-z,y",   "-z,-y,-x", "z,y,-x",   "z,-y,x",    "-z,y,x",
    "x,y,z",    "x-y,x,z",  "-y,x-y,z", "-x,-y,z",  "-x+y,-x,z", "y,-x+y,z",
    "y,x,-z",   "x,x-y,-z", "x-y,-y,-z", "-y,-x,-z", "-x,-x+y,-z", "-x+y,y,-z",
};

// Table P: operator lists of the 31 core point groups (+-m: +-matrix m of
// table R, m + 24 on hexagonal axes).
const std::vector<int> kList29 = {1, 4, 2, 3, 5, 9, 7, 12, 8, 10, 6, 11};
std::vector<int> join(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const std::vector<int> kTableP[32] = {
    {},
    {1},
    {1, -2},
    {1, -3},
    {1, -4},
    {1, 2},
    {1, 3},
    {1, 4},
    {1, 2, -3, -4},
    {1, 3, -2, -4},
    {1, 4, -2, -3},
    {1, 4, 2, 3},
    {1, 4, -15, -14},
    {1, 4, 15, 14},
    {1, 4, 15, 14, -2, -3, -13, -16},
    {1, 4, 2, 3, -13, -16, -14, -15},
    {1, 4, 13, 16, -2, -3, -14, -15},
    {1, 4, 2, 3, 13, 16, 14, 15},
    {1, 3, 5},
    {1, 3, 5, -9, -11, -7},
    {1, 3, 5, -10, -8, -12},
    {1, 3, 5, 9, 11, 7},
    {1, 3, 5, 10, 8, 12},
    {1, 3, 5, -4, -2, -6},
    {1, 4, 3, 5, 2, 6},
    {1, 4, 3, 5, 2, 6, -9, -11, -7, -10, -8, -12},
    {1, 3, 5, 10, 8, 12, -9, -11, -7, -4, -2, -6},
    {1, 3, 5, 9, 11, 7, -10, -8, -12, -4, -2, -6},
    {1, 4, 3, 5, 2, 6, 9, 11, 7, 10, 8, 12},
    kList29,
    join(kList29, {-13, -16, -14, -15, -17, -21, -19, -24, -20, -22, -18, -23}),
    join(kList29, {13, 16, 14, 15, 17, 21, 19, 24, 20, 22, 18, 23}),
};

// Table K: point groups by key. Groups 1 to 31 are their own core; 32 to 45
// are centrosymmetric over the core given. Generators are positions in the
// full operator list.
struct PointGroup {
    int key;
    const char* name;
    int core;
    int gen[3];
};
constexpr PointGroup kTableK[46] = {
    {0, "", 0, {0, 0, 0}},
    {111, "1", 1, {1, 0, 0}},        {711, "m11", 2, {2, 0, 0}},
    {171, "1m1", 3, {2, 0, 0}},      {117, "11m", 4, {2, 0, 0}},
    {211, "211", 5, {2, 0, 0}},      {121, "121", 6, {2, 0, 0}},
    {112, "112", 7, {2, 0, 0}},      {277, "2mm", 8, {3, 4, 0}},
    {727, "m2m", 9, {3, 4, 0}},      {772, "mm2", 10, {3, 4, 0}},
    {222, "222", 11, {3, 4, 0}},     {-389, "-4", 12, {3, 0, 0}},
    {411, "4", 13, {3, 0, 0}},       {477, "4mm", 14, {5, 7, 0}},
    {-373, "-42m", 15, {5, 3, 0}},   {-328, "-4m2", 16, {5, 3, 0}},
    {422, "422", 17, {3, 5, 0}},     {311, "3", 18, {2, 0, 0}},
    {371, "3m1", 19, {4, 2, 0}},     {317, "31m", 20, {4, 2, 0}},
    {321, "321", 21, {4, 2, 0}},     {312, "312", 22, {4, 2, 0}},
    {-589, "-6", 23, {5, 0, 0}},     {611, "6", 24, {5, 0, 0}},
    {677, "6mm", 25, {7, 10, 0}},    {-528, "-6m2", 26, {7, 4, 0}},
    {-573, "-62m", 27, {7, 4, 0}},   {622, "622", 28, {7, 10, 0}},
    {231, "23", 29, {2, 5, 0}},      {-363, "-43m", 30, {5, 14, 0}},
    {432, "432", 31, {5, 14, 0}},    {-89, "-1", 1, {2, 0, 0}},
    {218, "2/m11", 5, {4, 2, 0}},    {128, "12/m1", 6, {4, 2, 0}},
    {119, "112/m", 7, {4, 2, 0}},    {777, "mmm", 11, {7, 8, 6}},
    {-289, "-3", 18, {5, 0, 0}},     {418, "4/m", 13, {6, 3, 0}},
    {484, "4/mmm", 17, {10, 11, 13}}, {-229, "-3m1", 21, {10, 8, 0}},
    {-283, "-31m", 22, {10, 8, 0}},  {684, "6/mmm", 28, {14, 19, 22}},
    {618, "6/m", 24, {8, 5, 0}},     {737, "m3m", 31, {26, 37, 5}},
    {731, "m3", 29, {14, 5, 0}},
};

// Table V: translation vectors in 1/24.
constexpr Vec kTableV[35] = {
    {0, 0, 0},
    {0, 0, 0},   {12, 0, 0},  {0, 12, 0},  {0, 0, 12},  {0, 12, 12}, {12, 0, 12},
    {12, 12, 0}, {12, 12, 12}, {0, 6, 6},  {6, 0, 6},   {6, 6, 0},   {6, 6, 6},
    {18, 6, 6},  {0, 0, 4},   {0, 0, 6},   {0, 0, 8},   {0, 0, 12},  {0, 0, 16},
    {0, 0, 18},  {0, 0, 20},  {18, 6, 0},  {18, 12, 6}, {18, 6, 3},  {18, 6, 9},
    {0, 18, 0},  {0, 6, 0},   {0, 6, 3},   {6, 0, 0},   {0, 12, 6},  {9, 9, 0},
    {9, 0, 9},   {0, 9, 9},   {6, 18, 18}, {0, 18, 9},
};

// Tables G1 (families 1 to 3) and G2 (families 4 to 6): the vector of table V
// for a plane letter m a b c n d in part 1, 2 or 3.
constexpr int kTableG1[6][3] = {{1, 1, 1}, {0, 2, 2}, {3, 0, 3}, {4, 4, 0}, {5, 6, 7}, {9, 10, 11}};
constexpr int kTableG2[6][3] = {{1, 1, 1}, {2, 0, 0}, {3, 3, 0}, {0, 4, 4}, {7, 5, 8}, {11, 0, 12}};

// Table O: origin shifts, key and vector of table V.
constexpr int kTableO[78][2] = {
    {2, 26},      {6, 11},      {5, 15},      {7, 26},      {435, 28},    {603, 1},
    {453, 28},    {645, 15},    {747, 26},    {771, 15},    {2287, 30},   {2383, 32},
    {2299, 31},   {1622, 11},   {899, 9},     {1319, 10},   {1209, 10},   {1749, 11},
    {954, 9},     {1601, 11},   {898, 9},     {1221, 10},   {1770, 11},   {955, 9},
    {1307, 10},   {2401, 13},   {2547, 13},   {2421, 13},   {5105, 16},   {7303, 15},
    {7205, 15},   {29187, 12},  {29687, 12},  {31662, 12},  {13721, 21},  {13202, 11},
    {13210, 21},  {13691, 22},  {17219, 21},  {17221, 15},  {17223, 23},  {17227, 13},
    {17229, 15},  {17231, 24},  {17721, 24},  {14137, 21},  {14147, 11},  {14164, 21},
    {14170, 21},  {14638, 3},   {14689, 25},  {14692, 26},  {15183, 15},  {15160, 21},
    {15185, 13},  {16229, 15},  {16228, 11},  {16230, 12},  {16729, 15},  {15708, 34},
    {17122, 3},   {17149, 3},   {17102, 21},  {17129, 21},  {17120, 11},  {17148, 11},
    {17155, 3},   {17132, 3},   {17135, 21},  {17112, 11},  {17153, 11},  {17131, 11},
    {17603, 3},   {17659, 29},  {17662, 15},  {5204, 14},   {5104, 14},   {5205, 16},
};

// Table Z: the four centring vectors of lattices a, b, c, f and i.
constexpr Vec kCentA[4] = {{0, 0, 0}, {0, 12, 12}, {0, 0, 0}, {0, 0, 0}};
constexpr Vec kCentB[4] = {{0, 0, 0}, {12, 0, 12}, {0, 0, 0}, {0, 0, 0}};
constexpr Vec kCentC[4] = {{0, 0, 0}, {12, 12, 0}, {0, 0, 0}, {0, 0, 0}};
constexpr Vec kCentF[4] = {{0, 0, 0}, {0, 12, 12}, {12, 0, 12}, {12, 12, 0}};
constexpr Vec kCentI[4] = {{0, 0, 0}, {12, 12, 12}, {0, 0, 0}, {0, 0, 0}};

// Lattices as the interpreter numbers them.
constexpr std::string_view kLattices = "pabcfir";
constexpr int kLatF = 5;

const Vec* centring(int lattice)
{
    switch (lattice) {
    case 2: return kCentA;
    case 3: return kCentB;
    case 4: return kCentC;
    case 5: return kCentF;
    case 6: return kCentI;
    default: return nullptr;
    }
}

Mat parsetriplet(std::string_view s)
{
    Mat m{};
    int row = 0;
    int sign = 1;
    for (char c : s) {
        if (c == ',') {
            ++row;
            sign = 1;
        } else if (c == '-') {
            sign = -1;
        } else if (c == '+') {
            sign = 1;
        } else {
            m[row][c - 'x'] = sign;
            sign = 1;
        }
    }
    return m;
}

const std::array<Mat, 37>& tableR()
{
    static const std::array<Mat, 37> r = [] {
        std::array<Mat, 37> t{};
        for (int i = 0; i < 36; ++i) t[i + 1] = parsetriplet(kTableR[i]);
        return t;
    }();
    return r;
}

Mat mul(const Mat& a, const Mat& b)
{
    Mat c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
}

Vec apply(const Mat& a, const Vec& v)
{
    Vec r{};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) r[i] += a[i][k] * v[k];
    return r;
}

int mod24(int v) { return ((v % 24) + 24) % 24; }

// Character code of a symbol character: position in "mabcnd-0123456/" minus 8.
int charcode(char c)
{
    const auto p = std::string_view("mabcnd-0123456/").find(c);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1 - 8;
}

// Text of a row of a rotation for the listing.
std::string rowtext(const std::array<int, 3>& r)
{
    struct RowText {
        int a, b, c;
        const char* text;
    };
    static constexpr RowText kRows[] = {
        {0, 0, -1, "  -z"}, {0, -1, 0, "  -y"}, {1, -1, 0, " x-y"}, {-1, 0, 0, "  -x"},
        {1, 0, 0, "   x"},  {-1, 1, 0, " y-x"}, {0, 1, 0, "   y"},  {0, 0, 1, "   z"},
    };
    for (const RowText& t : kRows)
        if (t.a == r[0] && t.b == r[1] && t.c == r[2]) return t.text;
    return "   ?";
}

// Text of a translation in 1/24 for the listing.
std::string transtext(int t24)
{
    switch (t24) {
    case 0: return "    ";
    case 3: return "+1/8";
    case 4: return "+1/6";
    case 6: return "+1/4";
    case 8: return "+1/3";
    case 9: return "+3/8";
    case 12: return "+1/2";
    case 16: return "+2/3";
    case 18: return "+3/4";
    case 20: return "+5/6";
    default: break;
    }
    const int g = std::gcd(t24, 24);
    std::string s = "+" + std::to_string(t24 / g) + "/" + std::to_string(24 / g);
    if (s.size() < 4) s.resize(4, ' ');
    return s;
}

constexpr const char* kFamilyNames[7] = {"",           "triclinic",  "monoclinic", "orthorhombic",
                                         "tetragonal", "hexagonal", "cubic"};

} // namespace

std::vector<std::array<int, 3>> latticetranslations(char lattice)
{
    if (lattice == 'r') return {{0, 0, 0}, {16, 8, 8}, {8, 16, 16}};
    const std::size_t at = kLattices.find(lattice);
    const Vec* cent = at == std::string_view::npos ? nullptr : centring(static_cast<int>(at) + 1);
    if (cent == nullptr) return {{0, 0, 0}};
    std::vector<std::array<int, 3>> out{cent[0]};
    for (int k = 1; k < 4; ++k)
        if (cent[k] != Vec{}) out.push_back(cent[k]);
    return out;
}

int sginterp(int unit, int shiftflag, const int* shift)
{
    const std::array<Mat, 37>& R = tableR();

    // Step 1: everything starts from zero; nothing is kept from an earlier symbol.
    int S[4] = {0, 1, 1, 1};  // translation selectors S1..S3
    int T[4] = {0, 1, 1, 1};  // part orders T1..T3
    int C[4][5] = {};         // code grid C(part, position)
    Vec s{0, 0, 0};           // origin shift

    // Working copy of the 16 symbol cells, NULs read as blanks.
    char cell[17] = {};
    for (int i = 0; i < 16; ++i) cell[i + 1] = symops.symbol[i] == '\0' ? ' ' : symops.symbol[i];

    // Step 2: the lattice.
    const auto lpos = kLattices.find(cell[1]);
    if (lpos == std::string_view::npos) return -1;
    const int L = static_cast<int>(lpos) + 1;

    // Step 3: parse cells 3 to 16 into the code grid.
    int family = 2;
    {
        int part = 1, pos = 1;
        for (int i = 3; i <= 16; ++i) {
            if (cell[i] == ' ') {
                ++part;
                pos = 1;
                continue;
            }
            if (part <= 3 && pos <= 4) C[part][pos] = charcode(cell[i]);
            ++pos;
            if (cell[i] == '3' || cell[i] == '6') family = 5;
        }
    }

    // Step 4: the crystal family.
    auto partis = [&](int p, int a, int b) { return C[p][1] == a && C[p][2] == b; };
    if (C[1][1] == 4 || partis(1, -1, 4)) family = 4;
    if (C[2][1] == 3) family = 6;
    if (partis(1, -1, 1) || (C[1][1] == 1 && C[2][1] == 0)) family = 1;
    if (family == 2 && C[2][1] == 0 && C[3][1] == 0) {
        // 'p 21/c': the one part is the b axis.
        for (int k = 1; k <= 4; ++k) {
            C[2][k] = C[1][k];
            C[1][k] = 0;
            C[3][k] = 0;
        }
        C[1][1] = 1;
        C[3][1] = 1;
    }
    if (family == 2 && C[1][1] != 1 && C[2][1] != 1 && C[3][1] != 1) family = 3;

    // Step 5: normalise the parts.
    for (int p = 1; p <= 3; ++p) {
        if (C[p][1] != 0) T[p] = C[p][1];
        if (C[p][1] == -1) {
            T[p] = -C[p][2];
        } else if (C[p][1] < -1) {
            // a plane alone
            T[p] = 7;
            C[p][4] = C[p][1];
            C[p][1] = 1;
        } else if (C[p][2] == 7) {
            // n/x
            C[p][4] = C[p][3];
            C[p][3] = 7;
            C[p][2] = 0;
        }
    }

    // Step 6.
    const int U = ((C[2][1] == 2 || C[2][1] == 3) && C[3][1] == 2) ? 1 : 0;

    // Step 7: the point group.
    const int key = 100 * T[1] + 10 * T[2] + T[3] + C[1][3] + C[2][3] + C[3][3];
    int g = 0;
    for (int i = 1; i <= 45; ++i)
        if (kTableK[i].key == key) g = i;
    if (g == 0) return -1;
    const PointGroup& pg = kTableK[g];
    const int core = pg.core;
    const bool centro = g >= 32;

    // Step 8: the operators of the core group.
    Mat rot[Symops::kMaxOps + 1];
    Vec tr[Symops::kMaxOps + 1] = {};
    const std::vector<int>& list = kTableP[core];
    int n = static_cast<int>(list.size());
    for (int i = 0; i < n; ++i) {
        const int m = std::abs(list[i]) + (family == 5 ? 24 : 0);
        rot[i + 1] = R[m];
        if (list[i] < 0)
            for (auto& row : rot[i + 1])
                for (int& v : row) v = -v;
    }

    // Step 9: multiplication table, extended by the inversion.
    int mt[Symops::kMaxOps + 1][Symops::kMaxOps + 1] = {};
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            const Mat p = mul(rot[i], rot[j]);
            for (int k = 1; k <= n; ++k)
                if (rot[k] == p) mt[i][j] = k;
        }
    if (centro) {
        for (int i = 1; i <= n; ++i) {
            rot[i + n] = rot[i];
            for (auto& row : rot[i + n])
                for (int& v : row) v = -v;
        }
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                mt[i][j + n] = mt[i][j] + n;
                mt[i + n][j] = mt[i][j] + n;
                mt[i + n][j + n] = mt[i][j];
            }
        n *= 2;
    }

    // Step 10: translation selectors from glide planes and screw axes.
    int counter = (g == 30 || g == 31) ? 1 : 0;
    for (int p = 1; p <= 3; ++p) {
        if (C[p][4] == 0) continue;
        const int letter = C[p][4] + 7; // m a b c n d -> 0..5
        if (letter < 0 || letter > 5 || counter >= 3) return -1;
        ++counter;
        S[counter] = family <= 3 ? kTableG1[letter][p - 1] : kTableG2[letter][p - 1];
        if (S[counter] == 0) return -1; // no such glide in that direction
    }
    if (C[3][4] == charcode('d') && g == 30) S[counter] = 13;
    if (counter < 2) {
        for (int p = 1; p <= 3; ++p) {
            if (C[p][1] != 2 || counter >= 3) continue;
            ++counter;
            const int sub = C[p][2];
            S[counter] = family <= 3 ? sub * p + 1 : family <= 5 ? sub + 1 : 5 * sub + 1;
        }
        const int order = C[1][1], k = C[1][2];
        if ((order == 3 || order == 4 || order == 6) && k >= 1 && k < order && counter < 3)
            S[counter + 1] = (10 * k) / order - (2 * k) / order + 13;
    }

    // Step 11: the correction of the second generator.
    int X = S[3];
    if (g == 31) {
        const bool fl = L == kLatF;
        switch (C[1][2]) {
        case 1: X = fl ? 12 : 13; break;
        case 2: X = fl ? 6 : 8; break;
        case 3: X = fl ? 30 : 33; break;
        default: X = 1; break;
        }
    }

    // Step 12: translations of the generators.
    std::vector<int> working;
    for (int k = 1; k <= 3 && pg.gen[k - 1] != 0; ++k) {
        const int f = k != 2 ? 0 : (family <= 5 ? U : -U);
        const int pos = pg.gen[k - 1];
        for (int c = 0; c < 3; ++c) tr[pos][c] = kTableV[S[k]][c] - f * kTableV[X][c];
        if (family <= 3 && U == 0 && L != kLatF)
            for (int c = 0; c < 3; ++c) s[c] += kTableV[S[k]][c] / 2;
        working.push_back(pos);
    }

    // Step 13: close the group from its generators.
    while (static_cast<int>(working.size()) < n) {
        const std::size_t m = working.size();
        for (std::size_t a = 0; a < m; ++a)
            for (std::size_t b = 0; b < m; ++b) {
                const int ia = working[a], ib = working[b];
                const int e = mt[ia][ib];
                if (std::find(working.begin(), working.end(), e) != working.end()) continue;
                const Vec rt = apply(rot[ia], tr[ib]);
                for (int c = 0; c < 3; ++c) tr[e][c] = mod24(rt[c] + tr[ia][c]);
                working.push_back(e);
            }
        if (working.size() == m) break; // cannot happen with consistent tables
    }

    // Step 14: an origin shift asked for by the caller.
    std::string shifttext(33, ' ');
    if (shiftflag != 0 && shift != nullptr) {
        s = {shift[0], shift[1], shift[2]};
        shifttext = "( origin shift =";
        for (int c = 0; c < 3; ++c) {
            char buf[16];
            if (shift[c] == 0)
                std::snprintf(buf, sizeof buf, "  0  ");
            else
                std::snprintf(buf, sizeof buf, "1/%-3d", 24 / shift[c]);
            shifttext += buf;
        }
        shifttext += ")";
        shifttext.resize(33, ' ');
    }

    // Step 15: the origin of the International Tables.
    int okey = 0;
    if (family == 3) okey = 49 * C[1][4] + 400 * L + 7 * C[2][4] + C[3][4] + 399;
    if (family >= 4)
        okey = 1000 * core + 100 * L + 25 * ((C[3][4] + 7) / 2) + 5 * C[1][4] + C[2][4] +
               4 * C[1][2] + 2 * C[2][2] + 42;
    if (family == 5) okey = 100 * g + C[1][2] + C[2][1] + C[3][1] + 3000;
    if (g == 11) okey = 4 * C[1][2] + 2 * C[2][2] + C[3][2];
    int ovec = 0;
    for (const auto& o : kTableO)
        if (o[0] == okey) ovec = o[1];
    if (ovec != 0)
        for (int c = 0; c < 3; ++c) s[c] += kTableV[ovec][c];

    // Step 16: shift the origin and take the smallest centring-equivalent translation.
    const Vec* cent = centring(L);
    for (int i = 1; i <= n; ++i) {
        const Vec rs = apply(rot[i], s);
        for (int c = 0; c < 3; ++c) tr[i][c] = mod24(tr[i][c] + rs[c] - s[c]);
        if (cent == nullptr) continue;
        int best = 72;
        Vec chosen = tr[i];
        for (int z = 0; z < 4; ++z) {
            Vec cand;
            for (int c = 0; c < 3; ++c) cand[c] = mod24(tr[i][c] + cent[z][c]);
            const int sum = cand[0] + cand[1] + cand[2];
            if (sum < best) {
                best = sum;
                chosen = cand;
            }
        }
        tr[i] = chosen;
    }

    // Step 17: listing (none when the unit is negative).
    if (unit >= 0) {
        recio::writeline(unit, "");
        recio::writeline(unit, std::string(" Crystal family") + std::string(29, ' ') + ":  " +
                                   [&] {
                                       std::string f = kFamilyNames[family];
                                       f.resize(12, ' ');
                                       return f;
                                   }());
        recio::writeline(unit, "");
        {
            std::string sym(cell + 1, 16);
            if (sym[0] >= 'a' && sym[0] <= 'z') sym[0] = static_cast<char>(sym[0] - 'a' + 'A');
            const std::string head = centro ? " Space group (centrosymmetric)" + std::string(14, ' ')
                                            : " Space group (noncentrosymmetric)" + std::string(11, ' ');
            recio::writeline(unit, head + ":  " + sym + shifttext);
        }
        recio::writeline(unit, "");
        recio::writeline(unit, " Symmetry-operations");
        recio::writeline(unit, "");
        for (int i = 1; i <= n; i += 2) {
            std::string line(18, ' ');
            for (int j = i; j <= std::min(i + 1, n); ++j) {
                char num[16];
                std::snprintf(num, sizeof num, " %3d", j);
                line += num;
                for (int c = 0; c < 3; ++c) {
                    if (c > 0) line += ",";
                    line += rowtext(rot[j][c]) + transtext(tr[j][c]);
                }
            }
            if (i + 1 > n) line.resize(78, ' ');
            recio::writeline(unit, line);
        }
    }

    // Storage: nothing of an earlier phase stays behind.
    const std::array<char, 16> keepsymbol = symops.symbol;
    symops = Symops{};
    symops.symbol = keepsymbol;
    for (int i = 1; i <= n; ++i)
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) symops.rotation[i - 1][r][c] = rot[i][r][c];
            symops.translation[i - 1][r] = tr[i][r] / 24.0;
        }
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) symops.multab[i - 1][j - 1] = mt[i][j];
    symops.count = n;
    symops.family = family;
    symops.gencount = 0;
    for (int k = 0; k < 3 && pg.gen[k] != 0; ++k) ++symops.gencount;

    symcodes = Symcodes{};
    symcodes.centric = centro ? 1 : 0;
    symcodes.nops = centro ? n / 2 : n;
    symcodes.latticeidx = cell[1]; // the letter; sgsymbol turns it into its position
    packsym(symops.rotation, symops.translation, symcodes.nops, symcodes.packedrot,
            symcodes.packedtrans);
    seminvar(g, L, centro ? 0 : 1);
    return 0;
}

void packsym(const int (&rotations)[Symops::kMaxOps][3][3],
             const double (&translations)[Symops::kMaxOps][3], int count,
             int (&packedrot)[Symcodes::kMaxStored][3][2],
             double (&packedtrans)[Symcodes::kMaxStored][3])
{
    count = std::clamp(count, 0, Symcodes::kMaxStored);
    for (int i = 0; i < count; ++i)
        for (int r = 0; r < 3; ++r) {
            packedrot[i][r][0] = packedrot[i][r][1] = 0;
            int which = 0;
            for (int c = 0; c < 3; ++c) {
                const int v = rotations[i][r][c];
                if (v == 0 || which > 1) continue;
                packedrot[i][r][which++] = v > 0 ? c + 1 : -(c + 1);
            }
            packedtrans[i][r] = translations[i][r];
        }
}

void seminvar(int, int, int)
{
    // The direct-methods seminvariants travel with the symmetry in list 2 but
    // nothing in this program reads them: the block is kept neutral.
    for (auto& row : symops.semmatrix)
        for (int& v : row) v = 0;
    symops.semcount = 3;
    symops.semvector = {" 0  ", " 0  ", " 0  "};
    symops.semcondition = {"    ", "    ", "    ", "    ", "    "};
    for (int& v : symops.semcodes) v = 0;
}

namespace {

// sgsymbol with the group listed on `unit`, or not at all when it is negative.
int interpret(int unit, int shiftflag, const int* shift)
{
    // The cells must follow the grammar that sgcheck enforces; a '-' may only
    // open part 1 (a newer cubic '-3' the phase reader could not rewrite).
    std::string cells(16, ' ');
    for (int i = 0; i < 16; ++i) cells[i] = symops.symbol[i] == '\0' ? ' ' : symops.symbol[i];
    if (cells[1] != ' ' || sgsyntax(cells) != 0) return -1;
    for (int i = 3; i < 16; ++i)
        if (cells[i] == '-') return -1;

    const auto lpos = std::string_view("pabcifr").find(cells[0]);
    if (lpos == std::string_view::npos) recio::stopwith("");

    if (sginterp(unit, shiftflag, shift) != 0) return -1;
    symcodes.lattmult = 1.0;
    symcodes.latticeidx = static_cast<int>(lpos) + 1;
    const char lat = cells[0];
    const int nops = symcodes.nops;

    if (lat != 'r') {
        symcodes.lattmult = lat == 'p' ? 1.0 : lat == 'f' ? 4.0 : 2.0;
    } else {
        bool rhombaxes = false;
        for (int i = 1; i <= nops; ++i)
            if (std::abs(symcodes.prot(i, 1, 1)) == 3) rhombaxes = true;
        if (!rhombaxes) symcodes.lattmult = 3.0;
    }

    auto rowhas = [&](int i, int col) {
        return std::abs(symcodes.prot(i, 1, 1)) == col || std::abs(symcodes.prot(i, 1, 2)) == col;
    };
    bool has3 = false, has2 = false;
    for (int i = 1; i <= nops; ++i) {
        has3 = has3 || rowhas(i, 3);
        has2 = has2 || rowhas(i, 2);
    }
    if (has3) {
        symcodes.crystsys = 8;
        if (lat == 'r') {
            symcodes.crystsys = 7;
            symcodes.latticeidx = 1;
        }
    } else if (has2) {
        if (nops == 4 || nops == 8) {
            symcodes.crystsys = 4;
        } else {
            symcodes.crystsys = 5;
            for (int i = 2; i <= nops; ++i) {
                const bool xalone = std::abs(symcodes.prot(i, 1, 1)) == 1 && symcodes.prot(i, 1, 2) == 0;
                const bool row2nox = std::abs(symcodes.prot(i, 2, 1)) != 1 && std::abs(symcodes.prot(i, 2, 2)) != 1;
                if (xalone && row2nox) symcodes.crystsys = 6;
            }
        }
    } else {
        symcodes.crystsys = std::min(nops, 3);
    }
    return 0;
}

} // namespace

int sgsymbol(int shiftflag, const int* shift) { return interpret(6, shiftflag, shift); }

bool sgnamesgroup(std::string_view symbol)
{
    const Symops savedops = symops;
    if (symbol.empty() || std::string_view("pabcifr").find(symbol[0]) == std::string_view::npos) return false;
    const Symcodes savedcodes = symcodes;
    symops.symbol.fill(' ');
    std::copy_n(symbol.begin(), std::min<std::size_t>(symbol.size(), 16), symops.symbol.begin());
    const bool named = interpret(-1, 0, nullptr) == 0;
    symops = savedops;
    symcodes = savedcodes;
    return named;
}
