// The refinement driver of the Rietveld step (see rietrefine.hpp).
#include "rietveld/rietrefine.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#include "base/clock.hpp"
#include "base/cmdfile.hpp"
#include "base/dirqueue.hpp"
#include "base/door.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "records/datasettings.hpp"
#include "engine/calcpat.hpp"
#include "engine/engineabort.hpp"
#include "engine/lsgroups.hpp"
#include "engine/lscycle.hpp"
#include "engine/lsstate.hpp"
#include "records/runwords.hpp"
#include "prelim/loaders.hpp"
#include "records/params.hpp"
#include "store/patlists.hpp"
#include "engine/sortrefl.hpp"
#include "engine/steep.hpp"
#include "platform/recio.hpp"
#include "records/background.hpp"
#include "rietveld/opprocedure.hpp"
#include "rietveld/finalres.hpp"
#include "engine/phaseprof.hpp"
#include "prelim/plotdata.hpp"
#include "rietveld/putstate.hpp"
#include "rietveld/flags.hpp"
#include "engine/reflfiles.hpp"
#include "rietveld/savestate.hpp"
#include "rietveld/usercorrect.hpp"
#include "base/sysdir.hpp"
#include "store/lists.hpp"
#include "records/results.hpp"
#include "records/rietwords.hpp"
#include "rietveld/strategies.hpp"
#include "engine/summary.hpp"
#include "records/workstore.hpp"

// Drives one refinement call as a small state machine: rietrefine allocates the work arrays, then
// passes control between the members of Driver by the step value each returns. A round is an
// optional stage set-up, the least-squares cycles over the flag slots, the outcome messages and
// the prompt; rrcontinue then decides from KSTOP, kstopp, kstage and Nactot whether to repeat,
// move on or end. Those words are shared globals that the steps both read and rewrite, so the
// order of the steps matters. The routines named in the table below are reached through rietsvc,
// and the end step lists and stores the result before the arrays are released.
RietServices rietservices()
{
    return {phaseprofiles, rftable,     peakwindows,  autostratinit, autostrat1, autostrat2,
            autostrat3,    autostrat4,  opprocedure,  reflfiles,     lscycle,    cyclesummary,
            finalresults,  finalparams, plotdata,     corrsnapshot,  putcoords,  putcells,
            putreflarr,    wrpattern,   wrphpar,      savedirq,      queuedir,   loaddirq,
            usercorrect,   savestate,   restorestate};
}

