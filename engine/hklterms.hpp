#pragma once
// hklterms: the six terms of a reflection's indices that the anisotropic
// width and shape tensors multiply, written into `anisoterms`:
// T1 = (h a*)^2, T2 = (k b*)^2, T3 = (l c*)^2, T4 = 2hk a*b*, T5 = 2hl a*c*,
// T6 = 2kl b*c*, with a*, b*, c* of the phase's reciprocal cell in
// `phcells` (kept current by celltie and lsphasecell).

#include <array>

#include "records/workarrays.hpp"

struct AnisoTerms {
    std::array<double, 7> t{}; // places 1..6
};
extern AnisoTerms anisoterms;

void hklterms(int phase, int refl, const Array3<int>& ihkl);
