/*
 * Opens the files of a run and prints its opening lines. A run starts either from a project file
 * through openjob or from an existing structure file through restartproj. Both derive a missing
 * listing name, report failure through status, and on success store the final names in jobfiles
 * and pass them to cfgremember. The summary routines read what is loaded by then: runson takes the
 * name from jobfiles, dasummary loads the pattern and phase lists from the store.
 */
#include "control/runctl.hpp"

#include "control/clock.hpp"
#include "control/cmdfile.hpp"
#include "control/fileopen.hpp"
#include "control/listing.hpp"
#include "control/userconf.hpp"
#include "control/workflow.hpp"
#include "datain/pattern.hpp"
#include "datain/phasenames.hpp"
#include "dialogs/dirhelp.hpp"
#include "platform/recio.hpp"
#include "rietveld/results.hpp"
#include "gui/texthelp.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"
#include "store/patlists.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

// Index of the first character after the last slash, or 0 without a slash. It keeps dots in folder
// names from being taken for extensions.
std::size_t namestart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string openerror(int ierr, const std::string& name)
{
    return " *** error ***  open error, code =" + fmti(ierr, 5) + " file is " + name;
}

} // namespace

// Cuts the extension at the last dot of the file name: "run.1/cfz.vdl" gives "run.1/cfz", while
// "run.1/cfz" comes back whole.
std::string pathroot(const std::string& path)
{
    const std::string p(rtrim(path));
    const std::size_t dot = p.rfind('.');
    if (dot == std::string::npos || dot < namestart(p)) return p;
    return p.substr(0, dot);
}

bool hasextension(const std::string& path)
{
    const std::string p(rtrim(path));
    const std::size_t dot = p.rfind('.');
    return dot != std::string::npos && dot >= namestart(p);
}

// Status is -2 when the project cannot be opened and -1 when the listing fails. The names in
// jobfiles change only when everything has succeeded.
void openjob(int& status)
{
    status = 0;
    jobopen = 1;
    std::string project(rtrim(jobfiles[14]));
    std::string listing(rtrim(jobfiles[15]));
    const std::string root = pathroot(project);
    if (!hasextension(project)) project = root + ".vdl";

    int ierr = 0;
    // Status code 2 demands an existing file, so a mistyped project name fails here and creates
    // nothing.
    if (opnseq(unitnos.project, project, 0, 2, 1, ierr) != 0) {
        status = -2;
        listline(openerror(ierr, project));
        return;
    }
    if (listing.empty()) listing = root + ".out";
    // A listing name that begins with %test in any case opens no listing file and takes no lock,
    // but is still stored and remembered.
    std::string head = listing.substr(0, 5);
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (head != "%test") {
        // A listing written over the project would destroy it at the first line.
        std::error_code ec;
        // With ec given, a listing that does not exist yet makes the comparison return false
        // instead of throwing, so a new listing passes.
        if (std::filesystem::equivalent(recio::resolvename(project), recio::resolvename(listing), ec)) {
            status = -1;
            listline(" *** error ***  the listing " + listing + " is the project file " + project);
            return;
        }
        if (opnseq(unitnos.listing, listing, 0, 3, 1, ierr) != 0) {
            status = -1;
            listline(openerror(ierr, listing));
            return;
        }
        // Another run writing this listing holds its lock: nothing of the
        // file is cut or written before the lock is ours.
        const recio::IoResult lock = recio::lockunit(unitnos.listing);
        if (!lock.ok()) {
            // The unit is given back before leaving, so the failed run does not keep the file
            // open.
            recio::closeunit(unitnos.listing);
            status = -1;
            listline(openerror(lock.code, listing));
            return;
        }
    }
    jobfiles[14] = project;
    jobfiles[15] = listing;
    cfgremember(project, listing);
}

