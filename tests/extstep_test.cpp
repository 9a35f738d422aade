// The data step with external intensities: quartz with atoms and a file of
// 2 |Fc| (the step's own |Fc|), corundum known only by its content with a
// file of its own; the scale lines, the counts, the amplitudes in the work
// arrays and list 6, and the second cut of the leading gap.
#include "datahelp.hpp"
#include "phasehelp.hpp"

#include "datain/datadir.hpp"
#include "datain/datastep.hpp"
#include "datain/extint.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "engine/calcpat.hpp"
#include "datain/phtables.hpp"
#include "records/workstore.hpp"
#include "store/patlists.hpp"
#include "store/reclist.hpp"

#include <cmath>
#include <map>
#include <numbers>

namespace {

using namespace datahelp;
using namespace phasehelp;

const fs::path kFixture = fs::path(VARDEL_SOURCE_DIR) / "tests/data/datastep";

struct L6row {
    int h, k, l, phase;
    double f, tth, fo;
};

// The first-wavelength rows of list 6.
std::vector<L6row> list6()
{
    int n = 0;
    ldrefl(n);
    std::vector<L6row> rows;
    std::uint32_t rec[kReflRecLen];
    for (int i = 0; i < n; ++i) {
        getreflrec(rec);
        L6row r{int(std::lround(wordreal(rec[0]))), int(std::lround(wordreal(rec[1]))),
                int(std::lround(wordreal(rec[2]))), int(std::lround(wordreal(rec[3]))),
                wordreal(rec[4]), wordreal(rec[9]), wordreal(rec[16])};
        if (r.phase > 0) rows.push_back(r);
    }
    return rows;
}

std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class Extstep : public StepFixture {
protected:
    void TearDown() override
    {
        phasesets = PhaseSets{};
        StepFixture::TearDown();
    }
    // Quartz with its atoms and corundum without any.
    static void phases()
    {
        storequartz(1, phasefiles.name[1]);
        storephase(2, "r -3 c", {4.7589, 4.7589, 12.991, 90, 90, 120}, {{"al", 12}, {"o", 18}}, {},
                   phasefiles.name[2]);
    }
    int run(const std::vector<std::string>& extra)
    {
        std::vector<std::string> lines = {"patt " + (kFixture / "qc.dat").string(), "rang 10 80 0.02", "filetype 2",
                                          "reco 10", "wave 1.5406", "phas " + (kFixture / "quartz.pha").string(),
                                          "phas " + (kFixture / "corundum.pha").string()};
        lines.insert(lines.end(), extra.begin(), extra.end());
        return runstep(lines, phases);
    }
};

TEST_F(Extstep, QuartzScaledToItsModelAndCorundumByWilson)
{
    // First run without external files: the model's own |Fc| of quartz.
    ASSERT_EQ(run({}), 0);
    const std::vector<L6row> model = list6();
    takelisting();

    // Quartz: 2 |Fc| without its first reflection and every third one.
    // Corundum: amplitudes falling with angle.
    std::string qtext, ctext;
    std::map<std::array<int, 3>, double> fc;
    int nq = 0, nc = 0, qi = 0;
    double firstext = 1e9;
    for (const L6row& r : model) {
        char line[80];
        if (r.phase == 1) {
            fc[{r.h, r.k, r.l}] = r.f;
            const int i = qi++;
            if (i == 0 || i % 3 == 2) continue;
            std::snprintf(line, sizeof line, "%d %d %d %.5f\n", r.h, r.k, r.l, 2 * r.f);
            qtext += line;
            ++nq;
            firstext = std::min(firstext, r.tth);
        } else {
            const double s = std::sin(r.tth * std::numbers::pi / 360) / 1.5406;
            std::snprintf(line, sizeof line, "%d %d %d %.5f\n", r.h, r.k, r.l,
                          40.0 * std::exp(-2 * s * s) * (1.2 + std::sin(r.h + 2.0 * r.k + 3.0 * r.l)));
            ctext += line;
            ++nc;
            firstext = std::min(firstext, r.tth);
        }
    }
    const fs::path qfile = file("quartz.hkl", qtext), cfile = file("corundum.hkl", ctext);
    ASSERT_EQ(run({"refl " + qfile.string() + " 1 0 1", "refl " + cfile.string() + " 1 0 1"}), 0);
    const std::string lis = takelisting();
    EXPECT_TRUE(boxesof(lis).empty()) << lis;

    EXPECT_NE(lis.find("    Model Scale applied to External |Fo| for phase #   1"), std::string::npos) << lis;
    EXPECT_NE(lis.find("    Scale =    0.500"), std::string::npos);
    EXPECT_NE(lis.find("     R(F) =    0.000"), std::string::npos);
    EXPECT_NE(lis.find("    Wilson Scale applied to External |Fo| for phase #   2"), std::string::npos);
    EXPECT_EQ(occurrences(lis, "R(F) ="), 1u);
    EXPECT_EQ(occurrences(lis, "independent input reflections"), 2u);

    // Each phase has exactly its independent external reflections.
    EXPECT_EQ(nphasework.nrefl[1], nq);
    EXPECT_EQ(nphasework.nrefl[2], nc);
    const std::vector<L6row> rows = list6();
    int n1 = 0, n2 = 0;
    for (const L6row& r : rows) {
        (r.phase == 1 ? n1 : n2) += 1;
        // |F| and the stored amplitude: the scaled external |Fo|
        EXPECT_FLOAT_EQ(float(r.f), float(r.fo));
        if (r.phase == 1) {
            EXPECT_NEAR(r.fo, fc.at({r.h, r.k, r.l}), 1e-4 * (1 + r.fo));
        }
    }
    EXPECT_EQ(n1, nq);
    EXPECT_EQ(n2, nc);

    // The second cut, 1.5 degrees below the first external reflection.
    EXPECT_EQ(occurrences(lis, "The minimum two-theta has been moved to"), 2u) << lis;
    EXPECT_GT(tthrange.min, 18.05);
    EXPECT_LT(tthrange.min, firstext - 1.5 + 1e-4);
    EXPECT_GT(tthrange.min, firstext - 1.5 - 0.02 - 1e-4);
}

} // namespace
