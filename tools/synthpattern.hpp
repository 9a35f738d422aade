#pragma once
// Pieces of the synthetic-pattern generator that the tests use as well: the
// three phases of the bundled example, the opening of a run's binary
// structure file as a later step does it (the tests read any run's stored
// lists so), and a phase's pseudo-Voigt profile record.

#include <filesystem>

#include "records/datasettings.hpp"
#include "platform/recio.hpp"
#include "records/rietwords.hpp"
#include "store/lists.hpp"

namespace cfzgen {

// A pseudo-Voigt profile: FWHM^2 = u tan^2 + v tan + w (degrees^2) and the
// mixing eta = m0 + m1 tan theta.
struct Shape {
    double w, v, u, m0, m1;
};

// The example's phases, corundum, fluorite and zincite in that order, their
// profiles and the weight fractions of the bundled pattern.
constexpr int kNames = 3;
inline const char* const kName[kNames] = {"corundum", "fluorite", "zincite"};
constexpr Shape kShapes[kNames] = {
    {0.0040, -0.0020, 0.0090, 0.45, 0.10},
    {0.0045, -0.0020, 0.0110, 0.50, 0.10},
    {0.0042, -0.0018, 0.0100, 0.45, 0.12},
};
constexpr double kFractions[kNames] = {0.30, 0.45, 0.25};

// Connects unit 30 to a run's structure file, empty pool first, and reads
// its directory; false when the file cannot be opened.
inline bool openstored(const std::filesystem::path& bin)
{
    bsfreset();
    if (!recio::openunit(30, bin.string(), recio::Status::old, recio::Form::unformatted, recio::Access::direct,
                         recio::kRecordBytes)
             .ok())
        return false;
    bsfstart(false);
    return true;
}

// Phase p's profile record: the shape without asymmetry, the scale factor,
// and the flag that has its profile tables made again.
inline void setpvoigt(int p, const Shape& s, double scale)
{
    auto& rec = phasesets.phrecord[p];
    rec[phrec::asym] = 0.0;
    rec[phrec::w] = s.w;
    rec[phrec::v] = s.v;
    rec[phrec::u] = s.u;
    rec[phrec::m0] = s.m0;
    rec[phrec::m1] = s.m1;
    rec[phrec::m2] = 0.0;
    rec[phrec::scale] = scale;
    profredo[p] = 1;
}

} // namespace cfzgen