namespace {

// Raises each extent to at least 1, so a count of zero (a phase set without atoms, say) still
// gives an array with one element per dimension. A failed allocation goes to engineabort with the
// array's name in the message.
template <class A, class... Dims>
void allocnamed(A& arr, const char* name, Dims... dims)
{
    try {
        arr.allocate(std::max(dims, 1)...);
    } catch (const std::bad_alloc&) {
        engineabort(std::string(name) + " Allocation error");
    } catch (const std::length_error&) {
        // extents whose product no array can hold fail like memory that
        // cannot be had
        engineabort(std::string(name) + " Allocation error");
    }
}

// Runs after rietrefine's loop whichever step ended it, so the arrays do not outlive the call on
// those paths.
void freeall()
{
    freederivs();
    fobsold.release();
}

// The atomic derivative arrays of nph phases at the sizes of derdims: per
// reflection (derxph ... derocph) and per point (derx ... derbfac).
void allocatomderivs(int nph)
{
    // The extents are read from derdims at this moment, so any change of size must be written
    // there before the call. With the automatic start-up sizes each array has one element per
    // phase.
    const int R = derdims.refls, A = derdims.atoms, N = derdims.points;
    allocnamed(derxph, "derxph", R, A, nph);
    allocnamed(deryph, "deryph", R, A, nph);
    allocnamed(derzph, "derzph", R, A, nph);
    allocnamed(derbph, "derbph", R, A, nph);
    allocnamed(derocph, "derocph", R, A, nph);
    allocnamed(derx, "derx", N, A, nph);
    allocnamed(dery, "dery", N, A, nph);
    allocnamed(derz, "derz", N, A, nph);
    allocnamed(derocc, "derocc", N, A, nph);
    allocnamed(derbfac, "derbfac", N, A, nph);
}

// Reads rfacs at the time of the call, so a progress line shows the factors as the latest cycle
// left them.
std::string rpline()
{
    return " Rp = " + fmtf(rfacs[rfac::rp], 8, 2) + " - Rwp = " + fmtf(rfacs[rfac::rwp], 8, 2);
}

// A completion message as a WARNING box that waits for a click.
void completion(const std::string& text) { msgreportclick(0, text + fmtf(rfacs[rfac::gof], 8, 3), 2); }

const char* const kNoStrategy = "User Refinement Stage. Please set the strategy before going on !";

// The refined places of phase p in slot k, counted into lsgroups; an atom
// place counts with any positive flag. Returns the phase's total.
int countphase(int k, int p)
{
    int atoms = 0;
    // Limits the atoms to those whose five flags fit between the 36 anisotropic places and po1.
    // With 3 atoms the loop reads 15 places, aniso + 36 to aniso + 50; without the limit a large
    // count would run into the places from po1 on.
    const int natoms = std::clamp(phatomcount[p], 0, (parslot::po1 - parslot::aniso - 36) / 5);
    // The comparison adds 0 or 1 for each place, so a flag of 2 counts once and a negative flag
    // not at all.
    for (int a = 0; a < 5 * natoms; ++a) atoms += refflags(k, parslot::aniso + 36 + a, p) > 0;
    const int total = setlsgroups(k, p, atoms);
    int sw = 0;
    for (int j = 1; j <= 6; ++j) sw += anisoflags.sw[p][j];
    anisoflags.count[p] = sw;
    return total;
}

// Working state of one rietrefine call. The references are the caller's own arrays and status
// word, so what the steps change there is what the caller gets back.
struct Driver {
    Array2<double>& derglob;
    Array3<int>& ihkl;
    Array3<double>& phkl;
    Array3<double>& setfc;
    Array3<double>& setfc1;
    Array3<double>& fobs;
    int& status;
    int saved = 0;    // restart request held for the run
    // Stage and strategy persist from round to round; rrstartup sets them, and the strategy
    // services and rrcontinue can change them through references.
    int kstage = 1;
    int strategy = 0;
    // Set to 1 by messages when a completion box was shown; prompt starts its wait flag from it
    // and lists the results only when it is 1.
    int msgflag = 0;
    bool ask = false; // Exit at the prompt: ask whether to store

    // From messages, done means that the prompt comes next; from prompt, it means that rrcontinue
    // decides. Both end and leave finish the call, but leave skips endofrefinement, so nothing is
    // listed or stored and status goes back as it stands.
    enum class step { setup, cycles, done, end, leave };

