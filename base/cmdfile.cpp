/*
 * Turns the text of a project file into the command list held in cmdlist and writes the head of
 * the listing. rdcommands drives it: readprojline delivers cleaned lines, lookup turns "%" words
 * into codes, and the remaining lines are stored as directives of the last listed command. After
 * "%continue", queuefollow adds default commands; then the structure file is opened and the
 * finished list is printed. Results are left in shared globals such as cmdlist, jobfiles, jobtitle
 * and winmode, and failures go to the listing and to rdfailure.
 */
#include "base/cmdfile.hpp"
#include "base/routinehead.hpp"

#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "base/text.hpp"
#include "platform/recio.hpp"
#include "base/sgcheck.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

Cmdtable makecmdtable()
{
    Cmdtable t;
    // Blank-filling each entry first lets lookup compare four characters of any word, including
    // the codes that get no name below.
    for (auto& w : t.words) w = std::string(Cmdtable::kWordLen, ' ');
    const std::pair<int, const char*> named[] = {
        {cmd_icsd, "icsd"},       {cmd_cambridge, "cambridge"}, {cmd_data, "data"},
        {cmd_prelim, "prelim"},   {cmd_rietveld, "rietveld"},   {cmd_end, "end"},
        {cmd_continue, "continue"}, {cmd_mixture, "mixture"},   {cmd_window, "window"},
        {cmd_nowindow, "nowindow"}, {cmd_initialize, "initialize"}, {cmd_job, "job"},
        {cmd_save, "save"},       {cmd_percent, " "},
    };
    for (const auto& [code, word] : named) t.words[code] = padto(word, Cmdtable::kWordLen);
    return t;
}

// The code of a command line: its four characters after the "%", lower-cased,
// against the first four characters of every word; the last match wins.
int lookup(const std::string& line)
{
    // Padding gives short words four characters to compare. "%Continue" becomes "cont" and finds
    // 8; a lone "%" becomes four blanks and finds 33, the highest entry that is still blank.
    std::string key = padto(std::string_view(line).substr(1), 4);
    lowcase(key, 4);
    int code = 0;
    for (int i = 1; i <= Cmdtable::kEntries; ++i)
        if (cmdtable.word(i).compare(0, 4, key) == 0) code = i;
    return code;
}

// Reads the next line of the project file into buf (blank-padded to
// bufsize). Returns 1 at end of file, -1 for an over-long line, 0 otherwise.
int readprojline(std::string& buf, std::size_t bufsize)
{
    std::string raw;
    const recio::IoResult r = recio::readline(unitnos.project, raw);
    if (!r.ok()) return 1;
    for (char& c : raw)
        if (c == '\t') c = ' ';
    const std::string_view line = rtrim(raw);
    std::size_t n = line.size();
    if (n > 0 && line[n - 1] == '\r') --n; // the blank rule below handles it too
    // The length is judged without the carriage return and trailing blanks, so a line of exactly
    // 256 characters passes with either style of line ending.
    if (rtrim(line.substr(0, n)).size() > bufsize) return -1;
    buf = padto(line, bufsize);
    return 0;
}

} // namespace

// Entry 35 is still blank after this; rdcommands puts the marker character into it.
Cmdtable cmdtable = makecmdtable();

void fillsintable()
{
    // The float constant is widened so that the product and the sine are computed in double, and
    // only the result is rounded to single. With 450 entries, i + 90 stays inside the table for i
    // from 0 to 359, which gives cosines from the same array.
    const double deg = static_cast<double>(0.017453294f);
    for (int i = 0; i < 450; ++i) sintable.sine[i] = static_cast<float>(std::sin(i * deg));
    sintable.pi = 3.1415927f;
    sintable.twopi = 6.2831855f;
    sintable.deg2rad = 0.017453294f;
    sintable.rad2deg = 57.295776f;
}

namespace {

// A failure of the reader: its listing line, kept to be shown in a box.
void failline(const std::string& text)
{
    listline(text);
    rdfailure = text;
}

// A failure whose listing line carries the system's code; the user reads
// what failed, on which file and why.
void failline(const std::string& listed, const std::string& shown)
{
    listline(listed);
    rdfailure = shown;
}

} // namespace

