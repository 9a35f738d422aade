#pragma once
// Import of CIF files exported by the ICSD (".cif") and the CSD (".cmf") into
// phase files, one file per crystal structure of the CIF file. The readers
// are line-oriented and positional: they know the layout each database gives
// to its data names and to the atom-site loop, and parse no general CIF.
//
// Phase files are named after the CIF file: stem.pha for the first
// structure, then stem_01.pha ... stem_99.pha, and from the 101st structure
// on stem_100.pha, stem_101.pha ... (as many digits as the number needs).
//
// Both readers run without the window. status is -1 after an error and
// otherwise left as the caller set it; errtext then names the CIF file, the
// line number and the line (or the file that could not be opened), and the
// caller reports it with msgreport. A rejected space-group symbol sets
// status -1 and errtext but the import goes on. A structure whose cell
// contradicts the crystal family of its group (a monoclinic cell with
// "P 42/c") is an error: the phase reader could not use its file. After any
// other error the phase file of the structure being read is removed; the
// files of the earlier, complete structures stay.
//
// The CIF file is read on unit 34 of unitnos and each phase file written on
// unit 35; both are closed when the reader returns.

#include <string>
#include <string_view>

// ICSD export: a structure starts at its first chemical-name line after a
// "_database_code_ICSD" line; atom lines follow "_atom_site_calc_flag".
// Returns the number of phase files the call leaves written.
int rdicsdcif(std::string_view outdir, std::string_view cifpath, int& status, std::string& errtext);

// CSD export: a structure starts at its "_database_code_CSD" line; atom
// lines follow "_ccdc_atom_site_base" up to a blank or a "loop_" line.
// Returns the number of phase files the call leaves written.
int rdcsdcif(std::string_view outdir, std::string_view cifpath, int& status, std::string& errtext);
