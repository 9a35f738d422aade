// Listings of the preliminary fit: the R line and the closing report with
// its background-model variants, coefficient groups and phase blocks.
#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "listcapture.hpp"
#include "runhelp.hpp"
#include "records/datasettings.hpp"
#include "engine/calcpat.hpp"
#include "platform/recio.hpp"
#include "records/background.hpp"
#include "prelim/prelimreport.hpp"
#include "records/params.hpp"
#include "records/workstore.hpp"

namespace {

std::vector<std::string> golden(const char* name)
{
    std::ifstream in(std::string(VARDEL_SOURCE_DIR "/tests/golden/") + name);
    std::vector<std::string> out;
    for (std::string s; std::getline(in, s);) out.push_back(s);
    return out;
}

void twophases(int type2)
{
    nphasework = NPhaseWork{};
    nphasework.nphase = 2;
    phpars = PhPars{};
    globpars.fill(0.0);
    globpars[1] = 123.4;
    globpars[2] = -1.5;
    globpars[8] = 0.25;
    globpars[globslot::zero] = 0.0123;
    phpars.esdc.gl(1) = 2.5;
    phpars.esdc.gl(globslot::zero) = 0.0004;
    const int types[] = {1, type2};
    for (int p = 1; p <= 2; ++p) {
        phasesets.profiletype[p] = types[p - 1];
        for (int i = 1; i <= 8; ++i) phasesets.phrecord[p][i] = 0.1 * i + p;
        for (int place = 7; place <= 14; ++place) phpars.esdc(place, p) = 0.001 * place;
    }
}

// The report's lines for twophases(type2) with a background of polynomial
// degree P, Chebyshev degree C and F fitted terms.
std::vector<std::string> report(int type2, int P, int C, int F)
{
    twophases(type2);
    bkgmode.polydegree = P;
    bkgmode.chebdegree = C;
    bkgmode.nbkgterms = F;
    ListCapture cap;
    prelimreport();
    return cap.lines();
}

} // namespace

TEST(Prelimcycle, OneLine)
{
    rfacs[rfac::rp] = 12.3456;
    rfacs[rfac::rwp] = 7.0;
    ListCapture cap;
    prelimcycle();
    EXPECT_EQ(cap.lines(), std::vector<std::string>{"   Rp =  12.346     Rwp =   7.000"});
}

// The whole report for a polynomial over the counts with four fitted terms:
// two coefficient groups, and a second phase whose profile code is outside
// 1-4 (no shape line, values still listed).
TEST(Prelimreport, GoldenPolynomialTwoPhases)
{
    EXPECT_EQ(report(7, 5, 4, 4), golden("prelimreport.txt"));
}

TEST(Prelimreport, ModelLineAndCoefficientGroups)
{
    struct Row {
        int P, C, F;
        const char* model; // "" when no model line
        int groups;        // coefficient groups, 0 when no block
    };
    const Row rows[] = {
        {0, 0, 3, "      Background modelled by interpolated points", 0},
        {5, 4, 4, "      Background modelled by a Polynomial of order :   4", 2},
        {0, 6, 7, "      Background modelled by a Chebyshev polynomial of degree    6", 2},
        {0, 6, 8, "      Background modelled by a Chebyshev polynomial of degree    6", 3},
        {3, 0, 3, "", 2},
        {3, 4, 0, "      Background modelled by a Polynomial of order :   2", 1},
        {3, 4, 1, "      Background modelled by a Polynomial of order :   2", 1},
        {3, 4, 36, "      Background modelled by a Polynomial of order :   2", 6},
        {-1, 4, 2, "", 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.P) + " " + std::to_string(r.C) + " " + std::to_string(r.F));
        const auto lines = report(2, r.P, r.C, r.F);
        ASSERT_GE(lines.size(), 8u);
        // after the heading: the model line, or straight to the block or the zero
        const std::string expectmodel = r.model;
        int i = 6;
        if (!expectmodel.empty()) {
            EXPECT_EQ(lines[std::size_t(i)], "");
            EXPECT_EQ(lines[std::size_t(i + 1)], expectmodel);
            i += 2;
        }
        int groups = 0;
        if (lines[std::size_t(i + 1)] == "      Background Coefficients / e.s.d. :") {
            i += 2;
            while (lines[std::size_t(i)].find(" b") != std::string::npos) {
                ++groups;
                i += 3;
            }
        }
        EXPECT_EQ(groups, r.groups);
        EXPECT_EQ(lines[std::size_t(i)], "");
        EXPECT_EQ(lines[std::size_t(i + 1)], "   Zero :    0.01230");
    }
}

// The global part of the report, from its heading to the zero's e.s.d., for
// each background case: interpolated points, a polynomial with and without
// a Chebyshev count, a Chebyshev series, and fitted-term counts of 0, 1 and
// 8.
TEST(Prelimreport, GoldenBackgroundCases)
{
    struct Row {
        int P, C, F;
    };
    const Row rows[] = {{0, 0, 3}, {3, 0, 3}, {3, 4, 0}, {3, 4, 1}, {0, 6, 8}};
    std::vector<std::string> all;
    for (const Row& r : rows) {
        const auto lines = report(1, r.P, r.C, r.F);
        all.push_back("== P " + std::to_string(r.P) + " C " + std::to_string(r.C) + " F " + std::to_string(r.F));
        bool on = false;
        for (const auto& l : lines) {
            if (l == "  GLOBAL PARAMETERS") on = true;
            if (on) all.push_back(l);
            if (on && l.rfind(" e.s.d. :    ", 0) == 0 && l.size() == 20) break;
        }
    }
    runhelp::expectgolden(all, "prelimreport_bkg.txt");
}
