#include "base/runctl.hpp"

#include "app/windoor.hpp"
#include "base/cmdfile.hpp"
#include "app/dispatch.hpp"
#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/sysdir.hpp"
#include "app/workflow.hpp"
#include "gui/winbusy.hpp"
#include "records/phasenames.hpp"
#include "gui/files.hpp"
#include "gui/gwin.hpp"
#include "gui/msgbox.hpp"
#include "platform/recio.hpp"
#include "plot/patplot.hpp"
#include "records/results.hpp"
#include "store/bsfile.hpp"

#include <filesystem>
#include <system_error>

namespace {

// End of the run: end line, closing of the structure file, removal of the
// reflection-list files this run wrote, and the stop text.
[[noreturn]] void endofrun()
{
    // A listing that lost lines is no result to call OK.
    const bool failed = runvars.action < 0 || listfault.code != 0;
    runvars.linebuf = failed ? " Vardel ends in error" : " Vardel ends ok      ";
    if (winmode == 0 && grafopen == 1) {
        winmode = 1;
        msgpanelclose();
        selwindow(0);
        int result = 0;
        msgboxat("VARDEL ", runvars.linebuf, 0, result);
        winmode = 0;
    }
    if (grafopen == 1) clickfinish(runvars.linebuf, 24);
    recio::closeunit(unitnos.bsf);
    for (const std::string& name : reflwritten) {
        std::error_code ec;
        std::filesystem::remove(name, ec);
    }
    reflwritten.clear();
    if (jobopen == 1) {
        listline("");
        listline("");
        listline(" " + runvars.linebuf.substr(0, 24));
    }
    recio::stopwith(failed ? "ERROR" : "OK");
}

// The stage-0 prompt, idle state of an interactive run: no project, no
// phases. Without a window nobody can answer it, so the run ends instead.
void stage0prompt()
{
    if (grafopen == 0) endofrun();
    runvars.action = wa_again;
    runvars.step = 0;
    phasefiles.count = 0;
    while (runvars.action == wa_again)
        stagewait(-1, runvars.plotmode, runvars.waitflag, runvars.step, runvars.action);
}

// A project whose files cannot be opened or written: with the window open
// the user reads what failed, on which file and why, and the stage-0 prompt
// comes back; without it the run ends in error. Returns only when a project
// was chosen at that prompt.
void failedproject(const std::string& text)
{
    if (winmode == 0 || grafopen == 0) {
        if (runvars.action >= 0) runvars.action = -1;
        endofrun();
    }
    msgreportclick(kMsgBoxOnly, text, 1);
    stage0prompt();
    const int action = runvars.action;
    if (runvars.waitflag == -1 || (action != wa_runproject && action != wa_oldproject)) endofrun();
}

// After a failed data step nothing of the project that failed, nor of an
// earlier one, stays on the screen: its plot, the running panel and the
// prompt of the status line go before the stage-0 prompt.
void clearwindow()
{
    if (grafopen == 0) return;
    selwindow(1);
    cleararea();
    statusbar(std::string(80, ' '), 0, -1);
}

// Old Project: the structure file reopened and the rietveld command alone;
// false when its files cannot be opened.
bool oldproject()
{
    int& action = runvars.action;
    action = 0;
    if (jobopen == 1) {
        recio::closeunit(unitnos.bsf);
        listclose();
    }
    restartproj(action);
    if (action != 0) return false;
    if (winmode == 0) {
        winmode = 1;
        grafopen = 0;
    }
    cmdlist.codes.fill(0);
    cmdlist.dircount.fill(0);
    cmdlist.code(1) = cmd_rietveld;
    cmdlist.count = 1;
    cmdlist.dispos = 0;
    cmdlist.dircursor = 0;
    listline(" " + std::string(78, '*'));
    listline(std::string(20, ' ') + padto(jobtitle, 80));
    listline("");
    listline("");
    runson();
    listline("      Direct access file actually contains:");
    listline("");
    dasummary();
    return true;
}

void startdefaults(const std::vector<std::string>& args)
{
    progmode = 3;
    jobopen = 0;
    resultflags = Resultflags{};
    winlevel = 1;
    instpaths.formfile = "Belvoro.xen";
    instpaths.scafile = "scafact.dat";
    instpaths.helpfile = "Vardel.htm";
    instpaths.palfile = "BelvoroV.pal";
    instpaths.homedir = findhome(args.empty() ? std::string() : args[0]);
    graphwin.height = 490;
    // The start-up size is the smallest the window is ever asked for.
    winlimits.minw = 720;
    winlimits.minh = 490;
    graphwin.backstore = 2;
    bsfbuf.unit = unitnos.bsf;
    plotswitch.xunit = 1;
    pickmode = 0;
    imgredraw = Imgredraw{};
    for (int i = 1; i <= 15; ++i) jobfiles[i].clear();
}

[[noreturn]] void projectloop();

} // namespace

