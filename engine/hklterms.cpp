// Anisotropic index terms of one reflection (see hklterms.hpp).
#include "engine/hklterms.hpp"

#include "records/workstore.hpp"

AnisoTerms anisoterms;

void hklterms(int phase, int refl, const Array3<int>& ihkl)
{
    const double h = ihkl(refl, 1, phase);
    const double k = ihkl(refl, 2, phase);
    const double l = ihkl(refl, 3, phase);
    // The phase's own reciprocal axes: the current cell may hold another
    // phase of the mixture.
    const double as = phcells.recip[phase][1], bs = phcells.recip[phase][2], cs = phcells.recip[phase][3];
    anisoterms.t[1] = (h * as) * (h * as);
    anisoterms.t[2] = (k * bs) * (k * bs);
    anisoterms.t[3] = (l * cs) * (l * cs);
    anisoterms.t[4] = 2 * h * k * as * bs;
    anisoterms.t[5] = 2 * h * l * as * cs;
    anisoterms.t[6] = 2 * k * l * bs * cs;
}
