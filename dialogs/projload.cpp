// The Load and Old Project dialogs over the configuration file's lines 1 to 4.

#include "dialogs/projload.hpp"

#include "base/cmdfile.hpp"
#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "base/userconf.hpp"
#include "records/phasenames.hpp"
#include "gui/browser.hpp"
#include "gui/chooser.hpp"
#include "gui/events.hpp"
#include "gui/guisvc.hpp"
#include "gui/gwin.hpp"
#include "gui/msgbox.hpp"
#include "gui/promptdlg.hpp"
#include "platform/recio.hpp"

#include <array>
#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The dialogs' four names: home directory, working directory, file, listing.
constexpr int kHome = 0, kWork = 1, kFile = 2, kList = 3;
// Fields up to the 256 characters a prompt field holds.
constexpr int kFieldWidth = 256;
// Buttons of promptdlg (2 is Cancel).
constexpr int kOk = 1, kBrowse = 3, kEdit = 4, kModify = 5;

std::string trimmed(std::string_view s)
{
    auto blank = [](char c) { return c == ' ' || c == '\0' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    return std::string(s);
}

// name with the extension of its file-name part replaced by ext; a name
// without one is left as it is.
std::string withext(const std::string& name, std::string_view ext)
{
    if (!hasextension(name)) return name;
    return pathroot(name) + "." + std::string(ext);
}

// name when it has an extension, else name + "." + ext.
std::string defaultext(const std::string& name, std::string_view ext)
{
    if (name.empty() || hasextension(name)) return name;
    return name + "." + std::string(ext);
}


// Every line of the configuration file; none when it cannot be read.
std::vector<std::string> cfglines()
{
    std::vector<std::string> lines;
    const int unit = unitnos.aux;
    int ierr = 0;
    if (opnseq(unit, instpaths.cfgpath, 0, 2, 1, ierr) != 0) return lines;
    std::string line;
    while (recio::readline(unit, line).ok()) lines.push_back(line);
    recio::closeunit(unit);
    return lines;
}

// A font line in (2I3,A) form, the face without its trailing blanks ("*"
// for a face not configured).
std::string fontline(int height, int width, std::string_view face)
{
    std::string f = trimmed(face);
    if (f.empty()) f = "*";
    char num[16];
    std::snprintf(num, sizeof num, "%3d%3d", height, width);
    return std::string(num) + f;
}

// Writes the configuration file anew; an open failure goes to the listing
// and leaves the file as it was.
void cfgwrite(const std::vector<std::string>& lines)
{
    const int unit = unitnos.aux;
    int ierr = 0;
    if (!cfgwritable()) return;
    if (opnseq(unit, instpaths.cfgpath, 0, 3, 1, ierr) != 0) {
        listline(" *** error ***  open error, code =" + fmti(ierr, 5) + " file is " + instpaths.cfgpath);
        return;
    }
    for (const std::string& l : lines) recio::writeline(unit, std::string(rtrim(l)));
    recio::closeunit(unit);
}

// Makes dir the current directory; false when it is no directory. A name
// missing as typed is looked for without regard to case.
bool intodir(const std::string& dir)
{
    std::error_code ec;
    fs::path p(dir);
    if (!fs::is_directory(p, ec)) p = fs::path(recio::resolvename(dir));
    if (!fs::is_directory(p, ec)) return false;
    fs::current_path(p, ec);
    return !ec;
}

// A box that waits for OK.
void errorbox(const std::string& text)
{
    int answer = 0;
    msgbox("ERROR", text, msg_ok, answer);
}

// Whether every file the run will write can be written; else a box tells
// the first that cannot ("Cannot write NAME: REASON"). A blank name and
// the "%test" listing (the standard output) are no files.
bool writable(std::initializer_list<std::string> files)
{
    for (const std::string& file : files) {
        std::string head = file.substr(0, 5);
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (file.empty() || head == "%test") continue;
        const int code = recio::probewrite(file).code;
        if (code != 0) {
            errorbox(Writefailure{file, code}.text());
            return false;
        }
    }
    return true;
}

// The names the dialog ends with, for its caller: accepted.
void takenames(const std::array<std::string, 4>& names, std::string& workdir, std::string& file,
               std::string& listing, int& status)
{
    workdir = names[kWork];
    file = names[kFile];
    listing = names[kList];
    status = 1;
}

// Asked before the names of another project replace the one loaded.
bool discardok()
{
    if (phasefiles.count <= 0) return true;
    int answer = 0;
    msgbox("W A R N I N G ....", "Do you want to discard the current project?", msg_yesno, answer);
    return answer == 1;
}

std::vector<Promptfield> promptfields(const std::array<std::string, 4>& names, std::string_view filelabel)
{
    return {{kFieldWidth, "User HOME directory", names[kHome], 2},
            {kFieldWidth, "User working directory", names[kWork], 2},
            {kFieldWidth, std::string(filelabel), names[kFile], 2},
            {kFieldWidth, "Output file name", names[kList], 2}};
}

// The prompt dialog three quarters of the window wide and centred, from y;
// the four names are edited in place, leading and trailing blanks removed.
int showprompt(int y, std::string_view title, std::string_view filelabel, int buttons,
               std::array<std::string, 4>& names)
{
    const int width = graphwin.width * 3 / 4;
    const int x1 = (graphwin.width - width) / 2;
    std::vector<Promptfield> fields = promptfields(names, filelabel);
    const int savedraw = rawenter;
    int result = 0;
    do {
        rawenter = 1;
        promptdlg(x1, y, x1 + width, title, "", 1, 1, fields, buttons, result);
        rawenter = savedraw;
    } while (result == kEvRedraw);
    for (int i = 0; i < 4; ++i) names[static_cast<std::size_t>(i)] = trimmed(fields[static_cast<std::size_t>(i)].value);
    return result;
}

// The current directory, put back by a dialog that ends without a choice.
std::string curpath()
{
    std::error_code ec;
    return fs::current_path(ec).string();
}

// The file chooser on the working directory; on OK the directory and the
// file name come back in names.
bool browsefor(std::array<std::string, 4>& names, std::string_view mask, const std::vector<std::string>& types)
{
    // The working directory is the current one by now.
    Chooserreq req;
    req.dir = curpath();
    req.mask = std::string(mask);
    req.name = names[kFile];
    req.types = types;
    req.title = "Select file :";
    int status = 2;
    filechooser(req, status);
    if (status != 1) return false;
    names[kWork] = trimmed(req.dir);
    names[kFile] = trimmed(req.name);
    return true;
}

void backto(const std::string& dir)
{
    std::error_code ec;
    if (!dir.empty()) fs::current_path(dir, ec);
}

// Load: lines 1 to 4 written as the fields, then the two fonts in use.
void loadcfgwrite(const std::array<std::string, 4>& names)
{
    std::vector<std::string> lines(names.begin(), names.end());
    lines.push_back(fontline(fonttable.normh, fonttable.normw, fonttable.normface));
    lines.push_back(fontline(fonttable.fixh, fonttable.fixw, fonttable.face[0]));
    cfgwrite(lines);
}

// The project file in the working directory, which is the current one by
// now; offered to New when it is missing. True when it exists.
bool projectthere(const std::array<std::string, 4>& names)
{
    if (recio::fileexists(names[kFile])) return true;
    std::string name = names[kFile];
    int st = 2;
    guisvc.newproject(1, name, st);
    return false;
}

// Edit: the project file in the browser's editor on the main level.
void editproject(const std::array<std::string, 4>& names)
{
    if (!projectthere(names)) return;
    // The browser's editor works on the file named in jobfiles 1, which
    // otherwise names the structure file of the project loaded.
    const std::string kept = jobfiles[1];
    std::error_code ec;
    jobfiles[1] = fs::absolute(recio::resolvename(names[kFile]), ec).string();
    const int savedmode = brwmode, savedraw = rawenter, savedhelp = helpon;
    brwmode = 7;
    rawenter = 1;
    helpon = 0;
    int st = 2;
    guisvc.Browser(st, "");
    brwmode = savedmode;
    rawenter = savedraw;
    helpon = savedhelp;
    jobfiles[1] = kept;
}

} // namespace