void mainprog(const std::vector<std::string>& args)
{
    int& action = runvars.action;

    door = windowdoor();
    reclenprobe();
    startdefaults(args);
    cfgfile();
    action = 0;
    instfiles(action);
    if (action != 0) endofrun();
    cmdargs(args);

    if (rtrim(jobfiles[14]).empty()) {
        gwinstart();
        if (grafopen == 0) {
            listline(" usage: vardel project[.vdl] [listing | %test]");
            action = -1;
            endofrun();
        }
        stage0prompt();
        if (runvars.waitflag == -1) endofrun();
    }

    // A write that fails with the window open ends the project, not the run.
    for (;;) {
        try {
            projectloop();
        } catch (const Writefailure& failure) {
            failedproject(failure.text());
        }
    }
}

namespace {

// The main loop: runs the chosen project, then the next one chosen at a
// prompt, until the end of the run.
void projectloop()
{
    int& action = runvars.action;
    for (;;) {
        bool runlist = true;
        if (action == wa_oldproject) {
            if (!oldproject()) {
                failedproject(jobfailure);
                continue;
            }
        } else {
            // A project file to run.
            action = 0;
            if (jobopen == 1) {
                recio::closeunit(unitnos.project);
                listclose();
            }
            openjob(action);
            if (action != 0) {
                failedproject(jobfailure);
                continue;
            }

            const int savedamount = autocont.amount;
            autocont.amount = 0;
            int initflag = 0;
            rdcommands(runvars.linebuf, initflag, action);
            autocont.amount = savedamount;

            if (action < 0 && winmode == 0) endofrun();
            if (action == -1) {
                // The message waits for a click (no auto-continue).
                const int amount = autocont.amount;
                if (grafopen == 0) {
                    gwinstart();
                    autocont.amount = 0;
                    if (grafopen == 1)
                        msgreport(action, wrongcommand(runvars.linebuf), 1);
                } else if (!rtrim(rdfailure).empty()) {
                    // The reader's own failure, which went only to the listing.
                    autocont.amount = 0;
                    msgreport(kMsgBoxOnly, std::string(rtrim(rdfailure)), 1);
                }
                autocont.amount = amount;
                stage0prompt();
                if (runvars.waitflag == -1) endofrun();
                if (action == wa_runproject || action == wa_oldproject) continue;
                runlist = cmdlist.count > 0;
            }
        }
        if (runlist) {
            if (winmode == 1 && grafopen == 0) gwinstart();
            if (winmode == 1) plotlogo();
            if (winmode == 0 && grafopen == 1) {
                winmode = 1;
                selwindow(1);
                msgpanel("Vardel is running in background, please wait");
                winmode = 0;
            }
            gwintitle();
            dispatchcmd(action);

            if (winmode == 0 && action < 0) endofrun();
            const bool datafailed =
                action == -1 && cmdlist.dispos >= 1 && cmdlist.code(cmdlist.dispos) == cmd_data;
            if (datafailed) clearwindow();
            if (action == 1 || datafailed) stage0prompt();
        }
        // A project chosen at a prompt runs next.
        if (runvars.waitflag == -1 || (action != wa_runproject && action != wa_oldproject)) endofrun();
    }
}

} // namespace
