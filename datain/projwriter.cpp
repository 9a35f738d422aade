/*
 * Changes to the project directory, opens the command file there, collects the directive lines in
 * a vector and writes them in one go. The directory change has to come first, because the file
 * name is relative and the test for the scattering-factor file looks in the current directory. The
 * record is input and output at once: the number of external files, the shortened range and
 * wavelength texts and one option are set in it on the way. Small text helpers trim, cut or
 * squeeze the dialog's fields before they go into a line.
 */
#include "datain/projwriter.hpp"

#include "base/cmdfile.hpp"
#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "base/text.hpp"
#include "platform/recio.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

std::string T(std::string_view s) { return std::string(rtrim(s)); }

// A file with its directory in front when the directory is not blank.
std::string withdir(const std::string& dir, const std::string& name)
{
    const std::string d = T(dir);
    return d.empty() ? T(name) : d + "/" + T(name);
}

// Removes the blanks inside the text as well as those around it; squeeze gives the new length in
// n, and the tail behind it is cut off.
std::string squeezed(std::string s)
{
    int n = 0;
    squeeze(s, static_cast<int>(s.size()), n);
    return s.substr(0, static_cast<std::size_t>(n));
}

std::string first15(const std::string& s) { return s.substr(0, std::min<std::size_t>(15, s.size())); }

std::string i3(int v) { return fmti(v, 3); }

// The user's scattering-factor file replaces the form factors of every
// element. The form-factor table has anomalous terms at any wavelength, so
// the file is named where the user asked for it, or where the wavelength is
// not a common one and the working directory (now current) holds the file.
bool wantsoutfile(const Projrecord& rec, const std::string& w1)
{
    if (rec.outfile) return true;
    // rfind with position 0 tests only the start of the text, so "1.5406" and "0.7107" are common
    // and "1.7890" is not. A blank wavelength counts as not common.
    const bool common = w1.rfind("1.54", 0) == 0 || w1.rfind("0.71", 0) == 0;
    return !common && (rec.nphases > 1 || rec.opts.w[6] > 0) && recio::fileexists(instpaths.scafile);
}

} // namespace

int wrproject(Projrecord& rec, std::string& projfile, std::string& listfile, std::string& message)
{
    message.clear();
    const ProjOpts& o = rec.opts;
    jobtitle = padto(rec.title, 80);

    const std::string dir = T(rec.workdir);
    std::error_code ec;
    // The comma makes ec the condition after the call has filled it. An empty dir skips the call
    // and leaves ec clear, so that message carries no system reason.
    if (dir.empty() || (std::filesystem::current_path(std::filesystem::path(dir), ec), ec)) {
        message = " Cannot change to the working directory " + dir;
        if (ec) message += ": " + ec.message();
        return -1;
    }

    const std::string root = pathroot(T(rec.name));
    projfile = root + ".vdl";
    listfile = root + ".out";

    const int unit = unitnos.aux;
    int ierr = 0;
    if (opnseq(unit, projfile, 0, 3, 1, ierr) != 0) {
        message = " " + Writefailure{dir + "/" + projfile, ierr}.text();
        return -1;
    }

    std::vector<std::string> lines;
    lines.push_back("%window");
    lines.push_back("%job " + T(rec.title));
    lines.push_back("%mixture " + root);
    lines.push_back("%init");
    lines.push_back("%data");
    // Phases are listed up to the smaller of nphases and the ten slots, each with its parameter
    // file directly after it.
    for (int k = 1; k <= rec.nphases && k <= Projrecord::kSlots; ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        lines.push_back("  phase " + withdir(rec.phasedir[i], rec.phasename[i]));
        if (!T(rec.paramname[i]).empty()) lines.push_back("  param " + withdir(rec.paramdir[i], rec.paramname[i]));
    }
    rec.extcount = 0;
    // Looks at every slot, not just the first nphases, and skips blank names: with slots 1 and 3
    // filled, extcount becomes 2.
    for (std::size_t i = 1; i <= Projrecord::kSlots; ++i) {
        if (T(rec.extname[i]).empty()) continue;
        // One blank keeps the name apart from a first integer of three digits.
        lines.push_back("  refl " + withdir(rec.extdir[i], rec.extname[i]) + " " + T(rec.extints[i]));
        ++rec.extcount;
    }
    if (!T(rec.patfile).empty()) lines.push_back("  pattern " + T(rec.patfile));
    if (!T(rec.percount).empty()) lines.push_back("  record " + T(rec.percount));
    if (o.w[9] == 0) {
        // Layout 0 is the user's own format text, so the file type is cleared in the caller's
        // record too.
        rec.opts[2] = 0;
        if (!T(rec.userformat).empty()) lines.push_back("  Format " + T(rec.userformat));
    } else if (o.w[9] == 1 && o.w[2] > 0) {
        lines.push_back("  Filetype " + i3(o.w[2]));
    }
    const std::string s1 = first15(rec.tthstart), s2 = first15(rec.tthend), s3 = first15(rec.tthstep);
    lines.push_back("  range " + T(s1) + " " + T(s2) + " " + T(s3));

    // The wavelength line takes the squeezed texts, while short15 keeps the first 15 characters as
    // typed, blanks included.
    const std::string w1 = squeezed(rec.wave1), w2 = squeezed(rec.wave2), ratio = squeezed(rec.ratio);
    rec.short15 = {s1, s2, s3, first15(rec.wave1), first15(rec.wave2), first15(rec.ratio)};
    if (!w1.empty() && !w2.empty() && !ratio.empty())
        lines.push_back("  wavelength " + w1 + " " + w2 + " " + ratio);
    else if (!w1.empty() && w2.empty())
        lines.push_back("  wavelength " + w1 + " ");
    if (wantsoutfile(rec, w1)) lines.push_back("  outfile ");
    if (o.w[4] == 2) lines.push_back("  synchrotron");
    if (o.w[4] == 3) lines.push_back("  neutro");
    if (o.w[7] != 0) {
        lines.push_back("  polcorr " + i3(o.w[7]));
        lines.push_back("  polfraction " + padto(rec.polfrac, 20));
    }
    // Option 3 is the number of the standard phase. It indexes phasename, so a value outside 1 to
    // kSlots writes no line.
    if (o.w[3] > 0 && o.w[3] <= Projrecord::kSlots)
        lines.push_back("  standard " + T(rec.phasename[static_cast<std::size_t>(o.w[3])]) + "  " +
                        padto(rec.stdweight, 20));
    if (o.w[6] == 0) lines.push_back("  noanomalous ");
    if (o.w[1] > 0) lines.push_back("  jump ");
    if (o.w[10] == 1) lines.push_back("  sigma ");
    if (o.w[8] > 0) {
        const std::string mut = padto(rec.mut, 20);
        if (o.w[5] == 2) lines.push_back("  BBtrasmission " + mut);
        if (o.w[5] == 3) lines.push_back("  Debye " + mut);
        if (o.w[5] == 4) lines.push_back("  Guinier " + mut);
    }
    lines.push_back("%prelim   ");
    lines.push_back("%rietveld ");
    lines.push_back("%continue ");

    // The first error is the reason; the unit is closed whatever happened.
    recio::IoResult res;
    for (const std::string& l : lines)
        if (res = recio::writeline(unit, l); !res.ok()) break;
    const recio::IoResult closed = recio::closeunit(unit);
    // A close that fails after good writes still makes the call return -1.
    if (res.ok()) res = closed;
    if (!res.ok()) {
        message = " " + Writefailure{dir + "/" + projfile, res.code}.text();
        return -1;
    }
    return 0;
}
