// The preliminary fit's listing lines (see prelimreport.hpp).
#include "prelim/prelimreport.hpp"

#include <string>

#include "base/listing.hpp"
#include "records/datasettings.hpp"
#include "engine/calcpat.hpp"
#include "platform/recio.hpp"
#include "records/background.hpp"
#include "records/params.hpp"
#include "records/workstore.hpp"

namespace {

// Writes the results of the preliminary fit to the listing as fixed-width columns. prelimcycle
// gives a single line of R values, which prelimrefine asks for when it finishes, and prelimreport
// gives the full summary: background model, zero shift, then the profile terms of each phase.
// Values and their standard deviations are read from the shared parameter records, so the report
// shows whatever the last fit left there. The small formatters keep names, values and deviations
// at equal widths so that they line up.
std::string fmte12(double v)
{
    std::string s(12, ' ');
    recio::writestr(s, "(e12.3)", {v});
    return s;
}

// A name of eight characters right-aligned in a field of w characters.
std::string name(int i, int w) { return std::string(std::size_t(w) - 8, ' ') + padto(parnames[std::size_t(i)], 8); }

std::string esd(int place, int p) { return fmtf(phpars.esdc(place, p), 10, 5); }

} // namespace

void prelimcycle()
{
    listline("  " + std::string(" Rp =") + fmtf(rfacs[rfac::rp], 8, 3) + "     Rwp =" + fmtf(rfacs[rfac::rwp], 8, 3));
}

void prelimreport()
{
    listline("");
    listline(std::string(20, ' ') + " PRELIMINARY PROCEDURE RESULTS ");
    listline("");
    listline("");
    listline("");
    listline("  GLOBAL PARAMETERS ");

    const int C = bkgmode.chebdegree, F = bkgmode.nbkgterms, P = bkgmode.polydegree;
    bool coefficients = true;
    if (P == 0 && C == 0) {
        listline("");
        listline("      Background modelled by interpolated points");
        coefficients = false;
    } else if (P >= 1 && C >= 1) {
        // polydegree counts coefficients, as fittedterms shows, so six of them are reported as
        // order 5.
        listline("");
        listline("      Background modelled by a Polynomial of order :" + fmti(P - 1, 4));
    } else if (P == 0 && C >= 1) {
        listline("");
        listline("      Background modelled by a Chebyshev polynomial of degree " + fmti(C, 4));
    }
    if (coefficients) {
        listline("");
        listline(std::string(6, ' ') + "Background Coefficients / e.s.d. :");
        // Six coefficients go on a row, and the last possible row covers 31 to 36. The test for
        // another row comes after printing, so at least one row appears.
        for (int k = 1; k <= 31; k += 6) {
            std::string names, values, esds;
            for (int i = k; i <= k + 5; ++i) {
                // Background names start at 61 in parnames, while the values and deviations of the
                // same coefficients are numbered from 1.
                names += name(60 + i, 12);
                values += fmte12(globpars[std::size_t(i)]);
                esds += fmte12(phpars.esdc.gl(i));
            }
            listline(names);
            listline(values);
            listline(esds);
            if (!(F > k)) break;
        }
    }
    listline("");
    listline("   Zero : " + fmtf(globpars[globslot::zero], 10, 5));
    listline(" e.s.d. : " + fmtf(phpars.esdc.gl(globslot::zero), 10, 5));
    listline("");
    listline("");

    listline("  PHASE PARAMETERS ");
    static const char* shapes[] = {"  Profile Shape function : Pearson VII", "  Profile Shape function : Gaussian ",
                                   "  Profile Shape function : Lorentian ",
                                   "  Profile Shape function : Pseudo-Voigt "};
    for (int p = 1; p <= nphasework.nphase; ++p) {
        listline("");
        listline(" Phase # :" + fmti(p, 5));
        listline("");
        listline("");
        const int type = phasesets.profiletype[std::size_t(p)];
        // The shape texts follow the type numbers 1 to 4; another type prints no shape line
        // instead of reading past the array.
        if (type >= 1 && type <= 4) listline(shapes[type - 1]);
        const auto& rec = phasesets.phrecord[std::size_t(p)];
        // The eight profile terms are split into two blocks of four, places 7 to 10 and 11 to 14.
        // Names and deviations use the place itself, but phrecord counts from 1, hence i - 6:
        // place 11 is record entry 5.
        for (int half = 0; half < 2; ++half) {
            const int first = 7 + 4 * half;
            std::string names = std::string(13, ' '), values = std::string(10, ' '), esds = " e.s.d. : ";
            for (int i = first; i < first + 4; ++i) {
                names += name(i, 10);
                values += fmtf(rec[std::size_t(i - 6)], 10, 5);
                esds += esd(i, p);
            }
            listline("");
            listline(names);
            listline(values);
            listline(esds);
        }
    }
}
