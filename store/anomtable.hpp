#pragma once
// Anomalous-scattering terms f', f'' and the mass absorption coefficient
// mu/rho of the elements at the wavelength in use.
//
// Line 5 of a form-factor entry holds them at Cu K-alpha1; at any other
// X-ray wavelength they come from the table "Belvoro.anm" beside the
// form-factor file (made by tools/make-anomalous-table.py from xraylib):
//   line 1 a title; lines beginning with '#' are comments;
//   per element "z <atomic number> <symbol> <rows>", then that many rows
//   "lambda f' f'' mu/rho" (Angstrom, electrons, cm2/g) with lambda rising.
// Between rows the terms are linear in ln(lambda); an absorption edge is two
// rows a hair apart on either side of the jump.

#include <span>
#include <string>

// The wavelengths the table covers (Angstrom).
inline constexpr double kAnomLambdaMin = 0.1;
inline constexpr double kAnomLambdaMax = 3.0;
// Cu K-alpha1, the wavelength of line 5 of the form-factor file, and the
// window within which a wavelength takes line 5.
inline constexpr double kCuKalpha1 = 1.5405974;
inline constexpr double kCuKalpha1Window = 0.0005;

// True when line 5 of the form-factor file holds the terms at lambda.
bool atcukalpha1(double lambda);

// The table's name: the directory of the form-factor file and "Belvoro.anm".
std::string anomfile();

struct AnomTerms {
    double fp = 0.0, fpp = 0.0, murho = 0.0;
};

// Reads the table on unit and interpolates the terms of every atomic number
// of z at lambda into terms (same length). 0, or -1 after one error reported
// through msgreport that names the file (and the line, for a bad line).
int anomterms(int unit, const std::string& file, double lambda, std::span<const int> z,
              std::span<AnomTerms> terms);
