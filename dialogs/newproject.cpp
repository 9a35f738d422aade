// New project, Modify project and the read-back of a project file into
// the dialog's record.
//
// The read-back reads the command layer with the rules of the command
// reader (line length, "!" comments, skipped lines, command words, limits)
// and takes the title, the mixture and the directive lines of "%data". It
// then judges, as the command reader would find them, the opening of the
// binary structure file and, when a directive line begins with "cont", the
// form-factor file's release; neither file is left open or changed. The
// DATA directive reader itself then checks those lines as a dry run: every
// storage area it fills is saved before and put back after, and its
// messages are caught instead of going to the listing or the screen. The
// record is filled from the directive texts as written, so that a file
// comes back from the dialog unchanged.

#include "dialogs/newproject.hpp"

#include "base/cmdfile.hpp"
#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "base/text.hpp"
#include "datain/datadir.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "gui/gwin.hpp"
#include "gui/menus.hpp"
#include "gui/msgbox.hpp"
#include "base/texthelp.hpp"
#include "platform/recio.hpp"
#include "records/background.hpp"
#include "records/params.hpp"
#include "records/results.hpp"
#include "store/bsfile.hpp"

#include <filesystem>
#include <functional>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

std::string T(std::string_view s) { return std::string(rtrim(s)); }


std::vector<std::string> tokens(const std::string& text)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == ' ' || c == ',') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

std::string lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The command code of a "%" line, as the command reader finds it.
int commandcode(const std::string& line)
{
    std::string key = padto(std::string_view(line).substr(1), 4);
    lowcase(key, 4);
    int code = 0;
    for (int i = 1; i <= Cmdtable::kEntries; ++i) {
        std::string w = cmdtable.word(i);
        if (i == cmd_percent) w[0] = cmdtable.marker[0];
        if (w.compare(0, 4, key) == 0) code = i;
    }
    return code;
}

// What the command layer of the file holds.
struct Layer {
    std::string title, mixture;
    std::vector<std::string> datalines; // the first "%data" command's lines (256 characters)
    bool cont = false;                  // a directive line begins with "cont"
};

// The commands "%continue" queues after the last listed command c.
int followcount(int c)
{
    int n = 0;
    for (int j = c == cmd_rietveld ? cmd_continue : c + 1; j <= 12; ++j)
        if (j != cmd_end && !rtrim(cmdtable.word(j)).empty()) ++n;
    return n;
}

// The command layer, with the command reader's rules and messages.
std::string readlayer(const std::string& path, Layer& out)
{
    std::ifstream in(recio::resolvename(path));
    if (!in) return opentext("the project file", path, recio::probeopen(path, recio::Status::old, false).code);
    const std::size_t buflen = static_cast<std::size_t>(kMaxProjectLine);
    int count = 0, ndir = 0, datacmd = 0, lastcode = cmd_data;
    bool mixtureseen = false;
    std::string raw;
    while (std::getline(in, raw)) {
        for (char& c : raw)
            if (c == '\t') c = ' ';
        std::string_view l = rtrim(raw);
        std::size_t n = l.size();
        if (n > 0 && l[n - 1] == '\r') --n;
        if (rtrim(l.substr(0, n)).size() > buflen) return " line longer than 256 characters in the project file";
        std::string line = padto(l, buflen);
        const std::size_t bang = line.find('!');
        if (bang != std::string::npos) line.replace(bang, buflen - bang, buflen - bang, ' ');
        int sig = 0;
        leftjust(line, static_cast<int>(buflen), sig);
        if (sig <= 0 || line[0] == cmdtable.marker[1]) continue;
        const std::size_t last = rtrim(line).size();
        if (last > 0 && line[last - 1] == '\r') line[last - 1] = ' ';
        if (rtrim(line).empty()) continue;

        if (line[0] == cmdtable.marker[0]) {
            const int code = commandcode(line);
            std::string word, rest;
            splitfirst(line, word, rest);
            switch (code) {
            case 0: return wrongcommand(line);
            case cmd_continue:
                if (count + followcount(lastcode) > Cmdlist::kMaxCommands)
                    return "More than " + fmti(Cmdlist::kMaxCommands, 5) + " commands used." +
                           " Check input file or submit two jobs ";
                return mixtureseen ? "" : " No mixture name supplied";
            case cmd_mixture: {
                if (rest.empty()) return " No mixture name supplied";
                std::string name, more;
                splitfirst(rest, name, more);
                out.mixture = name;
                mixtureseen = true;
                break;
            }
            case cmd_job: out.title = rest; break;
            case cmd_window:
            case cmd_nowindow:
            case cmd_initialize:
            case cmd_save: break;
            default:
                if (++count > Cmdlist::kMaxCommands)
                    return " more than " + fmti(Cmdlist::kMaxCommands, 5) + " commands used ";
                lastcode = code;
                if (code == cmd_data && datacmd == 0) datacmd = count;
                if (code == cmd_end) return mixtureseen ? "" : " No mixture name supplied";
                break;
            }
        } else {
            if (count == 0) return " no command specified for directive " + T(line);
            if (++ndir > Cmdlist::kMaxDirectives) return " more than 100 directives used ";
            if (datacmd == count) out.datalines.push_back(padto(line, Cmdlist::kDirLen));
            std::string head = line.substr(0, 4);
            lowcase(head, 4);
            if (head == "cont") out.cont = true;
        }
    }
    return " no   %end or %continue   command specified";
}

