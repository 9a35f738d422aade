// The preferred-orientation procedure and its two questions (see
// opprocedure.hpp). The interactive prompt loop belongs to the window; an
// unattended run passes straight through.
#include "prelim/opprocedure.hpp"

#include <string_view>

#include "control/runctl.hpp"
#include "gui/gwin.hpp"
#include "gui/msgbox.hpp"

namespace {

void askpo(std::string_view question, int& answer)
{
    if (winmode == 0 || grafopen == 0) return;
    statusbar(" ", 0, 0);
    int result = 0;
    msgbox(" Rietveld refinement procedure ", question, msg_yesno, result);
    answer = result == 1 ? 1 : 0;
}

} // namespace

void opprocedure(int&, int&, int&, Array2<double>&, Array3<int>&, Array3<double>&, Array3<double>&,
                 Array3<double>&, Array3<double>&, int&)
{
    // nothing to ask for without the window: strategy, stage and status stay
    if (winmode == 0 || grafopen == 0) return;
}

void askrefinepo(int& answer) { askpo("Do you want to refine OP parameters? ", answer); }
void askrepeatpo(int& answer) { askpo("Do you want to repeat the operations? ", answer); }
