// d-spacing derivatives by crystal family (see dspacing.hpp).
#include "engine/dspacing.hpp"

#include <cmath>
#include <numbers>

#include "records/datasettings.hpp"
#include "records/params.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"

namespace {

// Gives the cell derivatives of a phase by the chain rule: how 1/d and the anisotropic width of
// one reflection move, and how the reciprocal axes follow the direct cell. dtthcell finds the
// spacing part from closed formulas per family, then calls anisograd for the width tensors that
// are switched on and scales the result to a change of width. recipderivs needs no reflection; it
// works out the general triclinic matrix first and then keeps or sums columns by family. The width
// part takes the reciprocal axes from the current cell, so phase p must be the selected one there,
// although its direct cell is read by phase number.
constexpr double kDeg = std::numbers::pi / 180.0;

} // namespace

// Q is quadratic in the axes, so a* dq[0] + b* dq[1] + c* dq[2] must equal 2Q, a quick check after
// a change. With only g[3] = 1, h = k = 1, a* = 0.1 and b* = 0.2, Q is 0.04, dq[0] is 0.4 and
// dq[1] is 0.2, and the sum is 0.08.
double anisograd(const double* g, double h, double k, double l, double as, double bs, double cs,
                 std::array<double, 3>& dq)
{
    dq[0] = 2 * (g[0] * h * h * as + g[3] * h * k * bs + g[4] * h * l * cs);
    dq[1] = 2 * (g[1] * k * k * bs + g[3] * h * k * as + g[5] * k * l * cs);
    dq[2] = 2 * (g[2] * l * l * cs + g[4] * h * l * as + g[5] * k * l * bs);
    return g[0] * h * h * as * as + g[1] * k * k * bs * bs + g[2] * l * l * cs * cs +
           g[3] * 2 * h * k * as * bs + g[4] * 2 * h * l * as * cs + g[5] * 2 * k * l * bs * cs;
}

