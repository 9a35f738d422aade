/*
 * Finds where the program lives and prepares what it needs before a run: the record length of
 * direct-access files, the home directory, the configuration file, the installed form, help and
 * palette files, and the names from the command line. The steps share instpaths and unitnos.
 * cfgfile has to run before instfiles, because it gives homedir the closing slash that instfiles
 * relies on when it joins names.
 */
#include "base/runctl.hpp"

#include "base/cmdfile.hpp"
#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/sysdir.hpp"
#include "base/userconf.hpp"
#include "platform/recio.hpp"
#include "gui/palette.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>

void reclenprobe()
{
    const int candidates[2] = {2048, 512};
    int works = 0;
    int chosen = 0;
    // The buffer holds 512 four-byte integers, 2048 bytes in all. Both lengths are tried, and when
    // both pass, the smaller, 512, wins.
    std::array<std::int32_t, 512> buf{};
    for (int i = 1; i <= 2; ++i) {
        const std::string name = "TemporaryBelvoro." + std::to_string(i);
        int ierr = 0;
        if (opndirect(unitnos.bsf, name, candidates[i - 1], 3, ierr) != 0) continue;
        buf.fill(1);
        bool ok = recio::writerec(unitnos.bsf, 1, buf).ok();
        buf.fill(2);
        ok = recio::writerec(unitnos.bsf, 2, buf).ok() && ok;
        // Zeroed before the read, so that a 2 found afterwards must have come from the file.
        buf.fill(0);
        ok = recio::readrec(unitnos.bsf, 2, buf).ok() && ok;
        recio::closeunit(unitnos.bsf, true);
        if (ok && buf[0] == 2) {
            ++works;
            chosen = chosen == 0 ? candidates[i - 1] : std::min(chosen, candidates[i - 1]);
        }
    }
    if (works == 0) recio::stopwith("Error on Direct Access File Record Length");
    unitnos.reclen = chosen;
}

std::string findhome(const std::string& argv0)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    if (recio::fileexists((cwd / "Belvoro.xen").string())) return cwd.string();
    if (const char* env = std::getenv("VARDEL_HOME"); env != nullptr && *env != '\0') {
        std::string home = env;
        while (home.size() > 1 && home.back() == '/') home.pop_back();
        return home;
    }
    // Last resort: the folder data beside the executable, so /opt/app/bin/prog gives
    // /opt/app/bin/data. Where the link cannot be read, the path is taken from argv0, made
    // absolute against the current directory.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(fs::path(argv0), ec);
    return (exe.parent_path() / "data").string();
}

void cfgfile()
{
    std::string cur;
    curdir(cur);
    instpaths.jobdir = cur;
    std::string home = instpaths.homedir;
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    instpaths.homedir = home + "/";
    instpaths.cfgpath = readablecopy(home + "/BelvoroV.cfg");

    int ierr = 0;
    if (opnseq(unitnos.aux, instpaths.cfgpath, 0, 2, 1, ierr) == 0) {
        recio::closeunit(unitnos.aux);
        return;
    }
    // A new file goes to the user's folder, never into the home directory.
    if (!cfgwritable()) return;
    if (opnseq(unitnos.aux, instpaths.cfgpath, 0, 3, 1, ierr) != 0) {
        listline(openline(ierr, instpaths.cfgpath));
        return;
    }
    recio::writeline(unitnos.aux, home);
    recio::writeline(unitnos.aux, cur);
    recio::writeline(unitnos.aux, "*.vdl ");
    recio::writeline(unitnos.aux, "      ");
    recio::writeline(unitnos.aux, "  0  0*");
    recio::writeline(unitnos.aux, "  0  0*");
    recio::closeunit(unitnos.aux);
}

void instfiles(int& status)
{
    status = 0;
    // Each call puts homedir in front of the three names again, so this may run only once per
    // start. A blank homedir leaves the names as they are.
    if (!rtrim(instpaths.homedir).empty()) {
        instpaths.formfile = std::string(rtrim(instpaths.homedir)) + std::string(rtrim(instpaths.formfile));
        instpaths.helpfile = std::string(rtrim(instpaths.homedir)) + std::string(rtrim(instpaths.helpfile));
        instpaths.palfile = std::string(rtrim(instpaths.homedir)) + std::string(rtrim(instpaths.palfile));
    }
    for (const std::string* name : {&instpaths.formfile, &instpaths.palfile}) {
        int ierr = 0;
        if (opnseq(unitnos.aux, *name, 0, 2, 1, ierr) == 0) {
            recio::closeunit(unitnos.aux);
            continue;
        }
        status = -2;
        listline("");
        listline("");
        listline(" *** ERROR ***  File " + *name + " does not exist ");
        listline("                in your HOME directory.");
    }
    // A warning only: status keeps its value, while a missing form or palette file above sets it
    // to -2.
    if (palwritable == 0) {
        listline("");
        listline("");
        listline(" *** WARNING ***  File " + instpaths.palfile + " is write-only.");
        listline(std::string(18, ' ') + "It should be changed in read-write.");
    }
}

void cmdargs(const std::vector<std::string>& args)
{
    const std::size_t count = args.size();
    std::string project, listing;
    // args[0] is the program itself: two entries give a project, three a project and a listing,
    // and any other count leaves both names empty.
    if (count == 3) {
        project = args[1];
        listing = args[2];
    } else if (count == 2) {
        project = args[1];
    }
    jobfiles[14] = project;
    jobfiles[15] = listing;
    if (count >= 2 && winflag == 1) winflag = -1;
}
