// The Rietveld step and its directive (see rietstep.hpp).
#include "rietveld/rietstep.hpp"

#include <array>
#include <string>

#include "base/cmdfile.hpp"
#include "base/routinehead.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/text.hpp"
#include "records/datasettings.hpp"
#include "records/phasenames.hpp"
#include "engine/calcpat.hpp"
#include "engine/engineabort.hpp"
#include "engine/fixedbkg.hpp"
#include "rietveld/rietrefine.hpp"
#include "records/runwords.hpp"
#include "records/workarrays.hpp"
#include "records/background.hpp"
#include "prelim/sitetable.hpp"
#include "engine/brindley.hpp"
#include "prelim/loaders.hpp"
#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "records/results.hpp"
#include "records/rietwords.hpp"
#include "rietveld/stages.hpp"
#include "records/workstore.hpp"
#include "store/lists.hpp"
#include "store/patlists.hpp"
#include "store/symlist.hpp"

namespace {

// Each directive line is padded to this width before parsing, so that the fixed-length word cutter
// and the four-letter test have characters to work on even for a short or blank line.
constexpr int kDirLineLen = 80;

bool listexists(listtype k)
{
    int count = 0, first = -1, last = 0, hdrlen = 0, length = 0;
    listinfo(k, count, first, last, hdrlen, length);
    return first != -1;
}

void banner()
{
    for (int i = 0; i < 3; ++i) listline("");
    for (const std::string& line : routinehead("Vardel   : Rietveld Routine", 1)) listline(line);
    listline("");
}

} // namespace

void rietload()
{
    getpattern();
    nphasework.nphase = phasefiles.count;
    const int nph = nphasework.nphase;
    // The count indexes arrays of kMaxPhases + 1 elements from 1 upwards, so it has to be checked
    // before the loops below use it.
    if (nph < 0 || nph > kMaxPhases) engineabort("OVERFLOW in rietroutine");

    int nrefl = 0;
    if (listexists(6)) ldrefl(nrefl);
    // The work arrays must exist before getreflarr fills them from list 6 further down.
    allocreflarrays(nphasework.maxrefl, nph, patarrays.npts);

    // These defaults go in before list 13 is read: without that list each phase stays switched on,
    // with no orientation planes and no anisotropic terms.
    for (int g = 1; g <= 39; ++g) globpars[g] = 0.0;
    for (int p = 1; p <= nph; ++p) {
        // Scale e.s.d.s come from this step's cycles, never from an earlier
        // project or step: the loaded values have none yet.
        phpars.esd(parslot::scale, p) = 0;
        phaseon[p] = 1;
        phasesets.npoplanes[p] = 0;
        anisoflags.sw[p].fill(0);
        anisoflags.count[p] = 0;
    }
    int n = nph;
    if (listexists(13)) ldphpar(n);
    for (int p = 1; p <= nph; ++p) {
        int on = 0;
        for (int t = 1; t <= 6; ++t) on += anisoflags.sw[p][t] > 0 ? 1 : 0;
        // The count is derived from the switches after loading, never read by itself; switches 1,
        // 0, 2, 0, 0, 1 give 3.
        anisoflags.count[p] = on;
    }

    if (bkgmode.code == bkgcode::points) subbkg();
    getcells();
    getsymm();
    getcontents();
    getcoords();
    if (listexists(6)) getreflarr(ihkl, phkl, setfc, setfc1);

    for (int p = 1; p <= nph; ++p) {
        // The call gets a copy, so the loop counter cannot be changed by it.
        int upto = p;
        ldsym(upto);
        selphsym(p);
        // A phase with intensity model 2 counts as having no atoms in use, which skips atom
        // selection, site table and geometry here and the storing of coordinates in rietstages.
        phatomuse[p] = phasesets.intmodel[p] == 2 ? 0 : phatoms.ph[p].natoms;
        if (phatomuse[p] > 0) selphatoms(p);
        celltie(p, ihkl, setfc);
        for (int j = 1; j <= nphasework.nrefl[p]; ++j) {
            setfc1(j, 3, p) = 0.0;
            setfc1(j, 9, p) = 0.0;
            setfc1(j, 12, p) = 0.0;
        }
        // For model 2 the stored observed values replace whatever getreflarr put in column 1, so
        // this must follow the loading of list 6.
        if (phasesets.intmodel[p] == 2)
            for (int j = 1; j <= nphasework.nrefl[p]; ++j) setfc(j, 1, p) = storedfobs(p, j);
        if (phatomuse[p] > 0) {
            sitetable(p);
            geomphase(p);
        }
        profredo[p] = 1;
    }
}

namespace {

// Step 14.1: the Brindley correction needs every phase's particle radius.
void brindleycheck(bool requested)
{
    // Two passes are needed because one radius is enough to set the flag but one gap clears it:
    // radii 5 and 0 set it to 1, then the gap resets it to 0 with the warning. With no radius and
    // no request nothing is reported.
    const int nph = nphasework.nphase;
    for (int p = 1; p <= nph; ++p)
        if (phabsorb.radius[p] > 0) brindley = 1;
    bool missing = false;
    for (int p = 1; p <= nph; ++p)
        if (phabsorb.radius[p] <= 0) missing = true;
    const std::string warning = " Particle radius for all phases must be supplied for Brindley correction!";
    if (brindley == 1 && missing) {
        brindley = 0;
        msgreport(0, warning, 2);
    } else if (requested && brindley == 0) {
        // "brin" was read, but the starting values clear the flag and no
        // radius set it again: the request would go unheard.
        msgreport(0, warning, 2);
    }
}

} // namespace

