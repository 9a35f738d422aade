// Cell volumes and masses of the round-robin phases against pymatgen's full
// cells, and zincite in two cell settings: P 63 m c and the C-centred
// orthohexagonal cell of C m c 21 (a, a+2b, c: volume and cell contents
// doubled). The data step of the program reads the phase files; the test
// then loads the binary structure file as the Rietveld step does.
#include <gtest/gtest.h>

#include "runhelp.hpp"

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/cmdfile.hpp"
#include "engine/calcpat.hpp"
#include "records/workarrays.hpp"
#include "platform/recio.hpp"
#include "records/params.hpp"
#include "rietveld/rietstep.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"
#include "store/lists.hpp"
#include "tools/synthpattern.hpp"

namespace {

using namespace runhelp;

const fs::path kExample = fs::path(VARDEL_SOURCE_DIR) / "examples/cfz";
const fs::path kFixture = fs::path(VARDEL_SOURCE_DIR) / "tests/fixtures/cfz";
// The phase files of the run, phases 1 to 4: the example's three and the
// orthohexagonal zincite of the fixtures.
const char* const kFiles[] = {"corundum.pha", "fluorite.pha", "zincite.pha", "zincite_cmc21.pha"};
const fs::path kDirs[] = {kExample, kExample, kExample, kFixture};
constexpr double kMin = 20.0, kMax = 80.0, kStep = 0.02;

struct Expected {
    double v, mass, zmv;
};

// cellmass.txt: file name, V, mass of the cell contents, ZMV.
std::map<std::string, Expected> cellmasses()
{
    std::map<std::string, Expected> out;
    for (const std::string& l : linesof(kFixture / "cellmass.txt")) {
        if (l.empty() || l[0] == '#') continue;
        std::istringstream in(l);
        std::string name;
        Expected e{};
        in >> name >> e.v >> e.mass >> e.zmv;
        out[name] = e;
    }
    return out;
}

// The data step on a flat Cu K-alpha1 pattern with the four phase files and
// anomalous dispersion off; then the stored file loaded into the working
// storage as the Rietveld step loads it.
class CellSetting : public ::testing::Test {
protected:
    Sandbox box;

    void SetUp() override
    {
        std::string flat;
        char line[40];
        for (double t = kMin; t < kMax + kStep / 2; t += kStep) {
            std::snprintf(line, sizeof line, "%.2f 100\n", t);
            flat += line;
        }
        writefile(box.work / "flat.xy", flat);
        std::vector<std::string> lines = {"%nowindow", "%job  zincite in two cell settings", "%mixture zz",
                                          "%init",     "%data",
                                          "patt flat.xy", "filetype 1", "reco 1", "rang 20 80 0.02",
                                          "wave 1.540593", "noan"};
        for (int p = 0; p < 4; ++p) {
            fs::copy_file(kDirs[p] / kFiles[p], box.work / kFiles[p]);
            lines.push_back(std::string("phas ") + kFiles[p]);
        }
        for (int p = 1; p <= 4; ++p) {
            writefile(box.work / ("p" + std::to_string(p) + ".par"), "shape pvoigt\n");
            lines.push_back("para p" + std::to_string(p) + ".par");
        }
        lines.push_back("%end");
        box.project("zz.vdl", lines);
        const Outcome o = box.run({"zz"});
        ASSERT_EQ(o.exitcode, 0) << o.out;

        recio::closeunit(30);
        ASSERT_TRUE(cfzgen::openstored(box.work / "zz.bin"));
        fillsintable();
        rietload();
        ASSERT_EQ(nphasework.nphase, 4);
        calczmv();
    }
    void TearDown() override
    {
        freereflarrays();
        recio::closeunit(30);
        bsfreset();
    }

    // The calculated pattern (no background) with phase p alone at scale 1,
    // the same pseudo-Voigt profile for every phase.
    static std::vector<double> alone(int p)
    {
        globpars[globslot::zero] = 0.0;
        for (int q = 1; q <= nphasework.nphase; ++q)
            cfzgen::setpvoigt(q, {0.004, -0.002, 0.01, 0.5, 0.0}, q == p ? 1.0 : 0.0);
        int spare = 0;
        calcpattern(derglob, ihkl, phkl, setfc, setfc1, spare);
        return {patarrays.yc.begin() + 1, patarrays.yc.begin() + 1 + patarrays.npts};
    }
};

TEST_F(CellSetting, VolumesAndMassesAgreeWithPymatgen)
{
    const auto expect = cellmasses();
    ASSERT_EQ(expect.size(), 4u);
    for (int p = 1; p <= 4; ++p) {
        SCOPED_TRACE(kFiles[p - 1]);
        const Expected& e = expect.at(kFiles[p - 1]);
        EXPECT_NEAR(zmvtab.v[p] / e.v, 1.0, 1e-4);
        EXPECT_NEAR(zmvtab.zmv[p] / e.zmv, 1.0, 1e-4);
    }
}

TEST_F(CellSetting, OrthohexagonalZinciteGivesFourTimesThePatternAndZmv)
{
    // V doubles and the cell holds twice the atoms: ZMV x 4. The structure
    // factors of the doubled cell are twice as large, the multiplicities of
    // the orthorhombic reflections add up to those of the hexagonal ones, so
    // at equal scale the pattern is 4 times as strong: S x ZMV, and with it
    // the weight fraction, does not depend on the cell chosen.
    EXPECT_NEAR(zmvtab.v[4] / zmvtab.v[3], 2.0, 1e-6);
    EXPECT_NEAR(zmvtab.zmv[4] / zmvtab.zmv[3], 4.0, 5e-4);

    // Point by point over the peaks, and summed over the pattern: the
    // summation window of a reflection grows with its share of the
    // strongest intensity, and a hexagonal reflection splits into two
    // orthorhombic ones of smaller intensity, so the far tails differ a
    // little (about 0.2 % of the sum).
    const std::vector<double> hex = alone(3), ortho = alone(4);
    ASSERT_EQ(hex.size(), ortho.size());
    double top = 0, sumh = 0, sumo = 0;
    for (double y : hex) top = std::max(top, y);
    ASSERT_GT(top, 0.0);
    int peaks = 0;
    for (std::size_t i = 0; i < hex.size(); ++i) {
        sumh += hex[i];
        sumo += ortho[i];
        if (hex[i] > 0.05 * top) {
            ++peaks;
            EXPECT_NEAR(ortho[i] / hex[i], 4.0, 0.04) << "2-theta " << kMin + kStep * double(i);
        }
    }
    EXPECT_GT(peaks, 50);
    EXPECT_NEAR(sumo / sumh, 4.0, 0.04);
}

} // namespace
