// Reflection intensity terms: structure factors against an independent
// reference, Lorentz-polarisation, roughness and window factors.
#include <gtest/gtest.h>

#include "grouphelp.hpp"

#include "listcapture.hpp"
#include "base/cmdfile.hpp"
#include "records/datasettings.hpp"
#include "datain/reflgen.hpp"
#include "engine/intensity.hpp"
#include "records/workarrays.hpp"
#include "platform/recio.hpp"
#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "records/workstore.hpp"
#include "store/fcsums.hpp"
#include "store/spacegroup.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>


namespace {

constexpr double kPi = 3.14159265358979323846;

// Puts the group under phase 1, from where setphase selects it, so it has to run before setphase.
// ASSERT needs a void function and leaves just this one: after a failure the caller goes on.
void makegroup(const std::string& sym)
{
    ASSERT_EQ(interpretgroup(sym), 0) << sym;
    putphsym(1);
}

// The scattering factor of a type is c + fp plus the sum of a[j] * exp(-b[j] * s2), with fpp as
// its imaginary part.
struct Type {
    double c, a[4], b[4], fp, fpp;
};
// type counts from 1, and 0 stands for no type. The atom's share is multiplied by w and damped by
// exp(-b * s2).
struct Atom {
    int type;
    double x, y, z, b, w;
};

// Phase 1 with the given types and atoms selected as the phase chain does;
// work arrays for n reflections.
void setphase(const std::vector<Type>& types, const std::vector<Atom>& atoms, int n)
{
    // The phase tables count types and atoms from 1, the vectors from 0, hence the - 1 in both
    // loops.
    auto& c = phcontents.ph[1];
    c.ntypes = int(types.size());
    for (int t = 1; t <= c.ntypes; ++t) {
        const Type& ty = types[t - 1];
        auto& e = c.el[t];
        e.c = ty.c;
        for (int j = 0; j < 4; ++j) e.a[j] = ty.a[j], e.b[j] = ty.b[j];
        e.fprime = ty.fp;
        e.fdprime = ty.fpp;
    }
    auto& a = phatoms.ph[1];
    a.natoms = int(atoms.size());
    for (int i = 1; i <= a.natoms; ++i) {
        const Atom& at = atoms[i - 1];
        a.at[i].typeidx = at.type;
        a.at[i].rec = {0, at.x, at.y, at.z, at.b, at.w};
        a.at[i].site = 1.0;
    }
    // Selected after the tables are filled, so that the engine works on the new contents. The
    // caller frees the arrays allocated below.
    selphsym(1);
    selphatoms(1);
    selphaux(1);
    nphasework.nphase = 1;
    nphasework.nrefl[1] = n;
    allocreflarrays(n, 1, 1);
}

struct SfacRefl {
    int h, k, l;
    double s2, f;
};
struct SfacPhase {
    std::string name, symbol;
    std::vector<Type> types;
    std::vector<Atom> atoms;
    std::vector<SfacRefl> refl;
};

// Reads blocks of a phase line, a cell line, and then three counted lists: types, atoms and
// reflections. A file that cannot be opened gives an empty list, which the count of 3 in the first
// test catches.
std::vector<SfacPhase> readsfac()
{
    std::ifstream in(VARDEL_SOURCE_DIR "/tests/fixtures/strfactors.txt");
    std::vector<SfacPhase> out;
    std::string line, word;
    while (std::getline(in, line)) {
        // Skips whatever stands between the blocks; rfind with position 0 tests just the start of
        // the line.
        if (line.rfind("phase ", 0) != 0) continue;
        SfacPhase ph;
        std::istringstream ls(line.substr(6));
        ls >> ph.name;
        std::getline(ls, ph.symbol);
        // A symbol can contain blanks, as "p 1" does, so the rest of the line is taken whole and
        // the blank after the name cut off. A phase line without a symbol would make substr throw.
        ph.symbol = ph.symbol.substr(1);
        std::getline(in, line); // cell: the reflections carry s2
        int n;
        std::getline(in, line);
        // word swallows the label in front of the count.
        std::istringstream(line) >> word >> n;
        for (int i = 0; i < n; ++i) {
            std::getline(in, line);
            std::istringstream s(line);
            Type t{};
            s >> word >> t.c >> t.a[0] >> t.a[1] >> t.a[2] >> t.a[3] >> t.b[0] >> t.b[1] >> t.b[2] >> t.b[3] >>
                t.fp >> t.fpp;
            ph.types.push_back(t);
        }
        std::getline(in, line);
        std::istringstream(line) >> word >> n;
        for (int i = 0; i < n; ++i) {
            std::getline(in, line);
            Atom a{};
            std::istringstream(line) >> a.type >> a.x >> a.y >> a.z >> a.b >> a.w;
            ph.atoms.push_back(a);
        }
        std::getline(in, line);
        std::istringstream(line) >> word >> n;
        for (int i = 0; i < n; ++i) {
            std::getline(in, line);
            SfacRefl r{};
            std::istringstream(line) >> r.h >> r.k >> r.l >> r.s2 >> r.f;
            ph.refl.push_back(r);
        }
        out.push_back(ph);
    }
    return out;
}

// The exact-sums switch and the anomalous setting are globals, so TearDown puts them back even
// when a test stops at a failed ASSERT. SetUp fills the sine table, which the sums use while
// fcsumsexact is false.
class Strfactors : public ::testing::Test {
protected:
    void SetUp() override
    {
        fillsintable();
        datasettings.anomalous = 1;
    }
    void TearDown() override
    {
        fcsumsexact = false;
        datasettings.anomalous = 1;
        freereflarrays();
    }
    // Loads one phase and calculates its structure factors. Column 3 of setfc carries s2 in, and
    // column 1 brings |F| out; reflection j of the vector is row j + 1.
    void run(const SfacPhase& ph)
    {
        makegroup(ph.symbol);
        setphase(ph.types, ph.atoms, int(ph.refl.size()));
        for (std::size_t j = 0; j < ph.refl.size(); ++j) {
            const int i = int(j) + 1;
            ihkl(i, 1, 1) = ph.refl[j].h;
            ihkl(i, 2, 1) = ph.refl[j].k;
            ihkl(i, 3, 1) = ph.refl[j].l;
            setfc(i, 3, 1) = ph.refl[j].s2;
        }
        strfactors(1, 0, ihkl, setfc, setfc1);
    }
};

TEST_F(Strfactors, MatchTheReferenceWithExactSums)
{
    const auto phases = readsfac();
    ASSERT_EQ(phases.size(), 3u);
    fcsumsexact = true;
    for (const auto& ph : phases) {
        SCOPED_TRACE(ph.name);
        run(ph);
        for (std::size_t j = 0; j < ph.refl.size(); ++j) {
            const auto& r = ph.refl[j];
            // Relative to F above 1, but never tighter than 1e-5, so that a reference of 0 can be
            // met.
            EXPECT_NEAR(setfc(int(j) + 1, 1, 1), r.f, 1e-5 * std::max(r.f, 1.0))
                << r.h << " " << r.k << " " << r.l;
        }
    }
}

TEST_F(Strfactors, WholeDegreeTableStaysWithinItsResolution)
{
    for (const auto& ph : readsfac()) {
        SCOPED_TRACE(ph.name);
        run(ph);
        for (std::size_t j = 0; j < ph.refl.size(); ++j) {
            const auto& r = ph.refl[j];
            // 0.01 of the largest possible sum: every atom under every
            // operator summed in phase (a centrosymmetric group doubles the
            // sum over its stored half)
            double bound = 0;
            // centric + 1 doubles the operators of a centrosymmetric group and leaves the others
            // as they are.
            const int summed = symcodes.nops * (symcodes.centric + 1);
            for (const auto& a : ph.atoms) {
                const Type& t = ph.types[a.type - 1];
                double f = t.c + t.fp;
                for (int q = 0; q < 4; ++q) f += t.a[q] * std::exp(-t.b[q] * r.s2);
                bound += summed * symcodes.lattmult * std::fabs(f) * a.w * std::exp(-a.b * r.s2);
            }
            EXPECT_NEAR(setfc(int(j) + 1, 1, 1), r.f, 0.01 * bound) << r.h << " " << r.k << " " << r.l;
        }
        // strfactors also records the largest k of the phase. The search starts at -99 so that a
        // phase with negative k alone still gives the right maximum.
        EXPECT_EQ(hklmax.k, [&] { int m = -99; for (auto& r : ph.refl) m = std::max(m, r.k); return m; }());
    }
}

TEST_F(Strfactors, AnomalousTermsAndNullContributions)
{
    makegroup("p 1");
    // No term depends on the angle: the real part is 1 + 0.5 = 1.5 and the imaginary part 2, so
    // |F| = 2.5 for weight 1. The atom at the origin with b = 0 adds neither phase nor damping.
    const Type t{1.0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0.5, 2.0};
    struct Case {
        const char* what;
        int type;
        double w;
        int anomalous;
        double f;
    };
    // Dividing the weight by 2.5 sets |F| directly: 0.999e-3 squared is 0.998e-6 and becomes 0,
    // while 1.001e-3 squared is 1.002e-6 and stays.
    const Case cases[] = {
        {"f' and f''", 1, 1.0, 1, std::sqrt(1.5 * 1.5 + 2.0 * 2.0)},
        {"noanomalous keeps f'", 1, 1.0, 0, 1.5},
        {"type index 0 contributes nothing", 0, 1.0, 1, 0.0},
        {"F^2 of 1e-6 or less is 0", 1, 0.999e-3 / 2.5, 1, 0.0},
        {"F^2 just above 1e-6 is kept", 1, 1.001e-3 / 2.5, 1, 1.001e-3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        datasettings.anomalous = c.anomalous;
        setphase({t}, {{c.type, 0, 0, 0, 0, c.w}}, 1);
        ihkl(1, 1, 1) = 1;
        setfc(1, 3, 1) = 0.1;
        // A leftover 99 would show that a zero result had not been written.
        setfc(1, 1, 1) = 99;
        strfactors(1, 0, ihkl, setfc, setfc1);
        EXPECT_NEAR(setfc(1, 1, 1), c.f, 1e-9);
        freereflarrays();
    }
}

// Lorentz-polarisation, roughness and window factors of one reflection.
TEST(IntensityTerms, LpRoughnessAndWindowTable)
{
    struct Case {
        const char* what;
        double tth;
        int neutron, synch, polcode;
        double k;
        double lp;
    };
    // tth is 2-theta in degrees, so tth * pi / 360 is theta in radians. The first factor is the
    // polarisation (1 + cos^2 2theta) / 2.
    auto lp0 = [](double tth) {
        const double t = tth * kPi / 360, c = std::cos(2 * t);
        return (1 + c * c) / 2 / (std::sin(t) * std::sin(2 * t));
    };
    // At 90 degrees cos 2theta is 0, which leaves the bare polarisation constants of the codes
    // over sin 45 * sin 90 = 0.7071.
    const double t45 = kPi / 4, s90 = std::sin(t45) * std::sin(2 * t45);
    // At 0.5 degrees the product is 0.00436 * 0.00873 = 3.8e-5, under the limit of 1e-4; at 180
    // degrees sin 2theta vanishes. Both would otherwise divide by almost nothing.
    const Case cases[] = {
        {"code 0 at 90 degrees: P = 0.5", 90, 0, 0, 0, 0, 0.5 / s90},
        {"code 0 at 40 degrees", 40, 0, 0, 0, 0, lp0(40)},
        {"code 1 with K = 0.8", 90, 0, 0, 1, 0.8, 1 / 1.8 / s90},
        {"code 2 with K = 0.8", 90, 0, 0, 2, 0.8, 0.4 / s90},
        {"neutrons: 1 / (2 sin theta sin 2theta)", 90, 1, 0, 0, 0, 1 / (2 * s90)},
        {"synchrotron: 1 / (sin theta sin 2theta)", 90, 0, 1, 0, 0, 1 / s90},
        {"|sin theta sin 2theta| <= 1e-4 gives 1", 0.5, 0, 0, 0, 0, 1.0},
        {"180 degrees gives 1", 180, 0, 0, 0, 0, 1.0},
    };
    nphasework.nphase = 1;
    nphasework.nrefl[1] = 1;
    allocreflarrays(1, 1, 1);
    wavecount.count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        datasettings.neutron = c.neutron;
        datasettings.synchrotron = c.synch;
        datasettings.polcode = c.polcode;
        datasettings.polfrac = c.k;
        setfc(1, 2, 1) = c.tth;
        setfc(1, 6, 1) = -7;
        lpfactor(1, ihkl, setfc, setfc1);
        EXPECT_NEAR(setfc(1, 4, 1), c.lp, 1e-9 * std::max(1.0, c.lp));
        EXPECT_EQ(setfc(1, 6, 1), -7); // one wavelength: column 6 kept
    }
    // Back to the defaults, so that the last case's settings do not reach later tests.
    datasettings = DataSettings{};

    // p1 and q are Abs1 and Abs2, sr the expected factor, and d1 and d2 its derivatives by the
    // two.
    struct Rough {
        const char* what;
        double tth, p1, q, sr, d1, d2;
    };
    const double s30 = std::sin(15 * kPi / 180);
    // The numerator taken at sin theta = s over its value at s = 1, which is why 180 degrees gives
    // exactly 1. In the 30 degree case the denominator is 1 - 0.3 + 0.18 = 0.88.
    auto sr = [](double s, double p1, double q) { return (1 - p1 / s + p1 * q / (s * s)) / (1 - p1 + p1 * q); };
    const Rough rough[] = {
        {"Abs1 = 0: SR = 1, dSR/dAbs2 = 0", 30, 0.0, 0.7, 1.0, 1 / s30 / s30 * 0.7 - 1 / s30 - (0.7 - 1), 0.0},
        {"180 degrees: SR = 1", 180, 0.3, 0.6, 1.0, 0.0, 0.0},
        {"30 degrees", 30, 0.3, 0.6, sr(s30, 0.3, 0.6),
         ((1 - 0.3 + 0.18) * (0.6 / (s30 * s30) - 1 / s30) - (0.6 - 1) * (1 - 0.3 / s30 + 0.18 / (s30 * s30))) /
             std::pow(1 - 0.3 + 0.18, 2),
         ((1 - 0.3 + 0.18) * 0.3 / (s30 * s30) - 0.3 * (1 - 0.3 / s30 + 0.18 / (s30 * s30))) /
             std::pow(1 - 0.3 + 0.18, 2)},
    };
    for (const auto& r : rough) {
        SCOPED_TRACE(r.what);
        globpars[globslot::abs1] = r.p1;
        globpars[globslot::abs2] = r.q;
        setfc(1, 2, 1) = r.tth;
        // Marks column 15, which roughness must leave alone between the columns it writes.
        setfc1(1, 15, 1) = -7;
        roughness(1, setfc, setfc1);
        EXPECT_NEAR(setfc1(1, 14, 1), r.sr, 1e-9);
        EXPECT_NEAR(setfc1(1, 16, 1), r.d1, 1e-9);
        EXPECT_NEAR(setfc1(1, 17, 1), r.d2, 1e-9);
        EXPECT_EQ(setfc1(1, 15, 1), -7);
    }
    globpars[globslot::abs1] = globpars[globslot::abs2] = 0;
    freereflarrays();

    // Window factor: 2 for the strongest reflection, 1 for |F| = 0 and for a
    // phase without intensity; orientation fractions mix the three planes.
    nphasework.nrefl[1] = 3;
    allocreflarrays(3, 1, 1);
    // The two fractions leave 1 - 0.25 - 0.25 = 0.5 for the first plane.
    phasesets.po[1][poval::f02] = 0.25;
    phasesets.po[1][poval::f03] = 0.25;
    const double f[3] = {10, 0, 5};
    for (int j = 1; j <= 3; ++j) {
        ihkl(j, 4, 1) = 6;
        setfc(j, 1, 1) = f[j - 1];
        setfc(j, 4, 1) = 1.0;
        setfc1(j, 1, 1) = 1.0;
        // Reflection 3 alone differs in one plane: 0.25 * 3 is the 0.75 in the sum below.
        setfc1(j, 10, 1) = j == 3 ? 3.0 : 1.0;
        setfc1(j, 13, 1) = 1.0;
        setfc1(j, 14, 1) = 1.0;
    }
    // The factor is 1 + I / Imax. Reflection 1 has 100 * (0.5 + 0.25 + 0.25) = 100 and is the
    // maximum itself, so it gets 2.
    maxintens(1, ihkl, setfc, setfc1);
    // I3 / I1 = 25 (0.5 + 0.75 + 0.25) / 100 = 0.375
    EXPECT_DOUBLE_EQ(setfc(1, 7, 1), 2.0);
    EXPECT_DOUBLE_EQ(setfc(2, 7, 1), 1.0);
    EXPECT_DOUBLE_EQ(setfc(3, 7, 1), 1.375);
    // With no intensity at all there is no maximum to divide by, and the factor falls back to 1.
    for (int j = 1; j <= 3; ++j) setfc(j, 1, 1) = 0;
    maxintens(1, ihkl, setfc, setfc1);
    for (int j = 1; j <= 3; ++j) EXPECT_DOUBLE_EQ(setfc(j, 7, 1), 1.0);
    phasesets.po[1] = {};
    freereflarrays();
}

} // namespace