    void allocate();
    step stagesetup();
    void cycleloop();
    step messages();
    step prompt(bool plain);
    bool changestrategy();
    void endofrefinement();
};

void Driver::allocate()
{
    const int np = patarrays.npts, nr = nphasework.maxrefl, nph = nphasework.nphase;
    allocnamed(derps, "derps", np, 6, nph);
    allocnamed(fobsold, "fobsold", nr, nph);

    // Start-up, between the third and the fourth array.
    saved = runflags.restart;
    runflags.restart = 0;
    refinedone = 1;
    for (int p = 1; p <= nph; ++p) {
        for (int j = 1; j <= 6; ++j) startcell[p][j] = phcells.cell[p][j];
    }
    // Column 0 has 39 places of its own, while the columns of the phases run to parslot::nphase,
    // hence the two bounds.
    for (int p = 0; p <= nph; ++p) {
        const int places = p == 0 ? 39 : parslot::nphase;
        for (int i = 1; i <= places; ++i) phpars.esd(i, p) = phpars.esdc(i, p) = phpars.prevesd(i, p) = 0;
    }
    cyclecount = 0;
    KSTOP = 0;
    kstopp = 0;
    tightmode = 100;
    // Has to come before the allocations below: unless noauto is 1 it cuts derdims down to the
    // small start-up sizes, and derprof and the atomic arrays are allocated from those.
    rrstartup(saved, kstage, strategy);

    allocnamed(derop, "derop", np, 4, nph);
    allocnamed(derprof, "derprof", np, derdims.profcols, nph);
    allocatomderivs(nph);
}

// Prepares the slots for the stage in kstage. The profiles are computed first, and the R(F) table
// is left out until at least one cycle has run.
Driver::step Driver::stagesetup()
{
    ncycslots = kCycleSlots;
    rietsvc.phaseprofiles(1, ihkl, phkl, setfc, setfc1, fobs);
    if (cyclecount > 0) rietsvc.rftable();
    // At the first set-up a strategy still to be chosen is 0, which passes this test, so the
    // windows are made before autostratinit picks a strategy. Once it is 1 or 3, later set-ups
    // skip them.
    if (kstage < 4 && strategy != 1 && strategy != 3) rietsvc.peakwindows(1, 3, -1, ihkl, phkl, setfc, setfc1);
    // The choice comes back through the reference, so the tests below already see the new strategy
    // and stage, and a later set-up does not choose again once the word is nonzero.
    if (strategy == 0) rietsvc.autostratinit(strategy, kstage);
    if (strategy == 1 && kstage == 1) {
        // The print level is raised for the reflection files and for opprocedure, and put back
        // before st is tested, so leaving on a nonzero st does not keep the raised level.
        const int level = printlevel;
        printlevel = 2;
        resultflags = {1, 1, 1};
        for (int p = 1; p <= nphasework.nphase; ++p) {
            int slotword = 0;
            rietsvc.reflfiles(p, ihkl, fobs, setfc, setfc1, 1, nphasework.nrefl[p], slotword);
        }
        int answer = 0, st = 0;
        rietsvc.opprocedure(strategy, kstage, answer, derglob, ihkl, phkl, setfc, setfc1, fobs, st);
        printlevel = level;
        if (st != 0) {
            status = st;
            return step::leave;
        }
    }
    // Tested after the block above, with strategy and kstage as opprocedure left them there, since
    // it receives both by reference.
    if (strategy == 2 && kstage == 2) {
        int answer = 0, st = 0;
        rietsvc.opprocedure(strategy, kstage, answer, derglob, ihkl, phkl, setfc, setfc1, fobs, st);
        if (st != 0) {
            status = st;
            return step::leave;
        }
    }
    // Any other strategy word changes no flags here, and the cycles run with the slots as they
    // stand.
    switch (strategy) {
    case 1: rietsvc.autostrat1(strategy, kstage); break;
    case 2: rietsvc.autostrat2(strategy, kstage); break;
    case 3: rietsvc.autostrat3(kstage); break;
    case 4: rietsvc.autostrat4(kstage, saved); break;
    default: break;
    }
    return step::cycles;
}

// Runs one cycle for each slot until the slots are used up, nextcycle refuses or KSTOP is raised.
// Nactot keeps the count of the last slot examined, and that is the value messages and rrcontinue
// judge convergence by.
void Driver::cycleloop()
{
    const int nslots = std::min(ncycslots, kCycleSlots);
    door.progress(padto(rpline(), 80), 0, 0);
    for (int k = 1; k <= nslots; ++k) {
        // The bar shows slots already finished: with 5 slots and k = 3 it gets 2 of 5.
        if (k >= 2) door.progress(padto(rpline() + "        Cycle # " + fmti(cyclecount, 4), 80), k - 1, nslots);
        int total = 0;
        for (int p = 1; p <= nphasework.nphase; ++p) total += countphase(k, p);
        // One background flag stands for all terms of the function, so the number of terms must be
        // known before the sum below. The other background codes refine none.
        switch (bkgmode.code) {
        case bkgcode::polynomial:
        case bkgcode::polypoints: bkgmode.nbkgterms = bkgmode.polydegree; break;
        case bkgcode::chebyshev: bkgmode.nbkgterms = bkgmode.chebdegree; break;
        default: bkgmode.nbkgterms = 0; break;
        }
        // For example, 12 phase parameters, the zero flag at 1 and the background flag at 1 with 6
        // terms give 12 + 1 + 6 = 19 when both abs flags are 0.
        Nactot = total + globflags(k, globgroup::abs2) + globflags(k, globgroup::abs1) +
                 globflags(k, globgroup::zero) + globflags(k, globgroup::bkg) * bkgmode.nbkgterms;
        const cyclego go = nextcycle(Nactot, kMaxRefined, kMaxCycles);
        if (go == cyclego::limit) kstopp = 2;
        if (go != cyclego::run) break;
        rietsvc.lscycle(kstage, k, nslots, Nactot);
        for (int p = 1; p <= nphasework.nphase; ++p) trialscale[p] = phasesets.phrecord[p][phrec::scale];
        calczmv();
        rietsvc.cyclesummary();
        // The remaining slots are dropped; rrcontinue decides whether the round is repeated or the
        // stage changes.
        if (KSTOP > 0) break;
    }
}

// Turns the stop words into at most one completion message. The tests exclude each other through
// KSTOP, kstage and Nactot, so a new case must keep that property or two boxes will appear in a
// row.
Driver::step Driver::messages()
{
    msgflag = 0;
    if (KSTOP == 1 && kstopp == 2) {
        msgflag = 1;
        completion("Automatic Refinement completed. Convergence NOT reached, GoF = ");
        // Clears these flags in every slot and for every possible phase, not only those in use, so
        // the given-up refinement leaves none of them set for a strategy chosen at the prompt.
        for (int k = 1; k <= kCycleSlots; ++k) {
            globflags(k, globgroup::zero) = 0;
            globflags(k, globgroup::bkg) = 0;
            for (int p = 1; p <= kMaxPhases; ++p)
                for (int place = 1; place <= parslot::nphase; ++place) refflags(k, place, p) = 0;
        }
    }
    if (kstage == 4 && KSTOP == 0 && Nactot == 0) {
        msgflag = 1;
        completion("Automatic Refinement completed. Convergence reached, GoF = ");
    }
    if (Nactot == 0 && kstage == 5 && KSTOP == 0) {
        msgflag = 1;
        completion("User Refinement completed. Convergence reached, GoF = ");
    }
    if (Nactot > 0 && kstage == 5 && (KSTOP == 0 || kstopp == 1)) {
        msgflag = 1;
        completion("User Refinement completed. Convergence NOT reached, GoF = ");
    }
    // Without a window there is no one to answer a prompt, so the profiles are brought up to date
    // and the refinement ends here.
    if (msgflag == 1 && winmode == 0) {
        status = 1111;
        rietsvc.phaseprofiles(1, ihkl, phkl, setfc, setfc1, fobs);
        return step::end;
    }
    return step::done;
}

// Section 7: a changed strategy. Atom flags need the atomic derivative
// arrays at full size and anisotropic flags the wide profile array; an
// automatic start-up made them 1 x 1 x 1 and 8 wide. True when something is
// to be refined.
bool Driver::changestrategy()
{
    const int np = patarrays.npts, nph = nphasework.nphase;
    clrwidthflags();
    int c1 = 0;
    clrlebflags(c1);
    if (c1 > 0) {
        // The old arrays are released before the new sizes are set, and derdims is filled before
        // allocatomderivs because that function takes its extents from there.
        for (auto* a : {&derxph, &deryph, &derzph, &derbph, &derocph, &derx, &dery, &derz, &derocc, &derbfac})
            a->release();
        derdims.refls = nphasework.maxrefl;
        derdims.atoms = nphasework.maxatoms;
        derdims.points = np;
        allocatomderivs(nph);
    }
    int c2 = 0;
    setphflags(c2);
    if (c2 > 0) {
        derprof.release();
        derdims.profcols = 44;
        allocnamed(derprof, "derprof", np, 44, nph);
        recio::writef(unitnos.listing, "*", {std::string_view("derprof ierr "), 0, np, np, nph});
    }
    clratomflags();
    int c3 = 0;
    countrefined(c3);
    if (c3 == 0) return false;
    // Stage 5 together with the cycles step goes round stagesetup, so no automatic strategy
    // overwrites the flags just set. The stop words are cleared so that the new round starts
    // without the previous outcome.
    kstage = 5;
    KSTOP = 0;
    kstopp = 0;
    return true;
}

// The refinement prompt and the answers given at it (section 6). Returns
// done for the automatic continuation, cycles after a changed strategy,
// end for the end of the refinement (ask: Exit at this prompt, which asks
// whether to keep the parameters) and leave for an action handed back.
Driver::step Driver::prompt(bool plain)
{
    // With 1 the prompt insists on an action, and with 0 it can fall through to the automatic
    // continuation. A value of -1 after door.stage means Exit.
    int waitflag = msgflag;
    for (;;) {
        if (!plain) {
            // 1. the results of a completed round, then 2. the plot
            if (msgflag == 1) {
                rietsvc.corrsnapshot();
                sortticks();
                const int level = printlevel;
                printlevel = 2;
                resultflags = {1, 1, 1};
                rietsvc.phaseprofiles(1, ihkl, phkl, setfc, setfc1, fobs);
                rietsvc.finalresults(70);
                rietsvc.finalparams(70);
                printlevel = level;
            }
            rietsvc.plotdata(1.0, ihkl, setfc, setfc1, fobs);
            // The no-automatic flag marks a refinement that a person steers;
            // an unattended run that set it would leave it in list 13 for the
            // next run, which then could not refine by itself.
            if (winmode != 0 && grafopen != 0) runflags.noauto = 1;
        }
        // Applies to one pass only: a branch that continues without setting plain again gets the
        // plot redrawn, and the results listed too if msgflag is 1.
        plain = false;
        door.progress(padto(rpline(), 80), 0, 0);
        int plotmode = 1;
        door.stage(5, plotmode, waitflag, 5, status);
        // 3. Exit
        if (waitflag == -1) {
            status = 1111;
            ask = true;
            return step::end;
        }
        // 4. Save
        if (runflags.save == 1 && status == wa_save) {
            rietsvc.savestate(ihkl, phkl, setfc, setfc1);
            msgreport(0, "Data have been saved!", 2);
            continue;
        }
        // 5. Restore
        if (runflags.restore == 1 && status == wa_restore) {
            int count = 0, first = -1, last = 0, hdr = 0, length = 0;
            listinfo(36, count, first, last, hdr, length);
            // first keeps its starting value of -1 unless listinfo finds something, so only a
            // positive value is taken as a saved state.
            if (first > 0) {
                // a saved state that does not fit is refused and reloads nothing
                plain = !rietsvc.restorestate(derglob, ihkl, phkl, setfc, setfc1);
            } else {
                msgreport(0, "Data have not been saved!", 2);
                plain = true;
            }
            continue;
        }
        // 6. corrections
        if (waitflag == 1 && status >= wa_params) {
            int changed = 0, code = 0;
            rietsvc.usercorrect(changed, setfc, ihkl, setfc1, fobs, phkl, code);
            if (code < 0) {
                plain = true;
                continue;
            }
            if (changed > 0) {
                usermodapplied(derglob, ihkl, phkl, setfc, setfc1);
                // Applying the changes can itself request a restart, which takes precedence over
                // the flags and over another prompt.
                if (runflags.restart != 0) return step::end;
                if (status == wa_params) continue;
            } else if (status == wa_params) {
                plain = true;
                continue;
            }
        }
        // 7. a changed strategy, or nothing to refine: the strategy message
        // and the plain prompt, as at the stage prompt
        if (status == wa_flags || status == wa_both) {
            if (changestrategy()) return step::cycles;
            msgreportclick(0, kNoStrategy, 2);
            status = 0;
            plain = true;
            continue;
        }
        // What is left here is an action this loop does not handle; status is kept so that the
        // caller can act on it.
        if (status != 0) return step::leave;
        if (runflags.restart != 0) return step::end;
        // A completed round has no automatic continuation: the user is told to set a strategy and
        // asked again. Only a wait flag other than 1 reaches the return below.
        if (waitflag == 1) {
            msgreportclick(0, kNoStrategy, 2);
            plain = true;
            continue;
        }
        return step::done;
    }
}

void Driver::endofrefinement()
{
    // Only a restart chosen in this pass queues another one: the request this
    // pass was started with is spent, or every restarted pass would queue the
    // next.
    const int restart = runflags.restart;
    runflags.restart = 0;
    cputime("VARDEL", 6);
    // Listed before the reset below, so the listing shows the refined values even when a restart
    // to Preliminary throws them away.
    rietsvc.finalresults(unitnos.listing);
    rietsvc.finalparams(unitnos.listing);
    if (restart == 1) {
        for (int i = 1; i <= 38; ++i) globpars[i] = 0;
        for (int p = 1; p <= nphasework.nphase; ++p) {
            auto& rec = phasesets.phrecord[p];
            // Element 0 of the record is left alone. The width and the shape parameter then get
            // nonzero starting values, 1.5 for Pearson VII and 0.5 for pseudo-Voigt.
            std::fill(rec.begin() + 1, rec.end(), 0.0);
            rec[phrec::w] = datasettings.synchrotron == 1 ? 0.003 : 0.1;
            if (phasesets.profiletype[p] == profiletype::pearson7) rec[phrec::m0] = 1.5;
            if (phasesets.profiletype[p] == profiletype::pseudovoigt) rec[phrec::m0] = 0.5;
        }
    }
    // Without a window, and at a restart, the refined state is stored;
    // Exit at the prompt asks first.
    if (restart == 0 && ask && winmode != 0 && grafopen != 0) {
        if (door.ask({"Message Window: EXIT ...", "Do you want to save parameters?"}) != 1) {
            // Any answer other than 1 returns before the writers below, so the stored parameters
            // stay untouched, while status still reports a normal end.
            status = 1111;
            return;
        }
    }
    const int nph = nphasework.nphase;
    auto lebailcopy = [&] {
        for (int p = 1; p <= nph; ++p)
            if (phasesets.intmodel[p] == 1)
                for (int r = 1; r <= nphasework.nrefl[p]; ++r) setfc(r, 1, p) = fobs(r, 1, p);
    };
    if (restart != 0) {
        // rrstartup goes straight to stage 5 when noauto is 1, so the flag has to be cleared for
        // the restarted pass to refine by itself.
        runflags.noauto = 0;
        for (int p = 1; p <= nph; ++p)
            for (int j = 1; j <= 6; ++j) anisoflags.sw[p][j] = 0;
        lebailcopy();
        if (restart == 2 && nph == 1 && phasesets.intmodel[1] == 1 && phatomcount[1] > 1) {
            ovlgroups(ihkl, setfc, setfc1, fobs);
            // Copied a second time so that setfc takes the values as ovlgroups leaves them in
            // fobs.
            lebailcopy();
        }
    }
    if (bkgmode.code == bkgcode::points) rietsvc.wrpattern(patarrays.npts);
    for (int p = 1; p <= nph; ++p) {
        rietsvc.wrphpar(p);
        if (phatomcount[p] > 0) rietsvc.putcoords(p);
    }
    rietsvc.putcells();
    rietsvc.putreflarr(ihkl, phkl, setfc, setfc1);

    status = 1111;
    if (restart != 0) {
        status = 0;
        // The cursor is read before the queue is touched, because loaddirq needs the position of
        // the running command.
        const int cursor = cmdlist.dircursor;
        int counter = 0, st = 0;
        rietsvc.savedirq(counter, st);
        if (st < 0) return;
        // Preliminary goes in ahead of Rietveld, and only for restart 1; restart 2 queues Rietveld
        // alone. The lengths include the padding: %prelim has 7 characters and 6 blanks, which
        // makes 13. A negative st returns without loading the queue, with status already 0.
        if (restart == 1) {
            rietsvc.queuedir(counter, "%prelim      ", 13, 13, st);
            if (st < 0) return;
        }
        rietsvc.queuedir(counter, "%rietveld      ", 15, 15, st);
        if (st < 0) return;
        rietsvc.loaddirq(counter, cursor);
    }
}

} // namespace

