// The stage driver of the Rietveld step (see stages.hpp).
#include "rietveld/stages.hpp"

#include <algorithm>
#include <string>

#include "base/cmdfile.hpp"
#include "base/dirqueue.hpp"
#include "base/door.hpp"
#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "records/datasettings.hpp"
#include "engine/calcpat.hpp"
#include "engine/sortrefl.hpp"
#include "records/background.hpp"
#include "records/runwords.hpp"
#include "prelim/loaders.hpp"
#include "rietveld/finalres.hpp"
#include "rietveld/flags.hpp"
#include "records/params.hpp"
#include "engine/phaseprof.hpp"
#include "prelim/plotdata.hpp"
#include "engine/reflfiles.hpp"
#include "rietveld/putstate.hpp"
#include "records/results.hpp"
#include "rietveld/savestate.hpp"
#include "rietveld/usercorrect.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"
#include "store/patlists.hpp"

namespace {

constexpr int kStage = 5;

const char* const kNoStrategy = "User Refinement Stage. Please set the strategy before going on !";

// Both words must be set; rietstages refuses user mode without a window on this test.
bool windowopen() { return winmode != 0 && grafopen != 0; }

// The starting values reset the print level; the directive's level is kept.
void startkeep(Array2<double>& derglob, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
               Array3<double>& setfc1)
{
    const int kept = printlevel;
    int spare = 0;
    startvalues(derglob, ihkl, phkl, setfc, setfc1, spare);
    printlevel = kept;
}

// Overwrites column 1 of setfc, the modulus used by the next pattern calculation, with the
// observed values of phase p.
void copyfobs(int p, Array3<double>& setfc, Array3<double>& fobs)
{
    for (int j = 1; j <= nphasework.nrefl[p]; ++j) setfc(j, 1, p) = fobs(j, 1, p);
}

// The saved reflections (list 36) stand for a saved state.
bool savedlistexists()
{
    int count = 0, firstword = -1, last = 0, hdr = 0, length = 0;
    listinfo(36, count, firstword, last, hdr, length);
    // Address 0 counts as missing too, in line with the test in savedstatefits.
    return firstword > 0;
}

// Save, written through to the file at once: a structure file that cannot
// take the copy leaves the refinement as it is at the prompt, and the user
// reads which file failed and why.
bool savetofile(Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1)
{
    try {
        savestate(ihkl, phkl, setfc, setfc1);
        // The flush belongs inside the try block: a write that fails only when the buffer goes out
        // must also return false, or the caller would announce a successful save.
        bsfflush();
        return true;
    } catch (const Writefailure& failure) {
        msgreportclick(kMsgBoxOnly, failure.text() + ". Nothing was saved; the refinement goes on as it was.", 1);
        return false;
    }
}

} // namespace

void restartreset()
{
    for (int i = 1; i <= 38; ++i) globpars[std::size_t(i)] = 0;
    for (int p = 1; p <= nphasework.nphase; ++p) {
        auto& rec = phasesets.phrecord[std::size_t(p)];
        // Records are used from element 1, so element 0 is left alone. The fill must come before
        // the starting widths and shapes, which it would otherwise wipe; profile types other than
        // the two tested keep m0 at 0.
        std::fill(rec.begin() + 1, rec.end(), 0.0);
        rec[phrec::w] = datasettings.synchrotron == 1 ? 0.003 : 0.1;
        if (phasesets.profiletype[std::size_t(p)] == profiletype::pearson7) rec[phrec::m0] = 1.5;
        if (phasesets.profiletype[std::size_t(p)] == profiletype::pseudovoigt) rec[phrec::m0] = 0.5;
    }
}

void queuerestart(int restart, int& status)
{
    // The cursor is taken before any queue call and handed to loaddirq at the end. Each failure
    // returns before that, so a half-built queue is never loaded. Restart 1 queues both commands,
    // any other value only "%rietveld".
    const int cursor = cmdlist.dircursor;
    int counter = 0;
    savedirq(counter, status);
    if (status < 0) return;
    if (restart == 1) {
        queuedir(counter, "%prelim      ", 13, 13, status);
        if (status < 0) return;
    }
    queuedir(counter, "%rietveld      ", 15, 15, status);
    if (status < 0) return;
    loaddirq(counter, cursor);
}

