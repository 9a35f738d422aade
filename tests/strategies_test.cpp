// The automatic strategies: flags in all ten cycle slots, the global
// groups and the shift limits for every stage, with the corrections for
// minor phases and profile types.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/lscycle.hpp"
#include "engine/lsstate.hpp"
#include "prelim/loaders.hpp"
#include "rietveld/rietrefine.hpp"
#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "records/results.hpp"
#include "rietveld/strategies.hpp"
#include "records/workstore.hpp"

namespace {

// Maps short names to parameter places in the flag table. flagsof looks at these places only, so a
// flag set at any other place goes unnoticed until its name is added here.
const std::map<std::string, int> kPlace = {
    {"a", 1},    {"b", 2},     {"c", 3},   {"al", 4},   {"be", 5},    {"ga", 6},    {"asym", 7},
    {"m0", 8},   {"m1", 9},    {"m2", 10}, {"w", 11},   {"v", 12},    {"u", 13},    {"S", 14},
    {"po1", 2051}, {"po2", 2052}, {"po3", 2053}, {"f02", 2054}, {"f03", 2055}};

// The cases fill this by position, so a new field belongs at the end; inserted earlier it would
// shift the values of each braced list.
struct PhaseSetup {
    int type = profiletype::pseudovoigt;
    int model = 0;
    int planes = 0;
    double weight = 0.5;
    int nrefl = 50;
    int atoms = 3;
    std::vector<int> cell = {1, 2, 3}; // free cell parameters
};

// Puts the global words the strategies read into a known state. Each test calls it before a new
// scenario, because marks, turn counter and limits otherwise carry over from the previous strategy
// call.
void setup(const std::vector<PhaseSetup>& ph)
{
    nphasework = NPhaseWork{};
    nphasework.nphase = static_cast<int>(ph.size());
    cellchoice = CellChoice{};
    pomarks = {};
    blockmarks = BlockMarks{};
    wfraction = {};
    strat5req = 0;
    strat1turn = 0;
    // Neither this 100 nor the four 9s below is a value the strategies assign in these tests'
    // changing stages, so the checks can tell a word that was set from one left alone.
    tightmode = 100;
    dampfac = DampFac{9, 9, 9, 9};
    for (int p = 1; p <= nphasework.nphase; ++p) {
        const PhaseSetup& s = ph[p - 1];
        phasesets.profiletype[p] = s.type;
        phasesets.intmodel[p] = s.model;
        phasesets.npoplanes[p] = s.planes;
        // A start value other than 0, so that a strategy setting the asymmetry to zero can be
        // seen.
        phasesets.phrecord[p][phrec::asym] = 0.02;
        wfraction[p] = s.weight;
        nphasework.nrefl[p] = s.nrefl;
        phatomcount[p] = s.atoms;
        for (int i : s.cell) cellchoice.choice[p][i] = 1;
    }
    // A pattern no routine sets, to tell "nothing cleared" apart.
    std::fill(refflags.flags.begin(), refflags.flags.end(), 0);
    // Place 50 is not in kPlace, so the 7s never show up as a named flag. A strategy that clears
    // the tables before setting its flags overwrites them, while a mere hand-over leaves them.
    for (int s = 1; s <= kCycleSlots; ++s) {
        refflags(s, 50, 1) = 7;
        globflags(s, globgroup::abs1) = 7;
    }
}

// The flags of phase p as place names; every slot must agree.
std::set<std::string> flagsof(int p)
{
    std::set<std::string> out;
    for (const auto& [name, place] : kPlace) {
        const int v = refflags(1, place, p);
        // The first slot is the reference for the other nine. The comparison uses the raw value,
        // so a slot holding anything different fails even if neither value is 1.
        for (int s = 2; s <= kCycleSlots; ++s) EXPECT_EQ(refflags(s, place, p), v) << name << " slot " << s;
        if (v == 1) out.insert(name);
    }
    return out;
}
std::string globalsof()
{
    std::string g;
    for (int s = 1; s <= kCycleSlots; ++s) {
        // The marker text makes an expected empty string strict: it matches only if the 7s of the
        // third group were overwritten, not if the strategy returned without touching the flags.
        std::string gs = std::string(globflags(s, globgroup::bkg) == 1 ? "B" : "") +
                         (globflags(s, globgroup::zero) == 1 ? "Z" : "") +
                         (globflags(s, globgroup::abs1) == 7 ? "untouched" : "");
        if (s == 1) g = gs;
        EXPECT_EQ(gs, g) << "slot " << s;
    }
    return g;
}
// True only while both tables still hold their marker; looking at slot 1 of one and slot 10 of the
// other covers both ends of the cycle range.
bool untouched() { return refflags(1, 50, 1) == 7 && globflags(10, globgroup::abs1) == 7; }

std::set<std::string> S(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

const std::set<std::string> kProfile = S({"asym", "m0", "m1", "m2", "w", "v", "u", "S"});
// Union of two name sets, with duplicates collapsing. The left set is taken by value, so the
// shared constants stay unchanged: {a} + kProfile gives nine names.
std::set<std::string> operator+(std::set<std::string> a, const std::set<std::string>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

enum Routine { init, s1, s2, s3, s4 };

// Gives the five routines one call form for the table. The strategy word reaches only the first
// three, and restart only strategy 4.
void run(Routine r, int& word, int& stage, int restart = 0)
{
    switch (r) {
    case init: autostratinit(word, stage); break;
    case s1: autostrat1(word, stage); break;
    case s2: autostrat2(word, stage); break;
    case s3: autostrat3(stage); break;
    case s4: autostrat4(stage, restart); break;
    }
}

// Must equal the value setup puts into the four shift limits; a limit that still has it was not
// assigned.
constexpr double kNoChange = 9;
// The weights 0.6 and 0.4 keep both phases well clear of the minor-phase rules, so rows with these
// phases show the plain stage flags. The cubic one frees only its first cell parameter.
const PhaseSetup kOrtho1{profiletype::pseudovoigt, 0, 1, 0.6, 50, 3, {1, 2, 3}};
const PhaseSetup kCubic0{profiletype::pearson7, 0, 0, 0.4, 30, 2, {1}};
const PhaseSetup kOrtho3{profiletype::pseudovoigt, 0, 3, 0.6, 50, 3, {1, 2, 3}};

} // namespace

// Each row runs one strategy stage on fresh storage and compares its whole outcome. The later rows
// cover the corrections: a Gaussian phase loses m0 to m2, a Lorentzian also u. In strategy 3 a
// phase at weight 0.03 keeps at most its orientation flag.
TEST(Strategies, StageTable)
{
    const std::set<std::string> cell1 = S({"a", "b", "c"}), cell2 = S({"a"});
    struct Case {
        const char* name;
        Routine routine;
        int stage;
        // Weights near a limit are chosen on purpose. With 8 reflections a Lorentzian phase loses
        // v at weight 0.05 but keeps it at 0.06; a change of the comparison from inclusive to
        // strict would show in the first of these rows.
        std::vector<PhaseSetup> phases;
        std::vector<std::set<std::string>> flags; // per phase
        std::string globals;
        // In the order general, cell, atoms, background. The atom limit is 0 in the first stage of
        // strategies 3 and 4. Strategy 4 also sets the cell limit to 0 there for two phases, but
        // not for a single Le Bail phase.
        std::array<double, 4> limits;
        // Equal to the stage put in for each row; the calls that move the stage are tested
        // separately below.
        int stageafter;
        // Becomes 1 where strategy 1 or 2 refines orientation planes and stays at 100 elsewhere.
        // Strategies 3 and 4 leave it at 100 even in rows with po1.
        int tight; // tightmode after
        // Set in one row only: the single Le Bail phase then refines S without its cell flags,
        // though the cell limit stays at its base value.
        int restart = 0;
    } cases[] = {
        {"init 1", init, 1, {kOrtho1, kCubic0}, {S({"S"}), S({"S"})}, "BZ", {0.1, shiftbase.cell, 0, 0.1}, 1, 100},
        {"init 2", init, 2, {kOrtho1, kCubic0}, {cell1 + S({"w", "m0"}), cell2 + S({"w", "m0"})}, "", {0.1, shiftbase.cell, 0, 0.1}, 2, 100},
        {"init 0", init, 0, {kOrtho1, kCubic0}, {{}, {}}, "", {0.1, shiftbase.cell, 0, 0.1}, 0, 100},
        {"strategy 1, 1", s1, 1, {kOrtho3, kCubic0}, {S({"po1", "po2", "po3"}), {}}, "", {0.1, shiftbase.cell, 0.1, 0.1}, 1, 1},
        {"strategy 1, 3", s1, 3, {kOrtho3, kCubic0}, {S({"S"}), S({"S"})}, "", {0.1, shiftbase.cell, 0.1, 0.1}, 3, 100},
        {"strategy 1, 5", s1, 5, {kOrtho3, kCubic0}, {{}, {}}, "", {0.1, shiftbase.cell, 0.1, 0.1}, 5, 100},
        {"strategy 2, 1", s2, 1, {kOrtho3, kCubic0}, {S({"po1", "po2", "po3", "f02", "f03"}), {}}, "", {0.1, shiftbase.cell, 0.1, 0.1}, 1, 1},
        {"strategy 2, 2", s2, 2, {kOrtho3, kCubic0}, {cell1 + S({"po1", "po2", "po3", "w", "m0"}), cell2 + S({"w", "m0"})}, "BZ", {0.1, shiftbase.cell, 0.1, 0.1}, 2, 1},
        {"strategy 2, 3", s2, 3, {kOrtho3, kCubic0}, {cell1 + kProfile + S({"po1", "po2", "po3"}), cell2 + kProfile}, "BZ", {0.1, shiftbase.cell, 0.1, 0.1}, 3, 1},
        {"strategy 2, 5", s2, 5, {kOrtho3, kCubic0}, {S({"po1", "po2", "po3"}), {}}, "BZ", {0.1, shiftbase.cell, 0.1, 0.1}, 5, 1},
        {"strategy 2, 0", s2, 0, {kOrtho3, kCubic0}, {{}, {}}, "", {0.1, shiftbase.cell, 0.1, 0.1}, 0, 100},
        {"strategy 3, 1", s3, 1, {kOrtho1, kCubic0}, {cell1 + kProfile + S({"po1"}), {}}, "BZ", {0.1, shiftbase.cell, 0, 0.1}, 1, 100},
        {"strategy 3, 2", s3, 2, {kOrtho1, kCubic0}, {{}, cell2 + kProfile}, "BZ", {0.1, shiftbase.cell, 0.1, 0.1}, 2, 100},
        {"strategy 3, 3", s3, 3, {kOrtho1, kCubic0}, {cell1 + kProfile + S({"po1"}), cell2 + kProfile}, "BZ", {0.1, shiftbase.cell, 0.1, 0.1}, 3, 100},
        {"strategy 3, 0", s3, 0, {kOrtho1, kCubic0}, {{}, {}}, "BZ", {kNoChange, kNoChange, kNoChange, kNoChange}, 0, 100},
        {"strategy 4, 1", s4, 1, {kOrtho1, kCubic0}, {S({"S"}), S({"S"})}, "BZ", {0.1, 0, 0, 0.1}, 1, 100},
        {"strategy 4, 1, one Le Bail phase with one atom", s4, 1, {{profiletype::pseudovoigt, 1, 0, 1.0, 50, 1, {1, 2, 3}}},
         {cell1 + S({"S"})}, "BZ", {0.1, shiftbase.cell, 0, 0.1}, 1, 100},
        {"strategy 4, 1, the same after a restart", s4, 1, {{profiletype::pseudovoigt, 1, 0, 1.0, 50, 1, {1, 2, 3}}},
         {S({"S"})}, "BZ", {0.1, shiftbase.cell, 0, 0.1}, 1, 100, 1},
        {"strategy 4, 2", s4, 2, {kOrtho1, kCubic0}, {cell1 + S({"S", "w", "m0", "po1"}), cell2 + S({"S", "w", "m0"})}, "BZ", {0.1, shiftbase.cell, 0.1, 0.1}, 2, 100},
        {"strategy 4, 2, one pseudo-Voigt Le Bail phase with one plane", s4, 2,
         {{profiletype::pseudovoigt, 1, 1, 1.0, 50, 3, {1, 2, 3}}},
         {cell1 + S({"S", "w", "m0", "asym", "po1"})}, "BZ", {0.1, shiftbase.cell, 0.1, 0.1}, 2, 100},
        {"strategy 4, 3", s4, 3, {kOrtho3, kCubic0}, {cell1 + kProfile, cell2 + kProfile}, "BZ", {0.1, shiftbase.cell, 0.1, 0.1}, 3, 100},
        {"strategy 4, 0", s4, 0, {kOrtho1, kCubic0}, {{}, {}}, "", {kNoChange, kNoChange, kNoChange, kNoChange}, 0, 100},
        {"strategy 3, minor phase keeps its orientation", s3, 3,
         {{profiletype::pseudovoigt, 0, 1, 0.03, 50, 3, {1, 2, 3}}, kCubic0}, {S({"po1"}), cell2 + kProfile}, "BZ",
         {0.1, shiftbase.cell, 0.1, 0.1}, 3, 100},
        {"strategy 3, 1, minor phase keeps its orientation", s3, 1,
         {{profiletype::pseudovoigt, 0, 1, 0.03, 50, 3, {1, 2, 3}}, kCubic0}, {S({"po1"}), {}}, "BZ",
         {0.1, shiftbase.cell, 0, 0.1}, 1, 100},
        {"strategy 3, 2, minor phase without planes", s3, 2,
         {kOrtho1, {profiletype::pearson7, 0, 0, 0.03, 30, 2, {1}}}, {{}, {}}, "BZ",
         {0.1, shiftbase.cell, 0.1, 0.1}, 2, 100},
        {"strategy 3, Gaussian and Lorentzian", s3, 3,
         {{profiletype::gaussian, 0, 0, 0.5, 50, 3, {1}}, {profiletype::lorentzian, 0, 0, 0.5, 50, 3, {1}}},
         {S({"a", "asym", "w", "v", "u", "S"}), S({"a", "asym", "w", "v", "S"})}, "BZ", {0.1, shiftbase.cell, 0.1, 0.1}, 3, 100},
        {"strategy 4, Lorentzian with 8 reflections at 0.05", s4, 3,
         {{profiletype::lorentzian, 0, 0, 0.05, 8, 3, {1}}, {profiletype::pseudovoigt, 0, 0, 0.95, 50, 3, {1}}},
         {S({"a", "asym", "w", "S"}), S({"a"}) + kProfile}, "BZ", {0.1, shiftbase.cell, 0.1, 0.1}, 3, 100},
        {"strategy 4, Lorentzian with 8 reflections at 0.06", s4, 3,
         {{profiletype::lorentzian, 0, 0, 0.06, 8, 3, {1}}, {profiletype::pseudovoigt, 0, 0, 0.94, 50, 3, {1}}},
         {S({"a", "asym", "w", "v", "S"}), S({"a"}) + kProfile}, "BZ", {0.1, shiftbase.cell, 0.1, 0.1}, 3, 100},
        {"strategy 4, minor phase loses Asym", s4, 3,
         {{profiletype::pseudovoigt, 0, 0, 0.04, 50, 3, {1}}, {profiletype::pseudovoigt, 0, 0, 0.96, 50, 3, {1}}},
         {S({"a", "m0", "m1", "m2", "w", "v", "u", "S"}), S({"a"}) + kProfile}, "BZ", {0.1, shiftbase.cell, 0.1, 0.1}, 3, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup(c.phases);
        int word = 0, stage = c.stage;
        run(c.routine, word, stage, c.restart);
        for (int p = 1; p <= nphasework.nphase; ++p) EXPECT_EQ(flagsof(p), c.flags[p - 1]) << "phase " << p;
        EXPECT_EQ(globalsof(), c.globals);
        EXPECT_FALSE(untouched());
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments. Exact comparison works because the limits are assigned constants, not
        // calculated values.
        EXPECT_EQ((std::array<double, 4>{dampfac.general, dampfac.cell, dampfac.atoms, dampfac.bkg}), c.limits);
        EXPECT_EQ(stage, c.stageafter);
        EXPECT_EQ(tightmode, c.tight);
    }
}

TEST(Strategies, HandOversChangeNoFlag)
{
    // Strategy 0 at stage 3: word 1 (5 with the strategy-5 word), stage 1.
    for (int req : {0, 1}) {
        setup({kOrtho1, kCubic0});
        strat5req = req;
        int word = 0, stage = 3;
        // This stage only picks the next strategy. The flags and limits must stay as they were,
        // since the chosen strategy sets its own when it is called at stage 1.
        autostratinit(word, stage);
        EXPECT_EQ(word, req ? 5 : 1);
        EXPECT_EQ(stage, 1);
        EXPECT_TRUE(untouched());
        EXPECT_EQ(dampfac.cell, kNoChange);
    }
    // Strategy 1 at stage 4: strategy 2 from stage 1, the stop words cleared.
    setup({kOrtho1, kCubic0});
    // Both words start away from 0, so that the zeros checked after the call can only come from
    // the hand-over.
    KSTOP = 1;
    kstopp = 2;
    int word = 1, stage = 4;
    autostrat1(word, stage);
    EXPECT_EQ(word, 2);
    EXPECT_EQ(stage, 1);
    EXPECT_EQ(KSTOP, 0);
    EXPECT_EQ(kstopp, 0);
    EXPECT_TRUE(untouched());
    EXPECT_EQ(dampfac.general, kNoChange);
    // Strategy 2 at stage 4: nothing cleared.
    setup({kOrtho1, kCubic0});
    word = 2;
    stage = 4;
    autostrat2(word, stage);
    EXPECT_TRUE(untouched());
    EXPECT_EQ(stage, 4);
    EXPECT_EQ(dampfac.atoms, kNoChange);
}

TEST(Strategies, MarksOfTheOrientationStages)
{
    setup({kOrtho3, kOrtho1});
    int word = 1, stage = 1;
    autostrat1(word, stage);
    // Entry 0 is unused, 1 to 3 are the planes and 4 and 5 the fractions f02 and f03. Three planes
    // give 0, 0, 0 and then 1, 1: planes open, fractions held back. With one plane, entries 2 and
    // 3 are blocked as well.
    EXPECT_EQ(pomarks[1], (std::array<int, 6>{0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(pomarks[2], (std::array<int, 6>{0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(strat1turn, 0);
    // Strategy 2 resets the marks of PO-1 .. PO-3 only.
    pomarks[1] = {0, 1, 1, 1, 0, 0};
    stage = 2;
    autostrat2(word, stage);
    EXPECT_EQ(pomarks[1], (std::array<int, 6>{0, 0, 0, 0, 0, 0}));
    // Strategy 3 at stages 1 and 2 clears the block marks of the phases it
    // takes; at stage 3 it keeps them and drops the blocked groups.
    setup({kOrtho1, kCubic0});
    // Entry 0 is unused; phases 1 and 2 both start blocked. Stage 1 takes phase 1 alone, so only
    // its marks may go and those of phase 2 must survive for the stage 3 check.
    blockmarks.cell = {0, 1, 1};
    blockmarks.shape = {0, 1, 1};
    stage = 1;
    autostrat3(stage);
    EXPECT_EQ(blockmarks.cell[1], 0);
    EXPECT_EQ(blockmarks.cell[2], 1);
    EXPECT_EQ(blockmarks.shape[2], 1);
    pomarks[1][1] = 1; // plane 1 blocked
    blockmarks.width[2] = 1;
    stage = 3;
    // Builds on the marks left by the stage 1 call. Phase 1 has its cell and profile free again
    // but loses po1 to the new plane mark; phase 2 has cell, shape and width blocked, which leaves
    // S alone.
    autostrat3(stage);
    EXPECT_EQ(flagsof(1), S({"a", "b", "c"}) + kProfile);
    EXPECT_EQ(flagsof(2), S({"S"}));
}

TEST(Strategies, StrategyOneTakesBlockedPlanesInTurn)
{
    // Three planes, plane 2 blocked in stage 1: plane 2 alone, stage 2 again;
    // the next call refines the fractions.
    setup({kOrtho3});
    // Planes 1 and 3 are open and plane 2 is blocked. The call swaps this: plane 2 is opened and
    // refined by itself while 1 and 3 are blocked, giving 1, 0, 1 in entries 1 to 3.
    pomarks[1] = {0, 0, 1, 0, 1, 1};
    int word = 1, stage = 2;
    autostrat1(word, stage);
    EXPECT_EQ(flagsof(1), S({"po2"}));
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(strat1turn, 1);
    EXPECT_EQ(pomarks[1][1], 1);
    EXPECT_EQ(pomarks[1][2], 0);
    EXPECT_EQ(pomarks[1][3], 1);
    EXPECT_EQ(tightmode, 1);
    // Must follow without another setup, which would reset strat1turn. The 1 left there by the
    // first call is what distinguishes this call at the same stage 2, and it now opens the two
    // fractions.
    autostrat1(word, stage);
    EXPECT_EQ(flagsof(1), S({"f02", "f03"}));
    EXPECT_EQ(pomarks[1][4], 0);
    EXPECT_EQ(pomarks[1][5], 0);
    // No plane or every plane blocked: the fractions at once.
    setup({kOrtho3});
    // With all three planes blocked there is no open group to swap with, so the turn is skipped
    // and strat1turn stays 0.
    pomarks[1] = {0, 1, 1, 1, 1, 1};
    stage = 2;
    autostrat1(word, stage);
    EXPECT_EQ(flagsof(1), S({"f02", "f03"}));
    EXPECT_EQ(strat1turn, 0);
}

TEST(Strategies, MinorPhaseAsymSetToZero)
{
    setup({{profiletype::pseudovoigt, 0, 0, 0.04, 50, 3, {1}}, kCubic0});
    int stage = 2;
    // Phase 1 has weight 0.04, low enough to lose its asymmetry, so the stored value goes from
    // 0.02 to 0 as well. Phase 2 at 0.4 keeps its value.
    autostrat4(stage, 0);
    EXPECT_EQ(phasesets.phrecord[1][phrec::asym], 0.0);
    EXPECT_EQ(phasesets.phrecord[2][phrec::asym], 0.02);
}