// The later choices override the earlier ones. For example, one phase with intmodel 1 gives kstage
// 1; npoplanes 1 and findflag 0 give strategy 4; a saved restart of 2 then raises kstage to 3; and
// noauto 1 would replace that by 5.
void rrstartup(int savedrestart, int& kstage, int& strategy)
{
    const int nph = nphasework.nphase;
    kstage = 1;
    if (nph == 2 && nphasework.maxrefl <= 10) kstage = 2;
    if (nph == 1) kstage = phasesets.intmodel[1] == 1 ? 1 : 2;
    int m = 0;
    for (int p = 1; p <= nph; ++p) {
        blockmarks.cell[p] = blockmarks.shape[p] = blockmarks.width[p] = 0;
        m = std::max(m, phasesets.npoplanes[p]);
    }
    // Strategy 4 is open only when no phase has more than one npoplanes. Above that findflag 0
    // leaves the strategy at 0, to be chosen in stagesetup.
    if (m <= 1) {
        strategy = 0;
        if (findflag == 0)
            strategy = 4;
        else if (findflag != 1)
            strat5req = 1;
    } else {
        strategy = 0;
        if (findflag == 2) strat5req = 1;
    }
    if (savedrestart == 2) {
        if (strategy == 0)
            strategy = 1;
        else if (strategy == 4)
            kstage = 3;
    }
    if (runflags.noauto == 1)
        kstage = 5;
    else
        derdims = {8, 1, 1, 1};
}

