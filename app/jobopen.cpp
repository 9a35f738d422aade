#include "base/runctl.hpp"

#include "base/clock.hpp"
#include "base/cmdfile.hpp"
#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/userconf.hpp"
#include "app/workflow.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "dialogs/dirhelp.hpp"
#include "platform/recio.hpp"
#include "records/results.hpp"
#include "base/texthelp.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"
#include "store/patlists.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

std::size_t namestart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// "%test" in any case names no listing: the lines go to the standard output.
bool istestlisting(const std::string& listing)
{
    std::string head = listing.substr(0, 5);
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head == "%test";
}

// Whether the file ends inside a line (its last byte is no line end).
bool endsmidline(const std::string& name)
{
    std::ifstream in(recio::resolvename(name), std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0) return false;
    in.seekg(-1, std::ios::end);
    return in.get() != '\n';
}

// Opens the listing on the listing unit and takes its lock (another run
// writing it holds the lock: nothing of the file is cut or written before
// the lock is ours). A continued run keeps the lines of the earlier runs and
// marks with a dated line where its own begin; otherwise the file is
// written anew. False with ierr set when the file cannot be written.
bool openlisting(const std::string& listing, bool continued, int& ierr)
{
    ierr = recio::probewrite(listing).code;
    if (ierr != 0) return false;
    const bool midline = continued && endsmidline(listing);
    if (opnseq(unitnos.listing, listing, 0, 3, 1, ierr) != 0) return false;
    const recio::IoResult lock = recio::lockunit(unitnos.listing);
    if (!lock.ok()) {
        recio::closeunit(unitnos.listing);
        ierr = lock.code;
        return false;
    }
    listfault = Listingfault{};
    if (!continued) return true;
    std::string line;
    long lines = 0;
    while (recio::readline(unitnos.listing, line).ok()) ++lines;
    if (lines == 0) return true;
    if (midline) listline("");
    std::string stamp;
    datestamp(stamp);
    listline(" " + std::string(20, '=') + " continued" + stamp + " " + std::string(23, '='));
    return true;
}

// A file of the job that cannot be opened: the code goes to the listing (the
// standard output, as no listing is open), the reason to the user.
void openfailed(int& status, int value, int ierr, const std::string& what, const std::string& name)
{
    status = value;
    listline(openline(ierr, name));
    jobfailure = opentext(what, name, ierr);
}

} // namespace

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

void openjob(int& status)
{
    status = 0;
    jobfailure.clear();
    jobopen = 1;
    std::string project(rtrim(jobfiles[14]));
    std::string listing(rtrim(jobfiles[15]));
    const std::string root = pathroot(project);
    if (!hasextension(project)) project = root + ".vdl";

    int ierr = 0;
    if (opnseq(unitnos.project, project, 0, 2, 1, ierr) != 0) {
        openfailed(status, -2, ierr, "the project file", project);
        return;
    }
    if (listing.empty()) listing = root + ".out";
    if (!istestlisting(listing)) {
        // A listing written over the project would destroy it at the first line.
        std::error_code ec;
        if (std::filesystem::equivalent(recio::resolvename(project), recio::resolvename(listing), ec)) {
            status = -1;
            listline(" *** error ***  the listing " + listing + " is the project file " + project);
            jobfailure = "The listing " + listing + " is the project file itself: choose another output file name.";
            return;
        }
        if (!openlisting(listing, false, ierr)) {
            openfailed(status, -1, ierr, "the listing", listing);
            return;
        }
    }
    jobfiles[14] = project;
    jobfiles[15] = listing;
    cfgremember(project, listing);
}

void restartproj(int& status)
{
    status = 0;
    jobfailure.clear();
    jobopen = 1;
    const std::string bsfname(rtrim(jobfiles[1]));
    std::string listing(rtrim(jobfiles[15]));

    bsfreset();
    // The refinement writes its results back into the structure file.
    int ierr = recio::probewrite(bsfname).code;
    if (ierr != 0 || opndirect(unitnos.bsf, bsfname, unitnos.reclen, 2, ierr) != 0) {
        openfailed(status, -2, ierr, "the structure file", bsfname);
        return;
    }
    const recio::IoResult lock = recio::lockunit(unitnos.bsf);
    if (!lock.ok()) {
        recio::closeunit(unitnos.bsf);
        openfailed(status, -2, lock.code, "the structure file", bsfname);
        return;
    }
    // A short or foreign file must not grow while its header and directory
    // are read and checked; a damaged directory ends the run there.
    bsfsetnoextend(true);
    bsfget(kHdrAddr, bsfdir.w.data(), 10);
    bsfchkdir();
    clearlists();
    bsfsetnoextend(false);

    // The project's root, as openjob and runson cut it.
    if (listing.empty()) listing = pathroot(bsfname) + ".out";
    if (!istestlisting(listing) && !openlisting(listing, true, ierr)) {
        recio::closeunit(unitnos.bsf);
        openfailed(status, -1, ierr, "the listing", listing);
        return;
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
        listline(openline(ierr, instpaths.cfgpath));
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
        ldphpar(n); // the global part: the phase count
        n = phasefiles.count;
        if (n > 0) ldphpar(n);
        for (int p = 1; p <= n; ++p) {
            std::string dir(80, ' '), name(80, ' ');
            splitpath(phasefiles.name[p], dir, name);
            name = std::string(rtrim(name));
            name = name.substr(0, std::min(name.find('.'), std::size_t(11)));
            listline(std::string(20, ' ') + padto(fmti(p, 2) + " " + name + " ", 15));
        }
    }
    strat5req = 0;
    runflags.noauto = 0;
    runflags.restart = 0;
}