void dtthcell(int refl, std::array<double, 6>& dinv, int p, double H, std::array<double, 3>& wres,
              double theta, const Array3<int>& ihkl, const Array3<double>& setfc)
{
    dinv.fill(0.0);
    wres.fill(0.0);
    const double h = ihkl(refl, 1, p), k = ihkl(refl, 2, p), l = ihkl(refl, 3, p);
    const double s2 = setfc(refl, 3, p);
    // Column 3 holds (sin theta / lambda)^2 = 1 / (4 d^2), so 0.0625 gives d = 2. It must be above
    // 0.
    const double d = 1.0 / (2.0 * std::sqrt(s2));
    const auto& cell = phcells.cell[p];
    const double a = cell[1], b = cell[2], c = cell[3];
    const int fam = phfamily[p];

    switch (fam) {
    case 1: {
        const double al = cell[4] * kDeg, be = cell[5] * kDeg, ga = cell[6] * kDeg;
        const double ca = std::cos(al), cb = std::cos(be), cg = std::cos(ga);
        const double sa = std::sin(al), sb = std::sin(be), sg = std::sin(ga);
        const double F = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
        // numerator of 1/d^2 and its angle derivatives
        const double N = h * h * sa * sa / (a * a) + k * k * sb * sb / (b * b) + l * l * sg * sg / (c * c) +
                         2 * h * k * (ca * cb - cg) / (a * b) + 2 * k * l * (cb * cg - ca) / (b * c) +
                         2 * h * l * (cg * ca - cb) / (a * c);
        // With 1/d^2 = N / F and F free of the lengths, the factor d/2 meets the 2 from
        // differentiating N, which leaves a plain -d in the three length terms.
        dinv[0] = -d * (h * h * sa * sa / (a * a * a) + h * k * (ca * cb - cg) / (a * a * b) +
                        h * l * (ca * cg - cb) / (a * a * c)) / F;
        dinv[1] = -d * (k * k * sb * sb / (b * b * b) + h * k * (ca * cb - cg) / (a * b * b) +
                        k * l * (cb * cg - ca) / (b * b * c)) / F;
        dinv[2] = -d * (l * l * sg * sg / (c * c * c) + h * l * (ca * cg - cb) / (a * c * c) +
                        k * l * (cb * cg - ca) / (b * c * c)) / F;
        const double dNa = 2 * h * h * sa * ca / (a * a) - 2 * h * k * sa * cb / (a * b) +
                           2 * k * l * sa / (b * c) - 2 * h * l * cg * sa / (a * c);
        const double dNb = 2 * k * k * sb * cb / (b * b) - 2 * h * k * ca * sb / (a * b) -
                           2 * k * l * sb * cg / (b * c) + 2 * h * l * sb / (a * c);
        const double dNg = 2 * l * l * sg * cg / (c * c) + 2 * h * k * sg / (a * b) -
                           2 * k * l * cb * sg / (b * c) - 2 * h * l * sg * ca / (a * c);
        // F depends on the angles too, so its derivatives are needed for the quotient rule below;
        // they are per radian, like those of N.
        const double dFa = 2 * sa * (ca - cb * cg);
        const double dFb = 2 * sb * (cb - ca * cg);
        const double dFg = 2 * sg * (cg - ca * cb);
        // d(1/d) = (d/2) d(1/d^2) and d(N/F) = (dN F - N dF) / F^2
        dinv[3] = 0.5 * d * (dNa * F - N * dFa) / (F * F);
        dinv[4] = 0.5 * d * (dNb * F - N * dFb) / (F * F);
        dinv[5] = 0.5 * d * (dNg * F - N * dFg) / (F * F);
        break;
    }
    case 2: {
        const double be = cell[5] * kDeg;
        const double cb = std::cos(be), sb = std::sin(be);
        const double sb2 = sb * sb;
        dinv[0] = -d * (h * h / (a * a * a * sb2) - h * l * cb / (a * a * c * sb2));
        dinv[1] = -d * k * k / (b * b * b);
        dinv[2] = -d * (l * l / (c * c * c * sb2) - h * l * cb / (a * c * c * sb2));
        // Quotient rule on the h, l part over sin^2 beta; sin^2 + 2 cos^2 gives the factor 1 +
        // cos^2. At beta = 90 degrees d h l / (a c) is left.
        dinv[4] = -d * (cb * (h * h / (a * a) + l * l / (c * c)) - h * l * (1 + cb * cb) / (a * c)) /
                  (sb2 * sb);
        break;
    }
    case 3:
        dinv[0] = -d * h * h / (a * a * a);
        dinv[1] = -d * k * k / (b * b * b);
        dinv[2] = -d * l * l / (c * c * c);
        break;
    case 4:
        // b is tied to a, so the k term is counted here with a in place of b, and dinv[1] stays 0.
        dinv[0] = -d * (h * h + k * k) / (a * a * a);
        dinv[2] = -d * l * l / (c * c * c);
        break;
    case 5:
        dinv[0] = -d * (4.0 / 3.0) * (h * h + h * k + k * k) / (a * a * a);
        dinv[2] = -d * l * l / (c * c * c);
        break;
    default:
        // For a = 4 and the reflection 2 0 0, d is 2 and the result is -2 * 4 / 64 = -0.125, the
        // same as differentiating 1/d = 2/a directly.
        dinv[0] = -d * (h * h + k * k + l * l) / (a * a * a);
        break;
    }

    if (anisoflags.count[p] == 0)
        return;
    const bool lorentz = phasesets.profiletype[p] == profiletype::lorentzian;
    const auto& rec = phasesets.phrecord[p];
    const auto& sw = anisoflags.sw[p];
    std::array<double, 3> dqw{}, dqv{}, dqu{};
    const double as = curcell(7), bs = curcell(8), cs = curcell(9);
    if (sw[anisosw::w] > 0)
        anisograd(&rec[phrec::aniso_w], h, k, l, as, bs, cs, dqw);
    if (sw[anisosw::v] > 0)
        anisograd(&rec[phrec::aniso_v], h, k, l, as, bs, cs, dqv);
    // The Lorentzian width has no third tensor, so its gradient stays zero even when the switch is
    // on.
    if (sw[anisosw::u] > 0 && !lorentz)
        anisograd(&rec[phrec::aniso_u], h, k, l, as, bs, cs, dqu);
    const double t = std::tan(theta);
    const double d2 = d * d;
    std::array<double, 3> g{};
    for (int x = 0; x < 3; ++x) {
        // The Lorentzian width is linear in its tensors, so their gradients add up directly. In
        // the other profiles the tensors add to H^2, and dH = d(H^2) / (2H): with H = 0.2 a change
        // of 0.004 in H^2 is 0.01 in H. H must not be 0 there.
        if (lorentz)
            g[x] = d2 * (t * dqw[x] + dqv[x] / std::cos(theta));
        else
            g[x] = d2 * (dqw[x] + t * dqv[x] + t * t * dqu[x]) / (2 * H);
    }
    if (fam >= 1 && fam <= 3) {
        wres = g;
    } else if (fam == 4 || fam == 5) {
        // Axes tied by the family move together, so their gradients add; wres[1] keeps the 0 from
        // the start.
        wres[0] = g[0] + g[1];
        wres[2] = g[2];
    } else {
        wres[0] = g[0] + g[1] + g[2];
    }
}