// A unit no file is connected to, for a file opened and closed at once.
int spareunit()
{
    int unit = 99;
    while (unit > 60 && recio::isconnected(unit)) --unit;
    return unit;
}

// The command reader's opening of the binary structure file, judged
// without opening it: one that exists must open and must not be held by
// another run; a missing one must be creatable. A relative mixture name
// lies in the project file's directory, where the project runs.
std::string checkbsf(const std::string& path, const std::string& mixture)
{
    const std::string name = mixture + jobext.at(1);
    std::filesystem::path file(name);
    if (file.is_relative()) file = std::filesystem::path(path).parent_path() / file;
    std::error_code ec;
    // The running project's own file, which the reader would close first.
    const std::string running = recio::unitname(unitnos.bsf);
    if (!running.empty() && std::filesystem::equivalent(running, recio::resolvename(file.string()), ec)) return "";
    const recio::IoResult r = recio::probeopen(file.string(), recio::Status::unknown, true);
    if (r.ok()) return "";
    return opentext("the structure file", name, r.code);
}

// The form-factor file's release, which the command reader checks when a
// directive line begins with "cont".
std::string checkformfile()
{
    const std::string name = instpaths.formfile;
    const int unit = spareunit();
    int ierr = 0;
    if (opnseq(unit, name, 0, 2, 1, ierr) != 0) return opentext(kFormFile, name, ierr);
    std::string first;
    const recio::IoResult r = recio::readline(unit, first);
    recio::closeunit(unit);
    if (!r.ok()) return readtext(kFormFile, name, r.code);
    if (padto(first, 5) != "12.96") return std::string(6, ' ') + "    *** error ***  update this file !!";
    return "";
}

// The DATA directive reader over the lines, as a dry run.
std::string checkdata(const std::vector<std::string>& lines)
{
    const auto s1 = phasesets;
    const auto s2 = phasefiles;
    const auto s3 = tthrange;
    const auto s4 = wavecount;
    const auto s5 = patzero;
    const auto s6 = datasettings;
    const auto s7 = weightscheme;
    const auto s8 = bkgmode;
    const auto s9 = bkgpoints;
    const auto s10 = globpars;
    const auto s11 = reductlimit;
    const auto s12 = projopts;
    const auto s13 = cmdlist;
    const auto s14 = autocont;
    const auto s15 = msgbuf;
    const int ready = bsfbuf.ready;

    static std::string caught;
    caught.clear();
    msgdivert = [](std::string_view text, int severity) {
        if (severity == 1 && caught.empty()) caught = std::string(text);
    };
    bsfbuf.ready = 0;
    cmdlist.codes.fill(0);
    cmdlist.dircount.fill(0);
    cmdlist.count = 1;
    cmdlist.code(1) = cmd_data;
    cmdlist.dircount.at(1) = static_cast<int>(lines.size());
    for (std::size_t i = 0; i < lines.size() && i < Cmdlist::kMaxDirectives; ++i) cmdlist.dirline(static_cast<int>(i + 1)) = lines[i];
    cmdlist.dispos = 1;
    cmdlist.dircursor = 0;
    std::string patfile, patformat;
    int percount = 0, readmode = 0, caption = 0, status = 0;
    double lowcut = 0;
    rddatadir(patfile, patformat, percount, readmode, caption, lowcut, status);
    msgdivert = nullptr;
    bsfbuf.ready = ready;

    phasesets = s1;
    phasefiles = s2;
    tthrange = s3;
    wavecount = s4;
    patzero = s5;
    datasettings = s6;
    weightscheme = s7;
    bkgmode = s8;
    bkgpoints = s9;
    globpars = s10;
    reductlimit = s11;
    projopts = s12;
    cmdlist = s13;
    autocont = s14;
    msgbuf = s15;
    if (status < 0) return caught.empty() ? "Error in DATA directive" : caught;
    return "";
}

std::string P(std::string_view s, std::size_t n = kProjText) { return padto(rtrim(s), n); }

void splitinto(const std::string& path, std::string& dir, std::string& name)
{
    std::string d(kProjText, ' '), n(kProjText, ' ');
    splitpath(path, d, n);
    dir = T(d);
    name = T(n);
}

