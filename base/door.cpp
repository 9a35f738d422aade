/*
 * Supplies the do-nothing entries of a door and starts the shared `door` with them, so a step can
 * call through it before any window exists.
 */
#include "base/door.hpp"

#include "base/listing.hpp"

namespace {

void noprogress(std::string_view, int, int) {}

int noanswer(const Question& question) { return question.timeout > 0 ? 1 : 0; }

void passprompt(int, int& plotmode, int&, int, int& action)
{
    // The listing still goes out at a passed prompt, and waitflag is left untouched.
    listflush();
    plotmode = 1;
    action = wa_goon;
}

void nobox(std::string_view, std::string_view, int, bool, std::string_view) {}

} // namespace

Door unattendeddoor() { return {noprogress, noanswer, passprompt, nobox}; }

Door door = {noprogress, noanswer, passprompt, nobox};
