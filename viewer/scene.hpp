#pragma once
// The structure viewer's scene: the cell and its orthogonalisation, the
// displayed atom set with its symmetry and box, the bond table, the view
// (orientation, extent, window, perspective) and the switches of the
// drawing. Positions are Cartesian angstrom after the scene is built, with
// c along Z and a in the X-Z plane; once turned, Z points at the viewer.
//
// Sections:
//   storage            viewcell, orthmat, viewatoms, viewsym, viewbox,
//                      bondtab, userbondlist, restrtab, vspecies, viewstate
//   cell and axes      orthsetup, invorth, princaxes, scatter, jacobi, matvec
//   bonds              orientpresetbonds, autobonds, listbonds, wrrestr
//   scene              scenebuild, asymreset, cellpoints
//   displayed set      expandview and its helpers
//   orientation        rotmatrix, viewturn, viewreset, posturn, viewfit,
//                      viewzoom, winxform, viewproj, matmul3, orientangle,
//                      autoorient
//   drawing            viewredraw, depthbands, polystep, ellsurf

#include "viewer/viewproj.hpp"

#include <array>
#include <string>
#include <vector>

using Mat3 = std::array<std::array<double, 3>, 3>; // [row][col], from 0
using Vec3 = std::array<double, 3>;

inline constexpr Mat3 kUnit3 = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// ---------------------------------------------------------------- storage

// The cell of the structure on view: lengths in angstrom, angles in degrees
// (copied from specsym.cell at every set-up), and what orthsetup derives.
struct Viewcell {
    double cell[6] = {};      // a, b, c, alpha, beta, gamma (degrees)
    double cosrecip[3] = {};  // cos alpha*, cos beta*, cos gamma*
    double recipangle[3] = {}; // alpha*, beta*, gamma* (radians)
    double volume = 0;
    double recip[3] = {};     // a*, b*, c*
};
inline Viewcell viewcell;

// O: Cartesian = O x fractional; D = O^-1: fractional = D x Cartesian.
struct Orthmat {
    Mat3 o = kUnit3;
    Mat3 d = kUnit3;
};
inline Orthmat orthmat;

inline std::string viewtitle = std::string(80, ' ');

// One entry of the displayed set (an atom, a peak or a cell point).
struct Viewentry {
    Vec3 pos{};                        // fractional while building, then Cartesian
    Vec3 frac{};                       // fractional copy taken before the conversion
    std::string label = "        ";   // 8 characters
    double radius = 0;                 // drawing radius (angstrom); hidden <= 0, deleted -(r + 10)
    double span = 0;                   // twice the species radius; 0 for no species
    int colour = 0;
    int order = 0;                     // drawing order: order(i) is the entry drawn i-th
    int base = 0;                      // base atom the entry was made from
    int op = 1;                        // operator of viewsym that made it
    int px = 0, py = 0, pr = 0;        // pixel position and radius of the last projection
    int drawn = 0;
};

// The displayed set: atoms 1..ndisp, then npeak peaks, then the eight cell
// points (1-3 the ends of a, b, c, 4 the origin, 5-8 a + b, a + c, b + c,
// a + b + c) once the outline is built.
struct Viewatoms {
    static constexpr int kCap = 9800;
    static constexpr int kCellPts = 8;
    int ndisp = 0;
    int npeak = 0;
    int ncell = 0;
    std::vector<Viewentry> e = std::vector<Viewentry>(kCap + kCellPts);
    Viewentry& at(int i) { return e.at(i - 1); }
    int cellbase() const { return ndisp + npeak; }
    int npoints() const { return ndisp + npeak + ncell; }
};
inline Viewatoms viewatoms;

// The symmetry the viewer applies, loaded from specsym at every build.
struct Viewsym {
    std::string lattice = std::string(32, ' ');
    int nops = 0;
    Mat3 rot[48] = {};
    Vec3 trans[48] = {};
    Vec3 cent[3] = {};
    int ncent = 0;
    Mat3 ident = kUnit3;
};
inline Viewsym viewsym;

// The box of the displayed set per crystal axis.
struct Viewbox {
    double margin[3] = {};
    double reqmargin[3] = {};
    int cellmode[3] = {1, 1, 1};
};
inline Viewbox viewbox;

// Bonds between viewatoms entries: ordinary bonds from entry 1, the fixed
// cell edges kept at the top and appended after the ordinary ones.
struct Bondtab {
    static constexpr int kMax = 9800;
    int nbond = 0;
    int cap = kMax;
    int nfixed = 0;
    std::vector<int> first = std::vector<int>(kMax);
    std::vector<int> second = std::vector<int>(kMax);
    // Copy for the list writers, kept by a first build.
    int ncopy = 0;
    std::vector<int> cfirst = std::vector<int>(kMax);
    std::vector<int> csecond = std::vector<int>(kMax);
    int& h(int k) { return first.at(k - 1); }
    int& m(int k) { return second.at(k - 1); }
};
inline Bondtab bondtab;