// The DATA lines into the record, with their texts as written.
void fillrecord(const std::vector<std::string>& lines, Projrec& rec)
{
    ProjOpts& o = rec.opts;
    o = ProjOpts{}; // anomalous scattering on unless "noanomalous"
    rec.outfile = false;
    bool format = false, filetype = false;
    struct Named {
        std::string path;
        std::string ints;
    };
    std::vector<Named> params, refls;
    std::string stdname;
    for (const std::string& l : lines) {
        std::string word, rest;
        splitfirst(l, word, rest);
        word = lower(word);
        const std::string w4 = padto(word, 4);
        if (w4 == "phas") {
            if (rec.nphases >= Projrecord::kSlots) continue;
            const auto k = static_cast<std::size_t>(++rec.nphases);
            splitinto(rest, rec.phasedir[k], rec.phasename[k]);
        } else if (w4 == "para") {
            params.push_back({rest, ""});
        } else if (w4 == "refl") {
            std::string name, values;
            splitfirst(rest, name, values);
            const std::vector<std::string> v = tokens(values);
            std::string ints;
            for (const std::string& t : v) ints += fmti(std::atoi(t.c_str()), 3);
            refls.push_back({name, ints});
        } else if (w4 == "patt") {
            rec.patfile = P(rest);
        } else if (w4 == "reco") {
            rec.percount = P(rest);
        } else if (padto(word, 5) == "filet") {
            filetype = true;
            o[2] = std::atoi(rest.c_str());
        } else if (w4 == "form") {
            format = true;
            const std::string line = T(l);
            rec.userformat = P(line.substr(line.find('(')), kProjFormat);
        } else if (w4 == "rang") {
            const std::vector<std::string> v = tokens(rest);
            if (v.size() == 3) {
                rec.tthstart = P(v[0]);
                rec.tthend = P(v[1]);
                rec.tthstep = P(v[2]);
            }
        } else if (w4 == "wave") {
            const std::vector<std::string> v = tokens(rest);
            if (!v.empty()) rec.wave1 = P(v[0]);
            if (v.size() == 3) {
                rec.wave2 = P(v[1]);
                rec.ratio = P(v[2]);
            }
        } else if (w4 == "polc") {
            o[7] = std::atoi(rest.c_str());
        } else if (w4 == "polf") {
            rec.polfrac = P(rest, kProjShort);
        } else if (w4 == "stan") {
            std::string weight;
            splitfirst(rest, stdname, weight);
            rec.stdweight = P(weight, kProjShort);
        } else if (w4 == "noan") {
            o[6] = 0;
        } else if (w4 == "outf") {
            rec.outfile = true;
        } else if (w4 == "jump") {
            o[1] = 1;
        } else if (w4 == "sigm") {
            o[10] = 1;
        } else if (w4 == "neut") {
            o[4] = 3;
        } else if (w4 == "sync") {
            o[4] = 2;
        } else if (w4 == "deby" || w4 == "bbtr" || w4 == "guin") {
            o[5] = w4 == "bbtr" ? 2 : w4 == "deby" ? 3 : 4;
            rec.mut = P(rest, kProjShort);
            o[8] = str2real(rest) != 0.0 ? 1 : 0;
        }
    }
    // Format and file type: a "Format" without "Filetype" is the user format.
    if (format && !filetype) {
        o[9] = 0;
        o[2] = 0;
    } else {
        o[9] = 1;
        if (!filetype) o[2] = 2;
    }
    // Parameter, intensity and standard files go to the phase of their root.
    auto phaseof = [&](const std::string& path, bool lastmatch) {
        int found = 0;
        for (int k = 1; k <= rec.nphases; ++k)
            if (fileroot(rec.phasename[static_cast<std::size_t>(k)]) == fileroot(path)) {
                found = k;
                if (!lastmatch) break;
            }
        return found;
    };
    for (const Named& p : params)
        if (const int k = phaseof(p.path, false); k > 0)
            splitinto(p.path, rec.paramdir[static_cast<std::size_t>(k)], rec.paramname[static_cast<std::size_t>(k)]);
    for (const Named& r : refls)
        if (const int k = phaseof(r.path, false); k > 0) {
            const auto i = static_cast<std::size_t>(k);
            splitinto(r.path, rec.extdir[i], rec.extname[i]);
            rec.extints[i] = r.ints;
        }
    if (!stdname.empty()) o[3] = phaseof(stdname, true);
}

// The project file of a name given to Modify, with ".vdl" when it has no
// extension, in the working directory unless it is a whole path.
std::string projectpath(const std::string& name, const std::string& workdir)
{
    std::string p = T(blankstripped(name));
    if (!hasextension(p)) p += ".vdl";
    if (!p.empty() && p[0] != '/' && !T(workdir).empty()) {
        const std::string w = T(blankstripped(workdir)) + "/" + p;
        std::error_code ec;
        if (std::filesystem::exists(recio::resolvename(w), ec) || !std::filesystem::exists(recio::resolvename(p), ec))
            return w;
    }
    return p;
}

