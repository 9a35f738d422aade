// The range helpers of the data step: a new processing window, and the cut
// of the leading points below the first reflection.
#include "datain/datastep.hpp"

#include <string>

#include "base/listing.hpp"
#include "base/messages.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "datain/reflgen.hpp"

// Moves the kept part of the observed pattern to the front of obspattern and brings tthrange and
// the point counters into line with it. cutrange drops the first m points; newrange keeps the
// window from first to last and then calls genrefl for it. Both copy in rising index order within
// one array, which works because the source point never lies before its target.
void cutrange(double tthfirst, double shift, int m, int& /*status*/)
{
    const double newmin = tthrange.min + shift;
    const int npts = obspattern.npts - m;
    for (int i = 0; i < npts; ++i) {
        const int to = i + 1, from = i + 1 + m;
        // The angle is computed, not copied, so shift has to equal m steps to keep angles and
        // counts paired: with minimum 10, step 0.02, m 25 and shift 0.5, point 1 becomes 10.5 and
        // takes the count of old point 26.
        obspattern.at(to, 1) = newmin + i * tthrange.step;
        obspattern.at(to, 2) = obspattern.at(from, 2);
        obspattern.at(to, 6) = obspattern.at(from, 6);
        obspattern.at(to, 7) = obspattern.at(to, 1) - 2.0 * patzero;
    }
    obspattern.npts = npts;
    obspattern.first = 1;
    obspattern.last = npts;
    tthrange.min = newmin;
    listline("");
    listline("   The 2-theta observed pattern has been reduced because");
    listline("   the first reflection is at" + fmtf(tthfirst, 10, 5));
    listline("");
    listline("   The minimum two-theta has been moved to " + fmtf(newmin, 10, 5));
    listline("");
}

void newrange(int& status)
{
    const int first = obspattern.first, last = obspattern.last;
    tthrange.min = obspattern.at(first, 1);
    tthrange.max = obspattern.at(last, 1);
    const int npts = last - first + 1;
    for (int i = 1; i <= npts; ++i) {
        const int from = first + i - 1;
        obspattern.at(i, 1) = obspattern.at(from, 1);
        obspattern.at(i, 2) = obspattern.at(from, 2);
        obspattern.at(i, 6) = obspattern.at(from, 6);
        obspattern.at(i, 7) = obspattern.at(i, 1) - 2.0 * patzero;
        obspattern.at(i, 3) = 0.0;
        obspattern.at(i, 4) = 0.0;
    }
    obspattern.npts = npts;
    const std::string lead(16, ' ');
    listline(lead + " Two-theta Range has been modified  ");
    listline("");
    listline(lead + "Thmin     Thmax       Step  Ncounts ");
    listline("");
    listline(std::string(13, ' ') + fmtf(tthrange.min, 10, 4) + fmtf(tthrange.max, 10, 4) +
             fmtf(tthrange.step, 10, 4) + fmti(npts, 7));
    listline("");
    int overflow = 0;
    genrefl(overflow, status);
    if (status < 0) return;
    if (overflow > 0) {
        const std::string text = "Too many reflections in the range up to " + fmtf(tthrange.max, 10, 4) + " degrees";
        msgbuf = padto(text, 200);
        msgreport(-1, text, 1);
        status = -1;
        return;
    }
    // Reached only on success; after an error return npts and tthrange already describe the new
    // window.
    obspattern.first = 1;
    obspattern.last = npts;
}