// The user's bond list: -1 while none exists, the automatic rule applies.
struct Userbond {
    int a = 0, b = 0;
    int state = 0; // -1 ignored, 0 not yet used, 1 used
};
struct Userbondlist {
    int count = -1;
    std::vector<Userbond> rec;
};
inline Userbondlist userbondlist;

// User bonds of the base scene as the atom tools save them (pairs of base
// atoms); asymreset puts them back.
struct Userbonds {
    int count = 0;
    std::vector<std::array<int, 2>> pair;
};
inline Userbonds userbonds;

// Geometric restraints: per record kind (mod 100: 1 distance, 2 angle),
// target, esd and three atom numbers of atomtab.
struct Restrtab {
    static constexpr int kMax = 1000;
    int count = 0;
    std::array<std::array<double, 6>, kMax> rec{};
    double bondword = 0;   // further count word kept with list 31
    double meandist = 0, meanangle = 0;
    double weight = 1000.0;
    int flag = 0;
};
inline Restrtab restrtab;

// Species of the structure: element type k of cellcont, symbol in two
// characters with the first upper case.
struct Vspecies {
    int count = 0;
    std::array<std::string, 20> sym{};
};
inline Vspecies vspecies;
inline int nbase = 0;

// Principal axes of the last princaxes.
struct Principal {
    Vec3 centroid{};
    Mat3 scatter{};
    Vec3 values{};
    Mat3 vectors = kUnit3; // column k belongs to value k
};
inline Principal principal;

// The view: rotation parameters, extent, window, perspective and switches.
struct Viewstate {
    double pi = 3.1415927;
    // rotmatrix parameters
    double angle = 0;
    double axis = 0;    // 1 X, 2 Y, 3 Z, 4 a vector, 0 none
    double vecno = 1;
    std::array<Vec3, 10> rvec{};
    // screen extent (angstrom) and stored view window
    double extent[4] = {99999, 99999, -99999, -99999}; // min x, min y, max x, max y
    double window[4] = {0, 0, 1, 1};                   // x0, y0, x1, y1
    double pixsize[2] = {1, 1};
    // viewer window: the inner rectangle of the current level
    int win[4] = {};
    int width = 1, height = 1;
    double aspect = 1;
    double distance = 9.0e33; // view distance D; 9.0e33 no perspective
    int autofit = 1;
    int celldraw = 0;   // cell edges drawn, cell points count in the extent
    int cellsupp = 0;   // cell edges drawn only while 0
    int depthshade = 0; // 1: fast style colours by depth band
    int hydrogens = 1;  // 0 hides "H(" labels and their bonds
    int peaks = 1;
    int labels = 1;
    int restraints = 1; // restraint lines drawn when not 0
    int style = 2;
    int keepstyle = 2;  // style to restore after a fast drawing
    int viewret = 0;    // return code of viewloop
    int blackback = 0;  // black background option
    int changed = 0;    // molecule-changed flag
    int polyon = 0;     // polyhedra drawn
    double ellprob = 0.5;
    int specbuilt = 0;  // species table built since the window opened
    int phase = 1;      // phase on view: scenebuild loads its atoms
    int substyle = 2;   // sticks of styles 3 to 5: 1 thin, 2 normal, 3 thick
    int savedset = 1;   // colour set in use before the black background
};
inline Viewstate viewstate;

// Per base atom: B kept aside by the scene builder and the mark that its
// displacement is taken as an isotropic tensor.
struct Viewbase {
    std::array<double, 400> bcopy{};
    std::array<int, 400> tensmark{};
};
inline Viewbase viewbase;

// Thermal ellipsoids per base atom: the displacement tensor U (angstrom
// squared, in the Cartesian axes of O), the ellipsoid matrix M = U^-1 / c(p)^2
// with x' M x = 1 on the surface (ellmat), the principal axes as columns
// (ellaxes), and whether the atom is drawn as an ellipsoid (0: its
// ball-and-stick circle, an atom whose B is not positive).
struct Ellmat {
    static constexpr int kMax = 500;
    std::vector<Mat3> mat = std::vector<Mat3>(kMax, kUnit3);
    std::vector<Mat3> axes = std::vector<Mat3>(kMax, kUnit3);
    std::vector<Mat3> tens = std::vector<Mat3>(kMax, Mat3{});
    std::vector<int> use = std::vector<int>(kMax, 0);
    Mat3& m(int i) { return mat.at(std::size_t(i - 1)); }
    Mat3& ax(int i) { return axes.at(std::size_t(i - 1)); }
    Mat3& u(int i) { return tens.at(std::size_t(i - 1)); }
};
inline Ellmat ellmat;

// The atoms picked by clicks (displayed-atom indices in click order); the
// first two are also the atoms of the rotation vector V.
struct Picklist {
    static constexpr int kMax = 100;
    int count = 0;
    std::array<int, kMax + 1> atom{}; // 1..count
};
inline Picklist picklist;