// Writes the record; on failure puts back what the writer changed and
// shows its message. Returns true when the file was written.
bool writerecord(Projrec& rec, std::string& projfile, std::string& listfile)
{
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    const std::string title = jobtitle;
    std::string message;
    if (wrproject(rec, projfile, listfile, message) == 0) return true;
    jobtitle = title;
    if (!here.empty()) std::filesystem::current_path(here, ec);
    int res = 0;
    msgbox("ERROR", message, 0, res);
    return false;
}

// The path of the project file the record makes.
std::string recordpath(const Projrec& rec)
{
    const std::string dir = T(rec.workdir);
    const std::string file = pathroot(T(rec.name)) + ".vdl";
    return dir.empty() ? file : dir + "/" + file;
}

// The project dialog (mode 1 new, 2 modify) on rec until the user
// cancels it or the record is written where confirm agrees to write it
// (confirm is told the file's path and whether it exists). True when
// written: projfile and listfile name the project and listing files.
bool dialogandwrite(int mode, Projrec& rec, const std::function<bool(const std::string&, bool)>& confirm,
                    std::string& projfile, std::string& listfile)
{
    for (;;) {
        int st = kProjCancel;
        projdlg(80, 50, mode, rec, st);
        if (st != kProjOK) return false;
        const std::string path = recordpath(rec);
        std::error_code ec;
        const bool exists = std::filesystem::exists(recio::resolvename(path), ec);
        if (confirm(path, exists) && writerecord(rec, projfile, listfile)) return true;
    }
}

// Asked before the record goes to path: yes or no.
bool agree(const std::string& question, const std::string& path)
{
    int res = 0;
    msgbox("Warning !", question + path + " ?", 4, res);
    return res == 1;
}

void closejob()
{
    if (jobopen != 1) return;
    jobopen = 0;
    recio::closeunit(unitnos.project);
    listclose();
}

} // namespace

std::string projparse(const std::string& path, Projrec& rec)
{
    Layer layer;
    std::string err = readlayer(path, layer);
    if (err.empty()) err = checkbsf(path, layer.mixture);
    if (err.empty() && layer.cont) err = checkformfile();
    if (err.empty()) err = checkdata(layer.datalines);
    if (!err.empty()) return err;
    rec.title = P(layer.title);
    fillrecord(layer.datalines, rec);
    return "";
}

void newproject(int mode, std::string& name, int& status)
{
    status = 2;
    int res = 0;
    if (phasefiles.count > 0) {
        msgbox("W A R N I N G ....", "Do you want to discard the current project?", 4, res);
        if (res != 1) return;
    }
    if (mode == 1) {
        msgbox("W A R N I N G ...", "File " + T(name) + " does not exist: do you want create it ?", 4, res);
        if (res != 1) return;
    }
    menudraw(41, 0);
    Projrec rec;
    projnew(rec);
    const auto confirm = [](const std::string& path, bool exists) {
        return !exists || agree("Do you agree to overwrite the file ", path);
    };
    std::string projfile, listfile;
    if (!dialogandwrite(1, rec, confirm, projfile, listfile)) return;
    closejob();
    jobfiles[14] = projfile;
    jobfiles[15] = listfile;
    status = -2;
}

void projreread(const std::string& name, std::array<std::string, 4>& dirs, int& status)
{
    status = 2;
    Projrec rec;
    projnew(rec);
    rec.home = P(blankstripped(dirs[0]));
    rec.workdir = P(blankstripped(dirs[1]));
    const std::string given = T(name).empty() ? T(dirs[2]) : T(name);
    const std::string path = projectpath(given, dirs[1]);
    std::string dir, file;
    splitinto(path, dir, file);
    if (T(rec.workdir).empty()) rec.workdir = P(dir);
    rec.name = P(file);
    const std::string err = projparse(path, rec);
    if (!err.empty()) {
        msgreport(kMsgBoxOnly, err, 1);
        status = -1;
        return;
    }
    menudraw(41, 0);
    const auto confirm = [](const std::string& path, bool exists) {
        return agree(exists ? "Do you agree to overwrite the file " : "Do you agree to create the file ", path);
    };
    std::string projfile, listfile;
    if (!dialogandwrite(2, rec, confirm, projfile, listfile)) return;
    jobfiles[14] = projfile;
    jobfiles[15] = listfile;
    dirs[1] = padto(rtrim(rec.workdir), std::max<std::size_t>(dirs[1].size(), 80));
    dirs[2] = padto(projfile, std::max<std::size_t>(dirs[2].size(), 80));
    dirs[3] = padto(listfile, std::max<std::size_t>(dirs[3].size(), 80));
    status = 0;
}
