#include "control/cmdfile.hpp"

#include "control/fileopen.hpp"
#include "control/listing.hpp"
#include "control/runctl.hpp"

// Opening of the project's binary structure file at the end of the command
// layer. The header and directory handling belongs to the structure store;
// until the store reads them, an opened file counts as new.
void openbsfjob(int /*initflag*/, int& newfile, int& status)
{
    int ierr = 0;
    if (opndirect(unitnos.bsf, jobfiles[1], unitnos.reclen, 3, ierr) != 0) {
        listline(" error " + fmti(ierr, 5) + "  opening file " + jobfiles[1]);
        status = -1;
        winmode = 0;
        return;
    }
    newfile = 1;
}
