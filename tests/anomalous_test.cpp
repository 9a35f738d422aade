// The anomalous-scattering terms and mass absorption coefficients of the
// wavelength in use: the shipped table against xraylib, the reader's errors
// and interpolation, and whole runs of mixtures simulated by another program
// (ObjCryst++) at 0.6 A and at Co K-alpha1.

#include "datahelp.hpp"
#include "runhelp.hpp"

#include "store/anomtable.hpp"

#include <array>
#include <map>

namespace {

namespace fs = std::filesystem;
using datahelp::DataFixture;

const fs::path kSource = VARDEL_SOURCE_DIR;
const std::string kTable = VARDEL_SOURCE_DIR "/data/Belvoro.anm";
constexpr int kUnit = 41;

class AnomTable : public DataFixture {
protected:
    // The terms of one atomic number, or the status with the listing's
    // message boxes in what.
    int terms(const std::string& file, double lambda, int z, AnomTerms& t)
    {
        const std::array<int, 1> zs{z};
        std::array<AnomTerms, 1> out{};
        const int st = anomterms(kUnit, file, lambda, zs, out);
        t = out[0];
        return st;
    }
};

} // namespace

// xraylib's Fi, |Fii| and CS_Total (tools/make-anomalous-table.py) at the
// K-alpha1 lines of Cr, Fe, Co, Cu, Mo and Ag, at 0.6 and 0.3 A, and either
// side of the Fe K edge (1.7433 A): 0.02 electrons and 1 % of mu/rho.
TEST_F(AnomTable, AgreesWithXraylib)
{
    int checked = 0;
    for (const std::string& line : filehelp::linesof(kSource / "tests/fixtures/anomalous/xraylib_points.txt")) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        int z = 0;
        double lambda = 0, fp = 0, fpp = 0, mu = 0;
        ASSERT_TRUE(in >> z >> lambda >> fp >> fpp >> mu) << line;
        AnomTerms t;
        ASSERT_EQ(terms(kTable, lambda, z, t), 0) << line;
        EXPECT_NEAR(t.fp, fp, 0.02) << line;
        EXPECT_NEAR(t.fpp, fpp, 0.02) << line;
        EXPECT_NEAR(t.murho, mu, 0.01 * mu) << line;
        ++checked;
    }
    EXPECT_EQ(checked, 7 * 8 + 2);
    EXPECT_FALSE(recio::isconnected(kUnit));
    // The two sides of the iron K edge: absorption jumps by about 7.5.
    AnomTerms shortside, longside;
    ASSERT_EQ(terms(kTable, 1.740, 26, shortside), 0);
    ASSERT_EQ(terms(kTable, 1.750, 26, longside), 0);
    EXPECT_GT(shortside.murho, 6 * longside.murho);
}

// Between rows the terms are linear in ln(lambda); an edge is two rows a
// hair apart, and nothing is drawn across it.
TEST_F(AnomTable, InterpolationInLnLambda)
{
    const fs::path f = dir / "two.anm";
    filehelp::writefile(f, "title\n# comment\nz 8 o 2\n1.0 0.0 1.0 10.0\n4.0 1.0 3.0 50.0\n"
                           "z 26 fe 4\n1.0 -1.0 1.0 100.0\n1.74329 -4.9 2.9 400.0\n1.74331 -4.9 2.9 50.0\n"
                           "2.0 -3.0 0.5 70.0\n");
    struct Case {
        double lambda;
        int z;
        double fp, fpp, mu;
    };
    const Case cases[] = {
        {2.0, 8, 0.5, 2.0, 30.0},        // half way in ln(lambda), a third in lambda
        {1.0, 8, 0.0, 1.0, 10.0},        // the first row itself
        {4.0, 8, 1.0, 3.0, 50.0},        // the last row itself
        {1.7430, 26, -4.9, 2.9, 400.0},  // short of the edge: tends to the high side
        {1.7435, 26, -4.9, 2.9, 50.0},   // beyond it: the low side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lambda);
        AnomTerms t;
        ASSERT_EQ(terms(f.string(), c.lambda, c.z, t), 0);
        EXPECT_NEAR(t.fp, c.fp, 0.01);
        EXPECT_NEAR(t.fpp, c.fpp, 0.01);
        EXPECT_NEAR(t.murho, c.mu, 0.5);
    }
    // Several elements in one pass, in any order, one of them twice.
    const std::array<int, 3> zs{26, 8, 26};
    std::array<AnomTerms, 3> out{};
    ASSERT_EQ(anomterms(kUnit, f.string(), 2.0, zs, out), 0);
    EXPECT_DOUBLE_EQ(out[0].murho, 70.0);
    EXPECT_NEAR(out[1].murho, 30.0, 1e-9);
    EXPECT_DOUBLE_EQ(out[2].murho, 70.0);
}

