/*
 * Fills the global phase records with values that can be recomputed from phase, position and atom
 * number, and takes byte snapshots of them. A test calls setphases first, then phasebytes before
 * and after a dialog, and compares the two results to see whether anything stored has changed.
 */
#pragma once
// Storage of three phases for the parameter dialogs: "quartz" with 25 atoms,
// "big" with 250 and the Le Bail phase "lebail" with 4 atoms that the
// dialogs must leave alone; cells, profiles, orientation planes and refine
// flags that differ from phase to phase.

#include "records/datasettings.hpp"
#include "records/phasenames.hpp"
#include "engine/lsservices.hpp"
#include "engine/lsstate.hpp"
#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "records/results.hpp"
#include "records/workstore.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace paramfix {

inline void setphases()
{
    // Whole-struct resets clear what an earlier test left; phatoms is not reset this way, so its
    // counts are set one by one below.
    phasefiles = Phasefiles{};
    phasefiles.count = 3;
    phasefiles.name[1] = "/data/phases/quartz.phs";
    phasefiles.name[2] = "/data/phases/big.phs";
    phasefiles.name[3] = "/data/phases/lebail.phs";
    for (int p = 1; p <= 3; ++p) phasefiles.name[p].resize(80, ' ');
    nphasework = NPhaseWork{};
    nphasework.nphase = 3;
    phasesets = PhaseSets{};
    anisoflags = AnisoFlags{};
    const int natoms[4] = {0, 25, 250, 4};
    // Row 0 is unused because phases count from 1; an empty symbol ends a phase's element list.
    const char* const syms[4][3] = {{}, {"Si  ", "O   ", ""}, {"Ca  ", "C   ", "O   "}, {"Fe  ", "O   ", ""}};
    for (int p = 1; p <= 3; ++p) {
        auto& rec = phasesets.phrecord[p];
        for (int j = 1; j <= 44; ++j) rec[j] = 0.001 * j + 0.01 * p;
        // Must follow the loop above, which also fills the scale slot.
        rec[phrec::scale] = p == 1 ? 0.5 : p == 2 ? 1.0 : 1.234567e-5;
        phasesets.profiletype[p] = p;
        phasesets.intmodel[p] = p == 3 ? 1 : 0;
        phasesets.npoplanes[p] = 3;
        // Plane k is (k, 0, 4), with the signs turned for phase 2: its plane 2 is (-2, 0, -4).
        for (int k = 1; k <= 3; ++k)
            for (int j = 1; j <= 3; ++j) phasesets.poplane[p][k][j] = (j == 1 ? k : j == 3 ? 4 : 0) * (p == 2 ? -1 : 1);
        phasesets.po[p] = {0, 1.0, 0.9 + 0.01 * p, 0.8, 0.25, 0.125};
        // The fractions add up to exactly 1: 0.125 + 0.4375 + 0.4375.
        wfraction[p] = p == 1 ? 0.125 : 0.4375;
        phabsorb.radius[p] = 2.5 * p;
        phcells.cell[p] = {0, 4.7589 + p - 1, 5.123456, 12.99, 90, 90, 120};
        zmvtab.v[p] = 250.0 + p;
        auto& el = phcontents.ph[p];
        el.ntypes = 0;
        for (int t = 0; t < 3 && syms[p][t][0] != '\0'; ++t) el.el[++el.ntypes].symbol = syms[p][t];
        auto& at = phatoms.ph[p];
        at.natoms = natoms[p];
        phatomcount[p] = natoms[p];
        for (int a = 1; a <= natoms[p]; ++a) {
            // Types cycle from 1 to ntypes, so atom 4 of the three-element phase is type 1 again.
            at.at[a].typeidx = 1 + (a - 1) % el.ntypes;
            at.at[a].rec = {0, a == 1 ? -0.05 : 0.001 * a, 0.123456, 0.25 + 0.001 * p, 0.5 + 0.01 * (a % 50), 1.0};
        }
    }
    for (int p = 4; p <= kMaxPhases; ++p) phatoms.ph[p].natoms = 0;
}

// Every stored word the phase dialog may write, as bytes.
inline std::vector<unsigned char> phasebytes()
{
    // All kMaxAtoms records are copied, whatever natoms says. Snapshots therefore have equal
    // length and line up, and a write past the last atom shows too. Only raw bytes are taken, so
    // data behind a pointer would go unnoticed.
    std::vector<unsigned char> b;
    auto add = [&](const void* p, std::size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        b.insert(b.end(), c, c + n);
    };
    add(&phasesets, sizeof phasesets);
    add(&wfraction, sizeof wfraction);
    add(&phabsorb, sizeof phabsorb);
    add(&phcells, sizeof phcells);
    add(&zmvtab, sizeof zmvtab);
    add(&anisoflags, sizeof anisoflags);
    for (int p = 1; p <= kMaxPhases; ++p) {
        add(&phatoms.ph[p].natoms, sizeof(int));
        for (int a = 1; a <= PhAtoms::kMaxAtoms; ++a) add(phatoms.ph[p].at[a].rec.data(), sizeof(double) * 6);
    }
    return b;
}

} // namespace paramfix