void rietstages(Array2<double>& derglob, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                Array3<double>& setfc1, Array3<double>& fobs, int& restartcopy, int& status)
{
    if (runflags.noauto == 1 && !windowopen()) {
        // Nobody can set refine flags at a prompt that returns at once: the
        // driver would ask for a strategy for ever.
        msgreport(-1,
                  "User refinement mode (noau) needs the window: no refine flags can be set in a run "
                  "without window. Remove noau, or run the data step again to clear a mode kept from an "
                  "earlier run.",
                  1);
        status = -1;
        return;
    }
    const int nph = nphasework.nphase;
    int spare = 0;

    // 1. Starting pattern.
    if (runflags.restart < 2 && runflags.noauto == 0)
        startkeep(derglob, ihkl, phkl, setfc, setfc1);
    else
        calcpattern(derglob, ihkl, phkl, setfc, setfc1, spare);

    // The loop is a small state machine. "top" rebuilds the stage and always goes on to "prompt",
    // which refreshes plot data and results before asking; "again" only asks once more; "settle"
    // decides between refining, queuing a new pass and returning to the prompt.
    enum class next { top, prompt, again, settle };
    next at = next::top;
    int waitword = 1;
    int kept = printlevel;
    bool first = true;
    for (;;) {
        if (at == next::top) {
            // 2. Stage top.
            clearflags(5);
            progmode = 3;
            kept = printlevel;
            // The stage listing is made at level 2. The user's level waits in kept and comes back
            // only after door.stage, so the final result listings are written at level 2 as well.
            printlevel = 2;
            phaseprofiles(1, ihkl, phkl, setfc, setfc1, fobs);
            rftable();
            resultflags = Resultflags{1, 1, 1};
            waitword = 1;
            if (runflags.noauto == 0 && runflags.restart == 2) waitword = 0;
            if (runflags.noauto == 0 && (runflags.restart == 0 || runflags.restart == 1)) {
                anylebail = 0;
                for (int p = 1; p <= nph; ++p) {
                    // All profiles are marked as current, then only the Le Bail phases are marked
                    // for recomputation, so that startkeep need not rebuild the others.
                    profredo[p] = 0;
                    if (phasesets.intmodel[p] != 1) continue;
                    listline("");
                    listline("      Le Bail algorithm has been required for phase # " + fmti(p, 3));
                    profredo[p] = 1;
                    anylebail = 1;
                    copyfobs(p, setfc, fobs);
                }
                // Column 1 changed for at least one phase, so the starting values have to be
                // worked out again from the new moduli.
                if (anylebail == 1) startkeep(derglob, ihkl, phkl, setfc, setfc1);
                if (nph == 1 && phatomuse[1] == 1 && phasesets.intmodel[1] == 1) {
                    // One atom cannot model the intensities: moduli that the
                    // partition left at zero start from the smallest observed one.
                    const int n = nphasework.nrefl[1];
                    // With moduli 0, 12.5 and 3.2 the smallest one above 0.01 is 3.2, and the list
                    // becomes 3.2, 12.5, 3.2.
                    double least = 999999.9;
                    for (int j = 1; j <= n; ++j)
                        if (fobs(j, 1, 1) > 0.01) least = std::min(least, fobs(j, 1, 1));
                    for (int j = 1; j <= n; ++j)
                        if (fobs(j, 1, 1) <= 0.01) fobs(j, 1, 1) = least;
                    copyfobs(1, setfc, fobs);
                    // The filled moduli give a new calculated pattern, the partition is repeated
                    // on it, and its result is copied back for the pattern shown at the prompt.
                    calcpattern(derglob, ihkl, phkl, setfc, setfc1, spare);
                    phaseprofiles(1, ihkl, phkl, setfc, setfc1, fobs);
                    copyfobs(1, setfc, fobs);
                    calcpattern(derglob, ihkl, phkl, setfc, setfc1, spare);
                }
            }
            at = next::prompt;
        }
        if (at == next::prompt || at == next::again) {
            if (at == next::prompt) {
                // 3. Prompt.
                if (first) {
                    // The word this pass was entered with moves to restartcopy and is cleared once
                    // only. From here on a nonzero word means that the user asked for a restart at
                    // the prompt.
                    restartcopy = runflags.restart;
                    runflags.restart = 0;
                    first = false;
                }
                corrsnapshot();
                plotdata(1.0, ihkl, setfc, setfc1, fobs);
                sortticks();
                finalresults(70);
                finalparams(70);
                door.progress(" Rp = " + fmtf(rfacs[rfac::rp], 8, 2) + " Rwp = " + fmtf(rfacs[rfac::rwp], 8, 2), 0, 0);
            }
            int plotmode = 1;
            door.stage(kStage, plotmode, waitword, runflags.noauto == 1 ? 5 : 4, status);
            // Needed after each prompt, also on "again", before any calculation uses the level.
            printlevel = kept;

            // 4. Action loop.
            if (waitword == -1) {
                status = 1111;
                return;
            }
            if (runflags.save == 1 && status == wa_save) {
                // Either way the loop only asks again: saving changes neither the parameters nor
                // the stage.
                if (savetofile(ihkl, phkl, setfc, setfc1)) msgreport(0, "Data have been saved!", 2);
                at = next::again;
                continue;
            }
            if (runflags.restore == 1 && status == wa_restore) {
                if (!savedlistexists()) {
                    msgreport(0, "Data have not been saved!", 2);
                    at = next::again;
                } else {
                    // a saved state that does not fit is refused with its
                    // message and nothing is reloaded
                    at = restorestate(derglob, ihkl, phkl, setfc, setfc1) ? next::top : next::again;
                }
                continue;
            }
            // In user mode a plain go-on without a strategy is refused. With a restart requested
            // it passes, because that pass will not refine.
            if (runflags.noauto == 1 && runflags.restart == 0 && status == wa_goon) {
                msgreportclick(0, kNoStrategy, 2);
                at = next::again;
                continue;
            }
            // Changed parameters are applied in both modes; in automatic mode
            // a changed strategy that came with them (12) is then dropped.
            const bool modify =
                runflags.noauto == 1 ? status >= wa_params : (status == wa_params || status == wa_both);
            at = next::settle;
            if (modify) {
                int changed = 0, error = 0;
                usercorrect(changed, setfc, ihkl, setfc1, fobs, phkl, error);
                // Input that usercorrect rejects leads back to the prompt before any
                // recalculation.
                if (error < 0) {
                    at = next::again;
                    continue;
                }
                if (changed > 0) {
                    calcpattern(derglob, ihkl, phkl, setfc, setfc1, spare);
                    msgreport(0,
                              "User Modification applied. Rp = " + fmtf(rfacs[rfac::rp], 8, 3) + " Rwp = " +
                                  fmtf(rfacs[rfac::rwp], 8, 3),
                              2);
                }
                // Parameters changed alone return to the stage top, so the user sees the new
                // pattern before going on. When a strategy came with them, or a restart is
                // requested, the request is settled at once.
                if (runflags.restart == 0 && status == wa_params) {
                    at = next::top;
                    continue;
                }
            }
        }
        // 5. Settle.
        if (runflags.noauto == 0) {
            if (status == wa_flags || status == wa_both) status = wa_goon;
            if (runflags.restart == 0) {
                // The entry value goes back into the word; together with restartcopy it tells
                // rietroutine to refine.
                runflags.restart = restartcopy;
                return;
            }
            restartcopy = 0;
        } else if (status == wa_flags || status == wa_both) {
            int n = 0, t = 0, k = 0;
            clrwidthflags();
            clrlebflags(n);
            if (n > 0) {
                // The derivative dimensions are set to the full atom, reflection and point counts
                // only when clrlebflags reports something.
                derdims.atoms = nphasework.maxatoms;
                derdims.refls = nphasework.maxrefl;
                derdims.points = patarrays.npts;
            }
            setphflags(t);
            derdims.profcols = t > 0 ? 44 : 8;
            clratomflags();
            // Counting comes after the clearing calls, so flags they removed do not count. If
            // nothing is left, the user is asked again instead of starting a refinement without
            // parameters.
            countrefined(k);
            if (k == 0) {
                msgreport(0, kNoStrategy, 2);
                at = next::again;
                continue;
            }
            status = 0;
        }
        if (runflags.restart <= 0) {
            runflags.restart = restartcopy;
            return;
        }
        // Restart > Preliminary or > Rietveld: the state is stored and the
        // next pass queued; this pass does not refine.
        restartcopy = 0;
        // The reset must precede wrphpar, which stores the phase values that the queued pass
        // loads.
        if (runflags.restart == 1) restartreset();
        // The queued pass runs in automatic mode, whatever mode this one had.
        runflags.noauto = 0;
        if (bkgmode.code == bkgcode::points) wrpattern(patarrays.npts);
        for (int p = 1; p <= nph; ++p) {
            wrphpar(p);
            if (phatomuse[p] > 0) putcoords(p);
        }
        putcells();
        putreflarr(ihkl, phkl, setfc, setfc1);
        status = 0;
        // Queued last, when pattern, phases, cells and reflections are stored, because rietload of
        // the next pass reads them back. Status is 0 beforehand and turns negative only if queuing
        // fails.
        queuerestart(runflags.restart, status);
        return;
    }
}
