/*
 * Walks the command list, handing each data, prelim or rietveld code to its entry in steptable
 * with one shared status; the first nonzero status stops the walk with dispos still on the command
 * that set it, which projectloop reads to recognise a failed data step.
 */
#include "app/dispatch.hpp"

#include "prelim/prelimstep.hpp"

#include "base/cmdfile.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "datain/datastep.hpp"
#include "rietveld/rietstep.hpp"

// Filled by position: the three entries share one type, so a swapped order would still compile.
Steptable defaultsteps() { return Steptable{dataroutine, prelimroutine, rietroutine}; }

void stepmissing(int& status)
{
    status = -1;
    msgreport(status, "step not available in this build", 1);
}

void dispatchcmd(int& status)
{
    cmdlist.dispos = 0;
    cmdlist.dircursor = 0;
    status = 0;
    while (status == 0) {
        cmdlist.dispos += 1;
        // Tested before code() is read, so a full list without an end code finishes here with the
        // status still 0.
        if (cmdlist.dispos > Cmdlist::kMaxCommands) return;
        const int code = cmdlist.code(cmdlist.dispos);
        switch (code) {
        case 0:
            return;
        case cmd_data:
            steptable.data(status);
            break;
        case cmd_prelim:
            steptable.prelim(status);
            break;
        case cmd_rietveld:
            steptable.rietveld(status);
            break;
        case cmd_icsd:
        case cmd_cambridge:
            break;
        case cmd_end:
        case 12:
            return;
        default:
            status = -1;
            listline(" wrong command code = " + fmti(code, 5) + " for " +
                     padto(code >= 1 && code <= Cmdtable::kEntries ? cmdtable.word(code) : "", 14) +
                     " command");
            break;
        }
    }
}