void recipderivs(int p, std::array<std::array<double, 6>, 3>& dxs)
{
    const auto& cell = phcells.cell[p];
    const double len[3] = {cell[1], cell[2], cell[3]};
    double ang[3], cs[3], sn[3];
    for (int j = 0; j < 3; ++j) {
        ang[j] = cell[4 + j] * kDeg;
        cs[j] = std::cos(ang[j]);
        sn[j] = std::sin(ang[j]);
    }
    const double F = 1 - cs[0] * cs[0] - cs[1] * cs[1] - cs[2] * cs[2] + 2 * cs[0] * cs[1] * cs[2];
    const double rF = std::sqrt(F);
    // general derivatives: x*_i = sin(angle_i) / (len_i sqrt F)
    double full[3][6] = {};
    for (int i = 0; i < 3; ++i) {
        const double xs = sn[i] / (len[i] * rF);
        // A reciprocal axis depends on its own direct length alone, so the other two length
        // columns of the row stay 0.
        full[i][i] = -xs / len[i];
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const double dF = 2 * sn[j] * (cs[j] - cs[j1] * cs[j2]);
            // Logarithmic derivative of x*_i: the factor 1 / sqrt(F) gives -dF / (2F) for each
            // angle, and sin(angle_i) adds its cotangent for the axis's own angle. Multiplying by
            // xs afterwards turns it into the plain derivative.
            double dl = -0.5 * dF / F;
            if (j == i)
                dl += cs[i] / sn[i];
            full[i][3 + j] = xs * dl * kDeg; // per degree
        }
    }
    for (auto& row : dxs)
        row.fill(0.0);
    const int fam = phfamily[p];
    for (int i = 0; i < 3; ++i) {
        switch (fam) {
        case 1:
            for (int j = 0; j < 6; ++j)
                dxs[i][j] = full[i][j];
            break;
        case 2:
            dxs[i][0] = full[i][0];
            dxs[i][1] = full[i][1];
            dxs[i][2] = full[i][2];
            dxs[i][4] = full[i][4];
            break;
        case 3:
            dxs[i][0] = full[i][0];
            dxs[i][1] = full[i][1];
            dxs[i][2] = full[i][2];
            break;
        case 4:
        case 5:
            dxs[i][0] = full[i][0] + full[i][1];
            dxs[i][2] = full[i][2];
            break;
        default:
            dxs[i][0] = full[i][0] + full[i][1] + full[i][2];
            break;
        }
    }
}
