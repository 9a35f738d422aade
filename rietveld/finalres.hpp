#pragma once
// Final listings of a refinement on a unit: finalresults (R factors, weight
// per cent per phase with e.s.d.s, R(F), Brindley-corrected and rescaled
// weights; unit 70, the scratch unit of the short results, is rewound
// first) and finalparams (global and phase parameters with e.s.d.s).

void finalresults(int unit);
void finalparams(int unit);