std::string wrongcommand(std::string_view line)
{
    const std::string l(rtrim(line));
    // rfind with position 0 tests only the start of the line, so "foo" and "%foo" both give "Wrong
    // command: %foo".
    return "Wrong command: " + (l.rfind('%', 0) == 0 ? l : "%" + l);
}

// Reads up to "%end" or "%continue", then opens the structure file and lists what was read. Most
// failures return at once with status -1, leaving the line last read in linebuf. bsfjobopener must
// be installed beforehand, because it is called without a test.
void rdcommands(std::string& linebuf, int& initflag, int& status)
{
    // 1. Fresh state for this project.
    fillsintable();
    // Makes "%%" find code 35. While that entry is blank, a lone "%" would match it too and give
    // 35 instead of 33.
    cmdtable.words[cmd_percent][0] = cmdtable.marker[0];
    rdfailure.clear();
    jobtitle.clear();
    // Ten times eight characters fill the 80 columns of the title when no "%job" line replaces it.
    for (int i = 0; i < 10; ++i) jobtitle += " torlen ";
    cmdlist.dispos = 0;
    status = 0;
    cmdlist.count = 0;
    cmdlist.dircursor = 0;
    cmdlist.codes.fill(0);
    cmdlist.dircount.fill(0);
    // Starting point for queuefollow when "%continue" comes before any listed command: the
    // defaults then begin at code 5.
    int lastcode = cmd_data;
    int contflag = 0;
    int newfile = 0;
    bool mixtureseen = false;
    const std::size_t buflen = static_cast<std::size_t>(kMaxProjectLine);

    // 2. to 6. The command layer, line by line.
    bool stop = false;
    bool continued = false;
    while (!stop) {
        const int got = readprojline(linebuf, buflen);
        if (got == 1) {
            failline(" no   %end or %continue   command specified");
            status = -1;
            return;
        }
        if (got == -1) {
            failline(" line longer than 256 characters in the project file");
            status = -1;
            return;
        }
        const std::size_t bang = linebuf.find('!');
        // Text from "!" onward is overwritten with blanks rather than cut off, so linebuf keeps
        // its 256 characters for the calls that are passed buflen.
        if (bang != std::string::npos) linebuf.replace(bang, buflen - bang, buflen - bang, ' ');
        int sig = 0;
        leftjust(linebuf, static_cast<int>(buflen), sig);
        if (sig <= 0 || linebuf[0] == cmdtable.marker[1]) continue;
        const std::size_t last = rtrim(linebuf).size();
        // A carriage return counts as text until here; blanking it lets the next test skip a line
        // that holds nothing else.
        if (last > 0 && linebuf[last - 1] == '\r') linebuf[last - 1] = ' ';
        if (rtrim(linebuf).empty()) continue;

        if (linebuf[0] == cmdtable.marker[0]) {
            const int code = lookup(linebuf);
            int restlen = 0, used = 0;
            std::string word(Cmdtable::kWordLen, ' ');
            switch (code) {
            case 0:
                msgreport(0, "Wrong command: %" + std::string(rtrim(linebuf)), 1);
                status = -1;
                return;
            case cmd_continue:
                if (cmdlist.count > 0) lastcode = cmdlist.code(cmdlist.count);
                stop = true;
                continued = true;
                break;
            case cmd_mixture: {
                cutword(linebuf, static_cast<int>(buflen), restlen, word, Cmdtable::kWordLen, used);
                if (restlen <= 0) {
                    failline(" No mixture name supplied");
                    status = -1;
                    return;
                }
                std::string name(buflen, ' ');
                // The name is cut from a copy, so linebuf still holds the text after the command
                // word.
                std::string rest = linebuf;
                cutword(rest, static_cast<int>(buflen), restlen, name, static_cast<int>(buflen), used);
                const std::string mixture(rtrim(name));
                // For a mixture "abc", jobfiles[1] becomes "abc.bin" and jobfiles[11] "abc.ext". A
                // later "%mixture" line overwrites all eleven names.
                for (int i = 1; i <= 11; ++i) jobfiles[i] = mixture + jobext.at(i);
                mixtureseen = true;
                break;
            }
            case cmd_window: {
                winmode = 1;
                cutword(linebuf, static_cast<int>(buflen), restlen, word, Cmdtable::kWordLen, used);
                std::array<double, kMaxNumbers> reals{};
                std::array<int, kMaxNumbers> ints{};
                int count = 0, nstat = 0;
                getnumbers(linebuf, static_cast<int>(buflen), reals, ints, count, nstat);
                // Sizes count only when exactly two numbers are given and grafopen is 0. Taking
                // the maximum means they can enlarge the window but not shrink it: 600 against a
                // present width of 800 leaves 800.
                if (count == 2 && grafopen == 0) {
                    graphwin.width = std::max(static_cast<int>(reals[0]), graphwin.width);
                    graphwin.height = std::max(static_cast<int>(reals[1]), graphwin.height);
                }
                break;
            }
            case cmd_nowindow:
                winmode = 0;
                break;
            case cmd_initialize:
                initflag = 1;
                break;
            case cmd_job:
                cutword(linebuf, static_cast<int>(buflen), restlen, word, Cmdtable::kWordLen, used);
                jobtitle = padto(linebuf, 80);
                break;
            case cmd_save:
                graphwin.backstore = 0;
                break;
            default:
                cmdlist.count += 1;
                // The count is raised before the test, so at a limit of 200 the 201st command
                // fails before its code is stored.
                if (cmdlist.count > cmdlist.limit) {
                    failline(" more than " + fmti(cmdlist.limit, 5) + " commands used ");
                    listline(" check input file or submit two jobs ");
                    status = -1;
                    return;
                }
                cmdlist.code(cmdlist.count) = code;
                lastcode = code;
                // "%end" ends the reading but is itself kept in the list, whereas the "%continue"
                // line only stops the loop.
                if (code == cmd_end) stop = true;
                break;
            }
        } else {
            // Settings such as "%job" or "%window" do not raise the count, so a directive after
            // them still belongs to the last listed command, and one with no listed command before
            // it is an error.
            if (cmdlist.count == 0) {
                failline(" no command specified for directive " + std::string(rtrim(linebuf)));
                status = -1;
                return;
            }
            cmdlist.dircursor += 1;
            // The limit of 100 covers the directives of the whole project, not those of one
            // command.
            if (cmdlist.dircursor > Cmdlist::kMaxDirectives) {
                failline(" more than 100 directives used ");
                listline(" check for missing  %end or %continue");
                status = -1;
                return;
            }
            cmdlist.dirline(cmdlist.dircursor) = padto(linebuf, Cmdlist::kDirLen);
            cmdlist.dircount.at(cmdlist.count) += 1;
            std::string head = linebuf.substr(0, 4);
            lowcase(head, 4);
            // Remembered for step 12, which checks the form-factor file only when some directive
            // starts with "cont".
            if (head == "cont") contflag = 1;
        }
    }

    // 7. Default commands after "%continue".
    if (continued) {
        queuefollow(lastcode, status);
        if (status < 0) return;
    }

    // Tested once the whole command layer is read, so "%mixture" may stand anywhere in it, but
    // before the opener runs, since the job file names are built from the mixture name.
    if (!mixtureseen) {
        failline(" No mixture name supplied");
        status = -1;
        return;
    }

    // 8. The binary structure file.
    bsfjobopener(initflag, newfile, status);
    if (status < 0) return;

    // 9. Title frame, "runs on" line.
    listline(" " + std::string(78, '*'));
    listline(std::string(20, ' ') + jobtitle);
    listline("");
    listline("");
    runson();
    listline(" Used  commands & directives:");
    listline("");

    // 10. The listed commands with their directive lines.
    int dir = 0;
    for (int i = 1; i <= cmdlist.count; ++i) {
        const int code = cmdlist.code(i);
        std::string head = std::string(11, ' ') + "%" + padto(cmdtable.word(code), 14);
        // Eleven blanks, "%" and a 14-column word make 26 columns; padding to 27 lines the first
        // directive up with the following ones, which are indented by 27.
        head = padto(head, 27);
        const int ndir = cmdlist.dircount.at(i);
        if (ndir == 0) {
            listline("");
            listline(head + (code == cmd_end ? "       " : "default"));
            continue;
        }
        for (int k = 1; k <= ndir; ++k) {
            ++dir;
            std::string& line = cmdlist.dirline(dir);
            int count = 0, sgstat = 0;
            sgcheck(line, Cmdlist::kDirLen, count, sgstat);
            if (k == 1) {
                listline("");
                listline(head + line);
            } else {
                listline(std::string(27, ' ') + line);
            }
        }
    }
    // While reading, the cursor counted the stored lines; from here it means the last line
    // consumed, so it goes back to the start.
    cmdlist.dircursor = 0;

    // 11. Files used.
    listline("");
    listline("");
    listline(" Files used in  Vardel :");
    listline("");
    listline("  Channel                                  name");
    listline(fmti(unitnos.project, 6) + "    card reader");
    listline(fmti(unitnos.listing, 6) + "    line printer");
    listline(fmti(unitnos.bsf, 6) + "    direct access file               " + jobfiles[1]);

    // 12. Release of the form-factor file, needed by "cont" directives.
    if (contflag == 1) {
        int ierr = 0;
        if (opnseq(unitnos.aux, instpaths.formfile, 0, 2, 1, ierr) != 0) {
            failline(openline(ierr, instpaths.formfile), opentext(kFormFile, instpaths.formfile, ierr));
            // There is no return here: the status is set, and step 13 still reports on the
            // structure file.
            status = -1;
            winmode = 0;
        } else {
            std::string first;
            const recio::IoResult r = recio::readline(unitnos.aux, first);
            const std::string release = padto(first, 5);
            if (!r.ok()) {
                failline(" error " + fmti(r.code, 5) + " reading record no. " + fmti(1, 3) + " in file " +
                             instpaths.formfile,
                         readtext(kFormFile, instpaths.formfile, r.code));
                recio::closeunit(unitnos.aux);
                status = -1;
                return;
            }
            listline(fmti(unitnos.aux, 6) + "    scattering factors file          " +
                     instpaths.formfile);
            listline(std::string(6, ' ') + "    ( Release : " + release + " )");
            recio::closeunit(unitnos.aux);
            // The first five characters of the first record must equal this text exactly, so a
            // later release is refused as well as an earlier one.
            if (release != "12.96") {
                status = -1;
                winmode = 0;
                listline("");
                failline(std::string(6, ' ') + "    *** error ***  update this file !!");
                listline("");
            }
        }
    }

    // 13. State of the binary structure file.
    listline("");
    listline("");
    listline("");
    if (newfile == 1) {
        listline("      Direct access file has been initialized");
        listline("");
        listline("");
    } else {
        listline("      Direct access file actually contains:");
        listline("");
        dasummary();
    }
}

