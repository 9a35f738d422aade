/*
 * Stores screen rectangles in image buffers and puts them back, last stored first, with one flag
 * per buffer in scrstack telling which are in use. Both directions set the rectangle with
 * graphcorners and then call Graphs, where 1 stores and 2 restores. imagebuf does the same for a
 * buffer the caller names and leaves the flags alone.
 */
#include "gui/scrsave.hpp"

#include "gui/gwin.hpp"

#include <cstdio>
#include <new>

namespace {

// Notices go to the screen unit (standard output), not the listing.
void notice(const char* text)
{
    std::printf(" %s\n", text);
    std::fflush(stdout);
    gbeep(300, 300);
}

} // namespace

bool scrsave(int x1, int y1, int x2, int y2, int mode)
{
    if (mode == 1) {
        for (int i = 1; i <= Scrstack::kSlots; ++i) {
            const auto slot = static_cast<std::size_t>(i);
            if (scrstack.full[slot]) continue;
            graphcorners(x1, y1, x2, y2);
            try {
                Graphs(1, Scrstack::buffer[slot], "", 0, 0);
            } catch (const std::bad_alloc&) {
                return false; // the caller must not draw over what it could not save
            }
            // Set only once the store has succeeded, so a failed allocation leaves the slot free.
            scrstack.full[slot] = true;
            return true;
        }
        notice("no more buffers to store image");
        return false;
    }
    for (int i = Scrstack::kSlots; i >= 1; --i) {
        const auto slot = static_cast<std::size_t>(i);
        if (!scrstack.full[slot]) continue;
        graphcorners(x1, y1, x2, y2);
        Graphs(2, Scrstack::buffer[slot], "", 0, 0);
        scrstack.full[slot] = false;
        return true;
    }
    notice("no buffers to restore");
    return false;
}

// Clears only the flags, so the next store starts again at slot 1.
void scrfree() { scrstack.full.fill(false); }

void imagebuf(int ind, int x1, int y1, int x2, int y2, int mode)
{
    graphcorners(x1, y1, x2, y2);
    Graphs(mode == 1 ? 1 : 2, ind, "", 0, 0);
}

void keepimage(int x1, int y1, int x2, int y2, int mode)
{
    waitflagoff();
    imagebuf(kGopImageKept, x1, y1, x2, y2, mode);
    waitflagon();
}