// The polygon of the atom tools: points 1..count, then point 1 again and
// (-1, -1).
struct Viewpolygon {
    int count = 0;
    std::array<int, 770> x{}, y{};
};
inline Viewpolygon viewpolygon;

// ---------------------------------------------------------- cell and axes
void orthsetup();
void invorth();
void princaxes(int& count, int source);
void scatter(int& count, int source);
void jacobi(Mat3& a, Vec3& values, Mat3& vectors, int& status);
Vec3 matvec(const Mat3& m, const Vec3& v);

// ------------------------------------------------------------------ bonds
void autobonds(int mode);
void listbonds(int mode);
void wrrestr();
// True when two entries form a bond by the distance rule.
bool bondrule(int i, int j);

// ------------------------------------------------------------------ scene
// vieworient, the orientation kept with the atoms of the phase.
Mat3 vieworient();
void setvieworient(const Mat3& v);
// Element type (1..ntypes of cellcont) of an atom type code, or 0.
int speciesof(int type);
void scenebuild(int mode);
void asymreset(int n);
// Rebuilds the eight cell points after the displayed atoms and the twelve
// cell edges at the top of bondtab.
void cellpoints();

// ---------------------------------------------------------- displayed set
void expandview(int& status, int bondmode);
void applysym(int k, int entry, Vec3& result, int reduction);
void addcentre(int k, int entry, Vec3& result, int reduction);
void intocell(Vec3& p);
void intobox(Vec3& p);
int isdup(int n, const Vec3& p);
void centvecs(int& count, Vec3 (&vectors)[3], char letter);

// ------------------------------------------------------------ orientation
void rotmatrix(Mat3& m);
void viewturn(int angle, int axis, Mat3& step);
void viewreset();
void posturn(const Mat3& m, int mode);
void resetextent();
// viewfit, viewzoom and viewproj (viewer/viewproj.hpp) fill the toolkit's
// service table.
void winxform(double x0, double y0, double x1, double y1);
void viewproj();
Mat3 matmul3(const Mat3& a, const Mat3& b);
void orientangle(double x, double y, double z);
void autoorient(Mat3& m, int p, int q);
// Perspective factor of an entry: 1 - Z / D, never below 0.05.
double perspective(double z);

// ------------------------------------------------------------- ellipsoids
// Radius factor c(p) of the probability ellipsoid of a trivariate normal
// distribution: erf(c / sqrt 2) - sqrt(2 / pi) c exp(-c^2 / 2) = p.
double ellscale(double p);
// Determinant of m; flag 0 when its size is below 1e-7.
double det3(const Mat3& m, int& flag);
// Checks the tensor of base atom i and returns its principal radii (sqrt of
// the eigenvalues) and axes; an unusable tensor becomes isotropic (iso 1)
// with the warning box.
void ellipsoid(int atom, Mat3& tensor, Vec3& radii, Mat3& axes, int& iso);
// ellmat and ellaxes of base atom i from its tensor at the probability in use.
void ellset(int atom);
void tensview(Mat3& m);
void tenssym(Mat3& m, int op);
void vecsym(Vec3& w, int op);
// True when the entry is drawn as an ellipsoid (an element other than
// hydrogen, and a usable displacement).
bool hasellipsoid(int entry);
void ellbond(int far, int near, double ffar, double fnear, double& x1, double& y1, double& x2, double& y2);
void ellatom(int entry);
void ellhalf(const Vec3& axis, const Vec3& w, const Mat3& m, double f, int entry);
void ellring(int n, const std::vector<Vec3>& pts, double f, int entry, int mode);

// ---------------------------------------------------------------- labels
// Scale factors (sx, sy) of the stroke text for the mean pixel radius f.
void labelsize(double f, double& sx, double& sy);
void labelpass(double sx, double sy, int colour);
void stroketext(const std::string& text, int x, int y, double sx, double sy, int colour);
// The label without "(" and ")", and its length.
std::string noparens(const std::string& label);
// "C12" with species C becomes "C(12)" (status 0); a label already in that
// form passes; anything else is refused with status -1 and reported.
void labelnorm(const std::string& label, std::string& result, int& length, int& status);
void triad();
void starmark(int x, int y, int r);
// The strokes of alphabet position d (1 to 72): segments x1, y1, x2, y2.
struct Stroke {
    int x1, y1, x2, y2;
};
extern const char kStrokeAlphabet[73];
int strokecount(int d);
const Stroke* strokes(int d);

// ---------------------------------------------------------------- drawing
void viewredraw(int zoommode, int& status);
// Depth band (1 to 12) of every entry with a positive radius.
void depthbands(std::vector<int>& band);
void polystep(int x, int y, int& count, int& lastx, int& lasty, int& mode);
Vec3 ellsurf(const Vec3& u, const Mat3& m);
// Colour index of viewer drawing item k (1 to 13).
int viewcolour(int item);
