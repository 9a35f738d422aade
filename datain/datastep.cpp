// The data step: its banner, the readers of the directives, phase and
// parameter files, then the rest from the pattern on (datapattern).
#include "datain/datastep.hpp"

#include <string>

#include "base/cmdfile.hpp"
#include "base/routinehead.hpp"
#include "base/listing.hpp"
#include "datain/datadir.hpp"
#include "datain/params.hpp"
#include "records/phasenames.hpp"
#include "datain/rdphase.hpp"
#include "datain/reflgen.hpp"
#include "records/plotrecs.hpp"
#include "records/reftable.hpp"
#include "records/results.hpp"
#include "store/spacegroup.hpp"

namespace {

void banner()
{
    for (int i = 0; i < 3; ++i) listline("");
    for (const std::string& line : routinehead("VARDEL   : Data Routine", 2)) listline(line);
    listline("");
    listline("");
}

} // namespace

void dataroutine(int& status)
{
    banner();
    steprun.prelim = 0;
    steprun.rietveld = 0;
    refltab.nrows = 0;
    reftable.rows = 0;
    symcodes.nops = 0;
    phaseswitch = Phaseswitch{}; // no phase profile or sticks until asked for

    std::string patfile, patformat;
    int percount = 10, readmode = 2, caption = 0;
    double lowcut = 0.0;
    status = 0;
    rddatadir(patfile, patformat, percount, readmode, caption, lowcut, status);
    if (status < 0) return;
    rdphase(status);
    if (status < 0) return;
    if (phasefiles.nparam > 0) {
        rdparams(status);
        if (status < 0) return;
    }
    datapattern(patfile, patformat, percount, readmode, caption, lowcut, status);
}
