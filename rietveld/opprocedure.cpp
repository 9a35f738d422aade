// The preferred-orientation procedure and its two questions (see
// opprocedure.hpp): with the window open the user sets the orientation
// corrections and fractions at a prompt of their own, the pattern is
// recalculated after every change, and a question decides whether the
// orientation parameters are refined or the operations repeated. An
// unattended run passes straight through.
#include "rietveld/opprocedure.hpp"

#include <string>
#include <string_view>

#include "base/door.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "base/sysdir.hpp"
#include "engine/calcpat.hpp"
#include "records/params.hpp"
#include "engine/phaseprof.hpp"
#include "prelim/plotdata.hpp"
#include "engine/reflfiles.hpp"
#include "records/results.hpp"
#include "rietveld/usercorrect.hpp"
#include "records/workstore.hpp"

namespace {

bool windowopen() { return winmode != 0 && grafopen != 0; }

// A question that counts as YES when nobody answers within 20 times the
// default time-out (60 s with the default of 3 s).
void askpo(std::string_view question, int& answer)
{
    if (!windowopen()) return;
    door.progress(" ", 0, 0);
    answer = door.ask({" Rietveld refinement procedure ", question, 20}) == 1 ? 1 : 0;
}

// NO to refining: the orientation values of every phase with planes stay
// out of the refinement for the rest of it.
void blockpo()
{
    for (int p = 1; p <= nphasework.nphase; ++p) {
        const int planes = phasesets.npoplanes[std::size_t(p)];
        if (planes < 1) continue;
        auto& marks = pomarks[std::size_t(p)];
        marks[1] = 1; // PO-1
        for (int k = 2; k <= planes && k <= 3; ++k) {
            marks[std::size_t(k)] = 1;     // PO-k
            marks[std::size_t(k + 2)] = 1; // f0-k
        }
    }
}

} // namespace

void opprocedure(int& strategy, int& kstage, int& answer, Array2<double>& derglob, Array3<int>& ihkl,
                 Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1, Array3<double>& fobs,
                 int& status)
{
    // nothing to ask for without the window: strategy, stage and status stay
    if (!windowopen()) return;
    door.progress(" ", 0, 0);
    msgreportclick(0, kstage == 1 ? std::string("A specific OP Procedure will be applied. ") +
                                  "Please, optimize corrections and fractions "
                            : std::string("Automatic OP Procedure completed. ") +
                                  "Please, check results and repeat the operations, " + "if necessary ", 2);
    bool snapshot = true;
    for (;;) {
        if (snapshot) {
            plotdata(1.0, ihkl, setfc, setfc1, fobs);
            corrsnapshot();
        }
        int plotmode = 1, waitflag = 1;
        door.stage(5, plotmode, waitflag, 2, status);
        // Exit ends the procedure whatever else was chosen at the prompt
        if (waitflag == -1) {
            status = 1111;
            return;
        }
        if (status != wa_params && status != wa_both) break;
        int changes = 0, result = 0;
        usercorrect(changes, setfc, ihkl, setfc1, fobs, phkl, result);
        if (result < 0) { // refused values stay as entered and are checked again
            snapshot = false;
            continue;
        }
        if (changes < 1) {
            status = 0;
            break;
        }
        usermodapplied(derglob, ihkl, phkl, setfc, setfc1);
        int word = 0;
        phaseprofiles(1, ihkl, phkl, setfc, setfc1, fobs);
        for (int p = 1; p <= nphasework.nphase; ++p)
            reflfiles(p, ihkl, fobs, setfc, setfc1, 1, nphasework.nrefl[std::size_t(p)], word);
        snapshot = true;
    }
    if (status != 0) return;
    if (strategy == 1) {
        askrefinepo(answer);
        if (answer == 0) {
            blockpo();
            strategy = 3;
            kstage = 2;
        }
    } else {
        askrepeatpo(answer);
        if (answer == 1) {
            strategy = 1;
            kstage = 1;
        }
    }
}

void askrefinepo(int& answer) { askpo("Do you want to refine OP parameters? ", answer); }
void askrepeatpo(int& answer) { askpo("Do you want to repeat the operations? ", answer); }
