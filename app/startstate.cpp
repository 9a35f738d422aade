/*
 * Puts the shared storage of the command, data, pattern and phase readers back to its start values
 * by assigning fresh objects, zeroing counts and clearing lists. The units are closed before any
 * of these words is touched. Nothing is passed in or returned; the next reader finds the result in
 * the globals.
 */
#include "app/startstate.hpp"

#include "base/cmdfile.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "records/datasettings.hpp"
#include "datain/extint.hpp"
#include "datain/patread.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "datain/reflgen.hpp"
#include "datain/sfac.hpp"
#include "records/projopts.hpp"
#include "platform/recio.hpp"
#include "records/background.hpp"
#include "records/params.hpp"
#include "records/reftable.hpp"
#include "records/workstore.hpp"
#include "store/bsfile.hpp"
#include "store/cell.hpp"
#include "store/content.hpp"
#include "store/coords.hpp"
#include "store/curcell.hpp"
#include "store/lists.hpp"
#include "store/spacegroup.hpp"
#include "store/symlist.hpp"

void startstate()
{
    recio::closeall();
    listfault = Listingfault{};
    bsfreset();

    cmdlist = Cmdlist{};
    jobfiles = Jobfiles{};
    runvars = Runvars{};
    jobopen = 0;
    winmode = 0;
    grafopen = 0;
    msgbuf = std::string(200, ' ');

    projopts = ProjOpts{};
    phasesets = PhaseSets{};
    wavecount = WaveCount{};
    datasettings = DataSettings{};
    patzero = 0;
    reductlimit = 1.0;
    phasefiles = Phasefiles{};
    tthrange = Tthrange{};
    // Only the count goes back to zero here, as with refltab.nrows and reftable.rows below; the
    // entries behind it are not cleared. Code that reads these tables must stay within the count,
    // or it meets values of an earlier input.
    obspattern.npts = 0;
    patlowest = Patlowest{};
    bkgmode = Bkgmode{};
    bkgpoints = Bkgpoints{};
    globpars.fill(0.0);

    extblocks = Extblocks{};
    extrows = 0;
    scalerecs.clear();
    sfactab.clear();
    refltab.nrows = 0;
    reftable.rows = 0;
    hklreduce = Hklreduce{};
    hklmax = Hklmax{};

    phasecell = Phasecell{};
    cellcont = Cellcont{};
    atomtab = Atomtab{};
    curcell = Curcell{};
    symops = Symops{};
    symcodes = Symcodes{};
    symptr = Symptr{};
    nphasework = NPhaseWork{};
    phcells = PhCells{};
}