// The order of the rows is part of the logic, since later ones rely on earlier ones having
// returned. KSTOP says that the cycles stopped, and kstopp how many times this has been dealt
// with.
rrnext rrcontinue(int& kstage, int savedrestart)
{
    if (printlevel == 10)
        recio::writef(unitnos.listing, "*", {std::string_view("KSTOP,kstopp,kstage,Nactot ="), KSTOP, kstopp, kstage, Nactot});
    if (kstage < 4 && KSTOP == 0 && Nactot == 0) {
        ++kstage;
        kstopp = 0;
        return rrnext::nextstage;
    }
    if (kstage <= 4 && KSTOP == 0 && Nactot > 0) return rrnext::cycles;
    // First stop of a stage: the round is repeated once, with the damping put back to shiftbase
    // except in stage 5. kstopp = 1 makes the next stop take one of the rows below.
    if (kstage <= 5 && KSTOP == 1 && kstopp == 0) {
        kstopp = 1;
        KSTOP = 0;
        if (kstage != 5) dampfac = shiftbase;
        return rrnext::cycles;
    }
    if (kstage < 3 && KSTOP == 1 && kstopp == 1) {
        ++kstage;
        kstopp = 0;
        KSTOP = 0;
        return rrnext::nextstage;
    }
    if (kstage == 3 && KSTOP == 1 && kstopp == 1) {
        if (savedrestart != 0 && dampfac.general >= 0.5) {
            KSTOP = 0;
            kstopp = 1;
            dampfac = shiftbase;
            return rrnext::cycles;
        }
        // kstopp stays 1, unlike on leaving stages 1 and 2, so the first stop in stage 4 goes
        // directly to the row that sets it to 2, without the retry at base damping.
        kstage = 4;
        KSTOP = 0;
        return rrnext::nextstage;
    }
    if (kstage == 4 && KSTOP == 1 && kstopp == 1) {
        // KSTOP is not cleared, so unless the cycle resets it the loop leaves after one cycle and
        // messages reports that convergence was not reached.
        kstopp = 2;
        return rrnext::cycles;
    }
    if (kstage == 5 && kstopp == 0) {
        ++kstopp;
        return rrnext::cycles;
    }
    if (kstage == 5 && KSTOP == 1 && kstopp != 0) {
        KSTOP = 0;
        kstopp = 0;
        return rrnext::prompt;
    }
    // Reached, for example, in stage 4 with KSTOP and Nactot both 0, which is the converged case,
    // or with kstopp already 2.
    return rrnext::end;
}