TEST_F(AnomTable, BadTablesAreReportedWithFileAndLine)
{
    struct Case {
        const char* name;
        const char* text; // nullptr: no file
        double lambda;
        const char* message;
    };
    const Case cases[] = {
        {"missing file", nullptr, 1.0, " File not found, file is "},
        {"bad number", "t\nz 8 o 2\n1.0 0.0 1.0 10.0\n2.0 0.x 1.0 10.0\n", 1.5,
         " Bad line 4 in the anomalous-scattering table "},
        {"wavelengths not rising", "t\nz 8 o 2\n2.0 0.0 1.0 10.0\n1.0 0.0 1.0 10.0\n", 1.5,
         " Bad line 4 in the anomalous-scattering table "},
        {"three numbers", "t\n#\nz 8 o 1\n1.0 0.0 1.0\n", 1.0, " Bad line 4 in the anomalous-scattering table "},
        {"bad block head", "t\nz 8 o\n", 1.0, " Bad line 2 in the anomalous-scattering table "},
        {"rows missing", "t\nz 8 o 3\n1.0 0.0 1.0 10.0\n", 1.0,
         " The anomalous-scattering table ends inside the rows of atomic number 8: "},
        {"element missing", "t\nz 26 fe 1\n1.0 0.0 1.0 10.0\n", 1.0,
         " Atomic number 8 is not in the anomalous-scattering table "},
        {"wavelength beyond the rows", "t\nz 8 o 2\n1.0 0.0 1.0 10.0\n2.0 0.0 1.0 10.0\n", 2.5,
         " Wavelength 2.5 A is outside the anomalous-scattering table of atomic number 8: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path f = dir / (std::string(c.name) + ".anm");
        if (c.text) filehelp::writefile(f, c.text);
        AnomTerms t;
        EXPECT_EQ(terms(f.string(), c.lambda, 8, t), -1);
        EXPECT_FALSE(recio::isconnected(kUnit));
        const auto boxes = datahelp::boxesof(takelisting());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].banner, "ERROR");
        EXPECT_TRUE(datahelp::holds(boxes[0], std::string(c.message) + f.string())) << boxes[0].text;
    }
}

// The terms of the wavelength decide the weight fractions: two mixtures
// simulated by ObjCryst++ with its own form factors and anomalous terms
// (tools/make-anomalous-patterns.py), analysed unattended. With the Cu
// K-alpha1 terms they came out 28.5 / 42.5 / 29.1 and 32.2 / 67.8 wt%.
TEST(AnomalousRun, MixturesAtOtherWavelengthsGiveTheTrueFractions)
{
    struct Case {
        const char* project;
        const char* source; // the listing's line under the anomalous table
        const char* label;  // a phase of the phase report
        double mu;          // its mass absorption coefficient from xraylib's CS_Total
    };
    const Case cases[] = {
        // ZnO: (65.38 x 34.010 + 16.00 x 0.800) / 81.38
        {"cfz06", "      interpolated in the table Belvoro.anm at lambda =  0.60000 A", " 3 zincite", 27.48},
        // Fe2O3: (2 x 55.845 x 57.105 + 3 x 16.00 x 17.932) / 159.69
        {"hemcor", "      interpolated in the table Belvoro.anm at lambda =  1.78900 A", " 1 hematite", 45.33},
    };
    runhelp::Sandbox box;
    const fs::path tree = box.root / "vardel";
    const fs::path fixture = tree / "tests" / "fixtures" / "anomalous";
    fs::create_directories(fixture);
    fs::create_directories(tree / "examples" / "cfz");
    for (const auto& e : fs::directory_iterator(kSource / "tests" / "fixtures" / "anomalous"))
        fs::copy_file(e.path(), fixture / e.path().filename());
    for (const auto& e : fs::directory_iterator(kSource / "examples" / "cfz"))
        if (e.path().extension() == ".pha" || e.path().extension() == ".par")
            fs::copy_file(e.path(), tree / "examples" / "cfz" / e.path().filename());
    box.work = fixture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        const runhelp::Outcome o = box.run({c.project});
        ASSERT_EQ(o.exitcode, 0) << o.out;
        const auto lines = box.listing(std::string(c.project) + ".out");
        std::vector<double> w;
        int sources = 0;
        double mu = -1;
        for (const auto& l : lines) {
            // label, formula weight, density, mass absorption coefficient, volume
            if (l.rfind(c.label, 0) == 0 && mu < 0) {
                std::istringstream in(l.substr(16));
                double fw = 0, density = 0;
                in >> fw >> density >> mu;
            }
            if (l.find("%w =") != std::string::npos) {
                std::istringstream in(l.substr(l.find("%w =") + 4));
                w.clear();
                for (double x; in >> x;) w.push_back(x);
            }
            if (l == c.source) ++sources;
        }
        std::vector<double> truth;
        for (const auto& l : filehelp::linesof(fixture / (std::string(c.project) + "_truth.txt"))) {
            std::istringstream in(l);
            std::string name;
            double x = 0;
            if (!l.empty() && l[0] != '#' && (in >> name >> x) && name != "K" && name != "seed") truth.push_back(x);
        }
        EXPECT_EQ(sources, static_cast<int>(truth.size())) << "one source line per phase";
        EXPECT_NEAR(mu, c.mu, 0.01 * c.mu) << c.label;
        ASSERT_EQ(w.size(), truth.size());
        for (std::size_t p = 0; p < w.size(); ++p) EXPECT_NEAR(w[p], truth[p], 0.01) << "phase " << p + 1;
        std::printf("%s: w =", c.project);
        for (double x : w) std::printf(" %.4f", x);
        std::printf("\n");
    }
}