// Appends the named commands between the last one and code 12. After code 4 the list gains 5, 6
// and 8; after 6 it gains only 8. status is written only on failure, so the caller must set it to
// 0 first.
void queuefollow(int& lastcode, int& status)
{
    const int first = lastcode == cmd_rietveld ? cmd_continue : lastcode + 1;
    for (int j = first; j <= 12; ++j) {
        // "%end" is passed over, as are the codes that have no word in the table.
        if (j == cmd_end || rtrim(cmdtable.word(j)).empty()) continue;
        cmdlist.count += 1;
        if (cmdlist.count > cmdlist.limit) {
            msgreport(0,
                      "More than " + fmti(cmdlist.limit, 5) + " commands used." +
                          " Check input file or submit two jobs ",
                      1);
            status = -1;
            return;
        }
        cmdlist.code(cmdlist.count) = j;
    }
}

std::vector<std::string> routinehead(std::string_view routine, int gap)
{
    const std::string rule(78, '+');
    std::vector<std::string> lines{"1" + rule};
    // Adds gap empty lines below the top rule; 0 adds none. gap must not be negative, since the
    // size is converted to unsigned and -1 would already drop the rule.
    lines.resize(std::size_t(1 + gap));
    lines.push_back("   " + padto(routine, 36) + std::string(26, ' ') + "Release  00.10");
    lines.push_back("");
    lines.push_back(std::string(20, ' ') + padto(jobtitle, 80));
    lines.push_back(" " + rule);
    return lines;
}
