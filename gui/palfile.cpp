// The palette file written back, and read again while the window is open.

#include "gui/palfile.hpp"

#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "base/userconf.hpp"
#include "gui/colours.hpp"
#include "gui/gwin.hpp"
#include "gui/msgbox.hpp"
#include "platform/recio.hpp"
#include "gui/palette.hpp"

#include <string>
#include <vector>

namespace {

// The file the colours come from: the user's copy once it exists.
std::string palnamed() { return readablecopy(instpaths.palfile); }

// Shows the text in a box with a single acknowledgement; the box's result is dropped because
// nothing here depends on it.
void warn(const std::string& text)
{
    int result = 0;
    msgbox("WARNING !", text, 0, result);
}

void openerror(int ierr, const std::string& name)
{
    listline(" *** error ***  open error, code =" + fmti(ierr, 5) + " file is " + padto(name, 80));
}

// One line of n I3 fields from v[0..n-1].
bool writefields(int unit, int n, const int* v)
{
    std::vector<recio::OutItem> items(v, v + n);
    return recio::writef(unit, n == 1 ? "(I3)" : "(" + std::to_string(n) + "I3)", items).ok();
}

// Writes colset first, then for each set six list lines and 16 colour lines, so 1 + 4 * (6 + 16) =
// 89 lines. The order has to stay in step with rdpalette, and the first failed line ends the
// writing.
bool writesets(int unit)
{
    if (!writefields(unit, 1, &colset)) return false;
    for (int s = 1; s <= Colschemes::kSets; ++s) {
        const Colschemes::Set& t = colschemes.set[static_cast<std::size_t>(s)];
        // The lists count from 1, so element 0 is skipped by the + 1 and never reaches the file.
        for (const auto* list : {&t.defdraw, &t.curdraw})
            if (!writefields(unit, Colschemes::kDraw, list->data() + 1)) return false;
        for (const auto* list : {&t.defmain, &t.defdialog, &t.curmain, &t.curdialog})
            if (!writefields(unit, Colschemes::kElements, list->data() + 1)) return false;
        for (std::size_t k = 0; k < 16; ++k) {
            // One line per base colour: three channels of the default, then three of the current
            // colour.
            int ch[6] = {};
            rgbunpack(t.defpal[k], ch[0], ch[1], ch[2]);
            rgbunpack(t.curpal[k], ch[3], ch[4], ch[5]);
            if (!writefields(unit, 6, ch)) return false;
        }
    }
    return true;
}

} // namespace

void wrpalette(int& status)
{
    if (palwritable == 0) {
        warn(" File " + palnamed() + " is read only");
        status = 1;
        return;
    }
    const int unit = unitnos.aux;
    // The auxiliary unit is shared, so a connection left on it is closed before the unit is opened
    // on the palette file.
    if (recio::isconnected(unit)) recio::closeunit(unit);
    // The home directory's file stays as shipped: the colours go to the
    // user's copy.
    std::string target, reason;
    if (!writablecopy(instpaths.palfile, target, reason)) {
        listline(" *** error ***  cannot write " + target + ": " + reason);
        warn(" File " + target + " cannot be written: " + reason);
        status = -2;
        return;
    }
    int ierr = 0;
    if (opnseq(unit, target, 0, 2, 1, ierr) != 0) {
        openerror(ierr, target);
        warn(" File " + target + " cannot be opened");
        status = -2;
        return;
    }
    // The result is kept rather than acted on at once, so that the unit is closed after a failed
    // write too. A failed close also counts as a write error.
    const bool written = writesets(unit);
    if (!recio::closeunit(unit).ok() || !written) {
        listline(" *** error ***  write error, file is " + padto(target, 80));
        warn(" File " + target + " cannot be written");
        status = -2;
        return;
    }
    status = 0;
}

void palreread(int& status)
{
    // The mode is saved before the reader runs and put back when the file cannot be opened, so the
    // open window stays in its mode.
    const int mode = winmode;
    rdpalette(status);
    if (status == -2) {
        winmode = mode;
        warn(" File " + palnamed() + " cannot be opened");
    } else if (status == -3) {
        warn(" File " + palnamed() + ": read error in line " + std::to_string(palbadline) +
             "; the colours in use are kept");
    }
}

void paluse()
{
    const Colschemes::Set& inuse = colschemes.set[static_cast<std::size_t>(colset)];
    if (grafopen != 0) {
        // Only entries 0 to 15 are filled from the set; the others go to palshades as 0.
        std::array<int, 256> pal{};
        for (std::size_t k = 0; k < 16; ++k) pal[k] = inuse.curpal[k];
        palshades(pal);
    }
    // The window colours are copied even while no window is open, unlike the palette above.
    // Element 0 is unused.
    for (std::size_t e = 1; e <= Colschemes::kElements; ++e) {
        winscheme[1][e] = inuse.curmain[e];
        winscheme[2][e] = inuse.curdialog[e];
    }
}