void rietrefine(Array2<double>& derglob, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                Array3<double>& setfc1, Array3<double>& fobs, int& status)
{
    Driver d{derglob, ihkl, phkl, setfc, setfc1, fobs, status};
    d.allocate();

    using step = Driver::step;
    step next = step::cycles;
    // With noauto the flags are already the user's, so the first round starts at the cycles and
    // the 36 anisotropic words of each phase are kept; an automatic start zeroes them.
    if (runflags.noauto != 1) {
        for (int p = 1; p <= nphasework.nphase; ++p)
            for (int j = phrec::aniso_w; j < phrec::aniso_w + 36; ++j) phasesets.phrecord[p][j] = 0;
        next = step::setup;
    }

    for (;;) {
        if (next == step::setup) {
            next = d.stagesetup();
            if (next == step::leave) break;
        }
        d.cycleloop();
        next = d.messages();
        bool plain = false;
        // The break statements in the switch leave only the switch. The loop goes round again just
        // for rrnext::prompt, which keeps next at done and asks without redrawing the plot.
        while (next == step::done) {
            next = d.prompt(plain);
            if (next != step::done) break;
            switch (rrcontinue(d.kstage, d.saved)) {
            case rrnext::nextstage: next = step::setup; break;
            case rrnext::cycles: next = step::cycles; break;
            case rrnext::prompt: plain = true; next = step::done; break;
            case rrnext::end: next = step::end; break;
            }
        }
        if (next == step::setup || next == step::cycles) continue;
        if (next == step::end) d.endofrefinement();
        break;
    }
    freeall();
}