void loaddlg(int, int y, std::string& workdir, std::string& input, std::string& listing, int& status)
{
    status = 2;
    if (!discardok()) return;

    std::array<std::string, 4> names;
    std::vector<std::string> lines = cfglines();
    lines.resize(std::max<std::size_t>(lines.size(), 4));
    for (int i = 0; i < 4; ++i) names[static_cast<std::size_t>(i)] = trimmed(lines[static_cast<std::size_t>(i)]);
    names[kHome] = instpaths.jobdir;
    // After Old Project the structure file is remembered: offer its project.
    names[kFile] = withext(names[kFile], "vdl");

    const std::string startdir = curpath();
    bool modified = false;
    for (;;) {
        const int button = showprompt(y, "Define Vardel input file name", "Input file name", 5, names);
        if (button != kOk && button != kBrowse && button != kEdit && button != kModify) {
            // Cancel changes nothing, the current directory included.
            if (!modified) backto(startdir);
            status = 2;
            return;
        }
        if (names[kWork].empty() || names[kFile].empty()) {
            gbeep(100, 100);
            continue;
        }
        if (!intodir(names[kWork])) {
            msgreport(kMsgBoxOnly, "Illegal directory in: " + names[kWork], 1);
            continue;
        }
        names[kFile] = defaultext(names[kFile], "vdl");

        if (button == kBrowse) {
            if (browsefor(names, "*.vdl", {"  Vardel file: *.vdl          ", "  All files: *.*              "}))
                names[kList] = pathroot(names[kFile]) + ".out";
        } else if (button == kOk) {
            if (!projectthere(names)) continue;
            const std::string output = names[kList].empty() ? pathroot(names[kFile]) + ".out" : names[kList];
            if (!writable({output})) continue;
            loadcfgwrite(names);
            takenames(names, workdir, input, listing, status);
            return;
        } else if (button == kModify) {
            loadcfgwrite(names);
            int st = 0;
            guisvc.projreread(names[kFile], names, st);
            modified = true;
            if (st < 0) status = 2;
            for (std::string& n : names) n = trimmed(n);
        } else {
            editproject(names);
        }
    }
}