void rietbrindley(bool requested)
{
    brindleycheck(requested);
    if (brindley != 1) return;
    const std::string rule = " " + std::string(58, '-');
    listline("");
    listline(rule);
    listline("        *** Brindley Classification  ***");
    meanabsorb(1);
    listline("");
    listline(rule);
}

void rietdirective(int& status)
{
    // The switches return to their defaults on each call, while epsconv and weightscheme keep
    // their earlier values unless a line changes them.
    strat5req = 0;
    status = 0;
    brindley = 0;
    findflag = 0;
    printlevel = 1;
    const int pos = cmdlist.dispos;
    // A command position outside the table yields zero lines, so the loop is skipped and the
    // defaults stand.
    const int ndir = pos >= 1 && pos <= Cmdlist::kMaxCommands ? cmdlist.dircount.at(pos) : 0;
    for (int k = 1; k <= ndir; ++k) {
        cmdlist.dircursor += 1;
        const std::string asread = padto(cmdlist.dirline(cmdlist.dircursor), kDirLineLen);
        std::string rest = asread;
        std::string word(kDirLineLen, ' ');
        int restlen = 0, used = 0;
        cutword(rest, kDirLineLen, restlen, word, kDirLineLen, used);
        lowcase(word, kDirLineLen);
        // Only the first four letters count, in either case: "WEIGHT 2" is taken as "weig".
        const std::string w4 = word.substr(0, 4);

        auto fail = [&] {
            status = -1;
            msgreport(-1, "Error in RIETVELD directive : " + std::string(rtrim(asread)), 1);
        };

        if (w4 == "noau") {
            runflags.noauto = 1;
        } else if (w4 == "brin") {
            brindley = 1;
        } else if (w4 == "prin") {
            printlevel = 2;
        } else if (w4 == "find") {
            findflag = 1;
        } else {
            std::array<double, kMaxNumbers> reals{};
            std::array<int, kMaxNumbers> ints{};
            int count = 0, st = 0;
            // Numbers are parsed before the word is recognised, so an unknown word followed by
            // unreadable numbers is an error and does not merely end the directive.
            getnumbers(rest, kDirLineLen, reals, ints, count, st);
            if (st == -1) return fail();
            if (w4 == "epsc") {
                if (count != 1) return fail();
                epsconv = reals[0];
                if (epsconv < 0.0 || epsconv > 1.0) return fail();
            } else if (w4 == "weig") {
                // Comparing both readings of the number rejects fractions: 2.0 passes, 2.5 does
                // not.
                if (count != 1 || reals[0] != static_cast<double>(ints[0])) return fail();
                weightscheme = ints[0];
                if (weightscheme < 0 || weightscheme > 3) return fail();
            } else {
                // An unknown word with numbers after it ends the directive;
                // the lines after it are skipped, and said so.
                int later = 0;
                // The cursor stands on line k here. With k = 2 and ndir = 5 this looks at the next
                // three lines, counting those that are not blank, and the cursor then moves on by
                // 3 to the last line of the directive.
                for (int j = k + 1; j <= ndir; ++j)
                    if (!rtrim(padto(cmdlist.dirline(cmdlist.dircursor + j - k), kDirLineLen)).empty()) ++later;
                cmdlist.dircursor += ndir - k;
                if (later > 0)
                    msgreport(0,
                              "Unknown word ends the RIETVELD directive: " + std::string(rtrim(asread)) +
                                  "; later lines ignored: " + std::to_string(later),
                              2);
                break;
            }
        }
    }
    // Loaded sigmas win over any "weig" line: scheme 0 keeps the loader's weights.
    if (datasettings.sigma == 1) weightscheme = 0;
}

void rietroutine(int& status)
{
    bkgstepstart();
    banner();
    steprun.prelim = 0;
    steprun.rietveld = 1;
    mixlow = datasettings.neutron == 1 ? 1.6 : 1.0;
    fillsintable();

    rietload();

    status = 0;
    if (runflags.restart == 0) rietdirective(status);
    // The request is remembered now because the starting values computed in rietstages clear the
    // flag; rietbrindley needs it to warn about a request that came to nothing.
    const bool brinread = brindley == 1;

    int restartcopy = 0;
    if (status == 0) rietstages(derglob, ihkl, phkl, setfc, setfc1, fobs, restartcopy, status);

    // Entry with restart word 2 and a plain go-on leaves both words at 2, so the pass refines. A
    // restart chosen at the prompt leaves restartcopy 0 and the word above 0, so only the queued
    // pass refines. Exit and errors fail the status test.
    if ((restartcopy != 0 || runflags.restart < 1) && status == 0) {
        rietbrindley(brinread);
        status = 0;
        listline("");
        listline("      Weighting scheme in Rietveld Refinement # " + fmti(weightscheme, 2));
        listline("");
        listline("      Convergence criterium - eps = " + fmtf(epsconv, 5, 3));
        rietrefine(derglob, ihkl, phkl, setfc, setfc1, fobs, status);
    }
    // Reached on refining and non-refining passes alike, since nothing above returns early; keep
    // it so, or the arrays and the background step stay open.
    freereflarrays();
    bkgstepend(status);
}
