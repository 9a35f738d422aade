#pragma once
// Check of a modelled background against the true one it was made from,
// away from the reflections, where only the background counts.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "records/workstore.hpp"

namespace bkghelp {

// patarrays.bkg at the first npts points within 5 % of truth(2 theta)
// wherever 2 theta lies more than margin degrees from every peak, at more
// than `least` such points.
inline void nearthetruth(const std::function<double(double)>& truth, const std::vector<double>& peaks,
                         double margin, int npts, int least)
{
    int checked = 0;
    for (int i = 1; i <= npts; ++i) {
        const double t = patarrays.tth[i];
        bool far = true;
        for (double p : peaks) far = far && std::fabs(t - p) > margin;
        if (!far) continue;
        ++checked;
        ASSERT_NEAR(patarrays.bkg[i], truth(t), 0.05 * truth(t)) << t;
    }
    EXPECT_GT(checked, least);
}

} // namespace bkghelp
