#pragma once
// cyclesummary: the per-cycle summary in the listing (weight per cent of
// every phase from Scale x ZMV with its e.s.d., the Brindley-corrected
// weights, and the agreement values of `rfacs`).

void cyclesummary();

// When set, cyclesummary calls this routine instead of writing the
// summary; tests install a stand-in here.
inline void (*cyclesummaryhook)() = nullptr;