// Status is -2 for trouble with the structure file and -1 for the listing. The structure file must
// exist and is locked before its header is read.
void restartproj(int& status)
{
    status = 0;
    jobopen = 1;
    const std::string bsfname(rtrim(jobfiles[1]));
    std::string listing(rtrim(jobfiles[15]));

    bsfreset();
    int ierr = 0;
    if (opndirect(unitnos.bsf, bsfname, unitnos.reclen, 2, ierr) != 0) {
        status = -2;
        listline(openerror(ierr, bsfname));
        return;
    }
    const recio::IoResult lock = recio::lockunit(unitnos.bsf);
    if (!lock.ok()) {
        recio::closeunit(unitnos.bsf);
        status = -2;
        listline(openerror(lock.code, bsfname));
        return;
    }
    // A short or foreign file must not grow while its header and directory
    // are read and checked; a damaged directory ends the run there.
    bsfsetnoextend(true);
    // The header goes into bsfdir first, and the directory check comes after it. Extension is
    // allowed again once both are done.
    bsfget(kHdrAddr, bsfdir.w.data(), 10);
    bsfchkdir();
    clearlists();
    bsfsetnoextend(false);

    if (listing.empty()) {
        const std::size_t start = namestart(bsfname);
        // The name is cut at its first dot, unlike pathroot, which cuts at the last: "a.b.bsf"
        // gives "a.out" here.
        const std::size_t dot = bsfname.find('.', start);
        listing = (dot == std::string::npos ? bsfname : bsfname.substr(0, dot)) + ".out";
    }
    std::string head = listing.substr(0, 5);
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (head != "%test") {
        if (opnseq(unitnos.listing, listing, 0, 3, 1, ierr) != 0) {
            status = -1;
            listline(openerror(ierr, listing));
            return;
        }
    }
    jobfiles[1] = bsfname;
    jobfiles[15] = listing;
    cfgremember(bsfname, listing);
}

void cfgremember(const std::string& inname, const std::string& lstname)
{
    int ierr = 0;
    if (!cfgwritable()) return;
    if (opnseq(unitnos.rewrite, instpaths.cfgpath, 0, 2, 1, ierr) != 0) {
        listline(openerror(ierr, instpaths.cfgpath));
        return;
    }
    std::vector<std::string> lines;
    std::string line;
    while (recio::readline(unitnos.rewrite, line).ok()) lines.push_back(line);
    // A short file gets its missing lines written blank.
    if (lines.size() < 4) lines.resize(4);
    int outlen = 0;
    getcurdir(lines[1], outlen);
    lines[2] = inname;
    lines[3] = lstname;
    // Every line has been read into memory by now, so writing from the start loses none of them.
    recio::rewindunit(unitnos.rewrite);
    for (const std::string& l : lines) recio::writeline(unitnos.rewrite, rtrim(l));
    recio::closeunit(unitnos.rewrite);
}

void runson()
{
    std::string stamp;
    datestamp(stamp);
    listline(" " + stamp + " Vardel runs on:   " + pathroot(jobfiles[1]));
    listline("");
    listline("");
}

// Lists the pattern's size and range and the names of the phases, then resets the run flags. A
// first of -1 from listinfo means there is no such list, and that part is left out.
void dasummary()
{
    int count = 0, first = -1, last = 0, hdrlen = 0, length = 0;
    listinfo(12, count, first, last, hdrlen, length);
    if (first != -1) {
        int npts = 0;
        ldpattern(npts);
        listline(std::string(10, ' ') + " Counts: " + fmti(npts, 6));
        listline(std::string(10, ' ') + " Range:  " + fmtf(tthrange.min, 8, 3) + fmtf(tthrange.max, 8, 3) +
                 fmtf(tthrange.step, 8, 3));
        // Without a pattern the caller's empty line stands alone.
        listline("");
    }
    listline(std::string(10, ' ') + " Phases in the mixture: ");
    first = -1;
    listinfo(13, count, first, last, hdrlen, length);
    if (first != -1) {
        int n = 0;
        // Loading takes two steps: the call with 0 brings the phase count, and the second call,
        // with that count, the phases. With no phases the second is skipped.
        ldphpar(n); // the global part: the phase count
        n = phasefiles.count;
        if (n > 0) ldphpar(n);
        for (int p = 1; p <= n; ++p) {
            std::string dir(80, ' '), name(80, ' ');
            splitpath(phasefiles.name[p], dir, name);
            name = std::string(rtrim(name));
            // The name ends at its first dot and has at most 11 characters; without a dot the
            // limit of 11 alone applies. Number, name and blanks then fill at most 2 + 1 + 11 + 1
            // = 15 columns, the padded width.
            name = name.substr(0, std::min(name.find('.'), std::size_t(11)));
            listline(std::string(20, ' ') + padto(fmti(p, 2) + " " + name + " ", 15));
        }
    }
    strat5req = 0;
    runflags.noauto = 0;
    runflags.restart = 0;
}