void oldprojdlg(int, int y, std::string& workdir, std::string& binary, std::string& listing, int& status)
{
    status = 2;
    if (!discardok()) return;

    // Lines 5 and 6 and every further line go back as read.
    std::vector<std::string> lines = cfglines();
    lines.resize(std::max<std::size_t>(lines.size(), 6));
    std::array<std::string, 4> names;
    for (int i = 0; i < 4; ++i) names[static_cast<std::size_t>(i)] = trimmed(lines[static_cast<std::size_t>(i)]);
    names[kFile] = withext(names[kFile], "bin");

    const std::string startdir = curpath();
    for (;;) {
        const int button = showprompt(y, "Define Vardel binary file name", "Binary file name", 3, names);
        if (button != kOk && button != kBrowse) {
            backto(startdir);
            status = 2;
            return;
        }
        if (names[kWork].empty()) {
            errorbox("You must supply the working directory.");
            continue;
        }
        if (button == kOk && names[kFile].empty()) {
            errorbox("You must supply the binary file name.");
            continue;
        }
        if (button == kOk && names[kList].empty()) {
            errorbox("You must supply the output file name.");
            continue;
        }
        if (!intodir(names[kWork])) {
            errorbox("Path not found: " + names[kWork]);
            continue;
        }
        names[kFile] = defaultext(names[kFile], "bin");

        if (button == kBrowse) {
            browsefor(names, "*.bin", {"  Vardel files: *.bin         ", "  All files: *.*              "});
            continue;
        }
        // The structure file of a project still running stays open on its
        // unit: the name is only looked up.
        if (!recio::fileexists(names[kFile])) {
            errorbox("File not found: " + names[kFile]);
            continue;
        }
        // The refinement writes its results into both.
        if (!writable({names[kFile], names[kList]})) continue;
        for (int i = 0; i < 4; ++i) lines[static_cast<std::size_t>(i)] = names[static_cast<std::size_t>(i)];
        cfgwrite(lines);
        takenames(names, workdir, binary, listing, status);
        return;
    }
}
