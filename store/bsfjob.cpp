#include "store/bsfjob.hpp"

#include "base/cmdfile.hpp"
#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "platform/recio.hpp"
#include "store/lists.hpp"

namespace {

// The code goes to the listing, what failed and why to the user.
void bsfopenfailed(int code)
{
    listline(" error " + fmti(code, 5) + "  opening file " + jobfiles[1]);
    rdfailure = opentext("the structure file", jobfiles[1], code);
}

} // namespace

// Opening of the project's binary structure file at the end of the command
// layer. Nothing held of a file opened before survives: the page pool, the
// directory image, the table of lists held and the store indexes all start
// afresh, so a second project in one run never sees the first one's lists.
void openbsfjob(int initflag, int& newfile, int& status)
{
    bsfreset();
    int ierr = 0;
    if (opndirect(unitnos.bsf, jobfiles[1], unitnos.reclen, 3, ierr) != 0) {
        bsfopenfailed(ierr);
        status = -1;
        winmode = 0;
        return;
    }
    // Two runs on one structure file would corrupt it: the second one stops
    // here, before reading or writing a word.
    const recio::IoResult lock = recio::lockunit(unitnos.bsf);
    if (!lock.ok()) {
        recio::closeunit(unitnos.bsf);
        bsfopenfailed(lock.code);
        status = -1;
        winmode = 0;
        return;
    }
    newfile = bsfstart(initflag == 1);
}

namespace {
// The command reader opens the structure file through this opener.
const bool bsfjobinstalled = (bsfjobopener = openbsfjob, true);
} // namespace
