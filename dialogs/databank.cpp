// File > Data Bank: phase files outside a project. Add Phase and Edit open
// the phase-file editor on their own record, Delete Phase removes one
// chosen phase file after a question, and Icsd and Cambridge turn a CIF
// file of the ICSD or the CSD into phase files in a chosen directory.

#include "dialogs/databank.hpp"

#include "base/messages.hpp"
#include "datain/cifimport.hpp"
#include "datain/phasefiles.hpp"
#include "dialogs/phaseeditor.hpp"
#include "gui/chooser.hpp"
#include "gui/msgbox.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The editor records of Add Phase and of Edit: each lives until the next
// call of its item.
Phaserec addrec, editrec;

const char* const kPhaseType = "  Phase file: *.pha           ";
const char* const kVardelType = "  Vardel file: *.pha          ";
const char* const kAllType = "  All files: *.*              ";

Chooserreq phasechoice(const char* firsttype, const char* prompt)
{
    Chooserreq req;
    req.mask = "*.pha";
    req.types = {firsttype, kAllType};
    req.title = prompt;
    return req;
}

// The import of one CIF file: the chooser of the file, the chooser of the
// target directory, the reader, and the outcome in a box. Cancel in either
// chooser ends the item with nothing written.
using Cifreader = int (*)(std::string_view, std::string_view, int&, std::string&, Cifimported*, const Cifreplace&);

// The question before phase files are replaced, naming them in the
// directory just chosen; No is the default. Without a window no box can
// ask, and the files are kept.
bool replaceasked(const std::vector<std::string>& existing)
{
    std::string text = "Replace the existing phase file(s) :";
    const std::size_t shown = std::min<std::size_t>(existing.size(), 5);
    for (std::size_t i = 0; i < shown; ++i) text += " " + existing[i].substr(existing[i].rfind('/') + 1);
    if (shown < existing.size()) text += " and " + std::to_string(existing.size() - shown) + " more";
    int result = 0;
    msgbox(" Warning !", text + " ?", 20 + msg_yesno, result);
    return result == 1;
}

void cifimport(const char* mask, const char* type, const char* dirtype, Cifreader reader, int& status)
{
    Chooserreq cif;
    cif.mask = mask;
    cif.types = {type, kAllType};
    cif.title = "Open file to inport :";
    filechooser(cif, status);
    if (status != 1) return;
    const std::string cifpath = phasepath(cif.dir, cif.name);

    Chooserreq out;
    out.dir = cif.dir;
    out.mask = "*.pha";
    out.types = {dirtype, kAllType};
    out.title = "Directory to save phase file(s) :";
    filechooser(out, status);
    if (status != 1) return;

    int readstatus = 0;
    std::string errtext;
    Cifimported done;
    reader(out.dir, cifpath, readstatus, errtext, &done, replaceasked);
    if (readstatus != 0) {
        msgreport(kMsgBoxOnly, errtext, 1);
        return;
    }
    msgreport(kMsgBoxOnly, cifsummary(done, out.dir), 9);
}

} // namespace

void addphase(int x, int y, int& status)
{
    blankphaserec(addrec);
    phasedlg(x, y, addrec, status);
}

void editphase(int x, int y, int& status)
{
    Chooserreq req = phasechoice(kVardelType, "Open file to edit :");
    for (;;) {
        filechooser(req, status);
        if (status != 1) return;
        if (!isfilename(req.name)) continue; // a mask chooses no file
        std::string errtext;
        if (rdphaserec(req.dir, req.name, editrec, errtext) == 0) break;
        int result = 0;
        msgbox(" ERROR !", errtext, 0, result);
        req.name.clear();
    }
    phasedlg(x, y, editrec, status);
}

void delphase(int, int, int& status)
{
    Chooserreq req = phasechoice(kPhaseType, "Choose the file to delete :");
    do {
        filechooser(req, status);
        if (status != 1) return;
    } while (!isfilename(req.name)); // a mask is no file to delete
    const std::string path = phasepath(req.dir, req.name);
    msgbox(" Warning !", "OK to delete the file(s) : " + path + " ?", msg_okcancel, status);
    if (status != 1) return;
    std::string errtext;
    if (delphasefile(req.dir, req.name, errtext) != 0) {
        int result = 0;
        msgbox(" ERROR !", errtext, 0, result);
    }
}

void icsdimport(int, int, int& status)
{
    cifimport("*.cif", "  ICSD file: *.cif            ", kPhaseType, rdicsdcif, status);
}

void csdimport(int, int, int& status)
{
    cifimport("*.cmf", "  Vardel file: *.cmf          ", kVardelType, rdcsdcif, status);
}
