// Orientation, projection, fit and zoom of the structure picture: rotations
// by axis and angle, the turn of the positions with the depth order, the fit
// of the picture into the viewer window, the world-to-pixel transform and
// every entry's pixel position; and the presets that turn a direction onto
// the viewing axis and find the narrowest turn about it.

#include "viewer/scene.hpp"

#include "gui/gwin.hpp"
#include "plot/patplot.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

long nint(double x) { return std::lround(x); }

bool countsinfit(const Viewentry& e)
{
    if (e.radius < 0) return false;
    return viewstate.peaks == 1 || e.label.empty() || e.label[0] != 'Q';
}

void widen(double* ext, double x, double y)
{
    ext[0] = std::min(ext[0], x);
    ext[1] = std::min(ext[1], y);
    ext[2] = std::max(ext[2], x);
    ext[3] = std::max(ext[3], y);
}

} // namespace

Mat3 matmul3(const Mat3& a, const Mat3& b)
{
    Mat3 c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return c;
}

double perspective(double z)
{
    // Limited so that an atom at or behind the eye does not divide by zero
    // or flip through it.
    return std::max(1 - z / viewstate.distance, 0.05);
}

void rotmatrix(Mat3& m)
{
    const int axis = int(nint(std::fabs(viewstate.axis)));
    if (axis == 0) return;
    const double t = viewstate.angle * viewstate.pi / 180;
    const double c = std::cos(t), s = std::sin(t);
    Mat3 r = kUnit3;
    switch (axis) {
    case 1: r = {{{1, 0, 0}, {0, c, -s}, {0, s, c}}}; break;
    case 2: r = {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}}; break;
    case 3: r = {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}}; break;
    default: {
        const int n = std::clamp(int(nint(viewstate.vecno)), 1, 10);
        Vec3 u = viewstate.rvec[std::size_t(n - 1)];
        const double len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        if (len == 0) return;
        for (double& x : u) x /= len;
        // (1 - c) u u' + c I + s [u]x: the right-handed turn about u.
        r = {{{(1 - c) * u[0] * u[0] + c, (1 - c) * u[0] * u[1] - s * u[2], (1 - c) * u[0] * u[2] + s * u[1]},
              {(1 - c) * u[1] * u[0] + s * u[2], (1 - c) * u[1] * u[1] + c, (1 - c) * u[1] * u[2] - s * u[0]},
              {(1 - c) * u[2] * u[0] - s * u[1], (1 - c) * u[2] * u[1] + s * u[0], (1 - c) * u[2] * u[2] + c}}};
    }
    }
    m = matmul3(r, m);
}

void resetextent()
{
    viewstate.extent[0] = viewstate.extent[1] = 99999;
    viewstate.extent[2] = viewstate.extent[3] = -99999;
}

void posturn(const Mat3& m, int mode)
{
    const int n = viewatoms.npoints();
    if (mode == 1) {
        for (int i = 1; i <= n; ++i) viewatoms.at(i).pos = matvec(m, viewatoms.at(i).pos);
        // Depth order: the slots holding shown entries are refilled with
        // those entries from the farthest (smallest Z) to the nearest;
        // hidden entries keep their slots.
        std::vector<int> slots, entries;
        for (int i = 1; i <= n; ++i) {
            const int k = viewatoms.at(i).order;
            if (k >= 1 && k <= n && viewatoms.at(k).radius >= 0) {
                slots.push_back(i);
                entries.push_back(k);
            }
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [](int a, int b) { return viewatoms.at(a).pos[2] < viewatoms.at(b).pos[2]; });
        for (std::size_t s = 0; s < slots.size(); ++s) viewatoms.at(slots[s]).order = entries[s];
    } else if (mode == 2) {
        for (int i = 1; i <= n; ++i) {
            const Viewentry& e = viewatoms.at(i);
            if (e.radius < 0) continue;
            if (i > viewatoms.ndisp && viewstate.celldraw <= 0) continue;
            const Vec3 p = matvec(m, e.pos);
            widen(viewstate.extent, p[0] - e.radius, p[1] - e.radius);
            widen(viewstate.extent, p[0] + e.radius, p[1] + e.radius);
        }
    }
}

void viewturn(int angle, int axis, Mat3& step)
{
    if (axis > 0) step = kUnit3;
    viewstate.angle = angle;
    viewstate.axis = std::abs(axis);
    rotmatrix(step);
    setvieworient(matmul3(step, vieworient()));
    resetextent();
    posturn(step, 1);
    if (viewstate.autofit != 0) viewfit();
}

void viewreset()
{
    resetextent();
    posturn(vieworient(), 1);
    viewfit();
}

void viewfit()
{
    // The atoms that count, and the cell corners while the cell is drawn
    // (so that the outline stays in the window); with no atom counting (all
    // hidden), the corners alone.
    std::vector<int> use;
    for (int i = 1; i <= viewatoms.ndisp; ++i)
        if (countsinfit(viewatoms.at(i))) use.push_back(i);
    if (use.empty() || viewstate.celldraw > 0)
        for (int i = viewatoms.cellbase() + 1; i <= viewatoms.npoints(); ++i) use.push_back(i);

    double ext[4] = {99999, 99999, -99999, -99999};
    for (int i : use) widen(ext, viewatoms.at(i).pos[0], viewatoms.at(i).pos[1]);
    if (!use.empty()) {
        const double mx = (ext[0] + ext[2]) / 2, my = (ext[1] + ext[3]) / 2;
        for (int i = 1; i <= viewatoms.npoints(); ++i) {
            viewatoms.at(i).pos[0] -= mx;
            viewatoms.at(i).pos[1] -= my;
        }
    }

    resetextent();
    for (int i : use) {
        const Viewentry& e = viewatoms.at(i);
        const double f = perspective(e.pos[2]);
        const double r = std::max(e.radius, 0.0);
        widen(viewstate.extent, (e.pos[0] - r) / f, (e.pos[1] - r) / f);
        widen(viewstate.extent, (e.pos[0] + r) / f, (e.pos[1] + r) / f);
    }
    if (use.empty()) {
        viewstate.extent[0] = viewstate.extent[1] = -0.5;
        viewstate.extent[2] = viewstate.extent[3] = 0.5;
    }
}

void viewzoom(int mode)
{
    const int* in = winstack.inner[winlevel];
    for (int k = 0; k < 4; ++k) viewstate.win[k] = in[k];
    viewstate.width = std::max(in[2] - in[0], 1);
    viewstate.height = std::max(in[3] - in[1], 1);
    viewstate.aspect = double(viewstate.width) / viewstate.height;
    // The viewer measures pixels from the current level's inner rectangle.
    plotxform.leftmargin = in[0];
    plotxform.bottommargin = 0;

    if (mode != 0) {
        double* e = viewstate.extent;
        if (mode != 2) {
            const double factor = mode == 5 ? 4 : 20;
            const double dx = (e[2] - e[0]) / factor, dy = (e[3] - e[1]) / factor;
            e[0] -= dx;
            e[2] += dx;
            e[1] -= dy;
            e[3] += dy;
        }
        const double xr = e[2] - e[0], yr = e[3] - e[1];
        if (xr > yr * viewstate.aspect) {
            const double grow = (xr / viewstate.aspect - yr) / 2;
            e[1] -= grow;
            e[3] += grow;
        } else {
            const double grow = (yr * viewstate.aspect - xr) / 2;
            e[0] -= grow;
            e[2] += grow;
        }
        if (mode == 4) return;
        std::copy(e, e + 4, viewstate.window);
    }
    const double* w = viewstate.window;
    winxform(w[0], w[1], w[2], w[3]);
    viewstate.pixsize[0] = (w[2] - w[0]) / viewstate.width;
    viewstate.pixsize[1] = (w[3] - w[1]) / viewstate.height;
}

void winxform(double x0, double y0, double x1, double y1)
{
    if (std::fabs(x1 - x0) < 1) {
        x0 -= 0.5;
        x1 += 0.5;
    }
    if (std::fabs(y1 - y0) < 1) {
        y0 -= 0.5;
        y1 += 0.5;
    }
    const int* in = winstack.inner[winlevel];
    plotxform.xscale = (in[2] - in[0]) / (x1 - x0);
    plotxform.yscale = (in[3] - in[1]) / (y1 - y0);
    plotxform.xoffset = plotxform.leftmargin / plotxform.xscale - x0;
    plotxform.yoffset = -y0 - plotxform.bottommargin / plotxform.yscale;
}

void viewproj()
{
    const int y2 = winstack.inner[winlevel][3];
    double sum = 0;
    int count = 0;
    for (int i = 1; i <= viewatoms.npoints(); ++i) {
        Viewentry& e = viewatoms.at(i);
        const double f = perspective(e.pos[2]);
        e.px = int(nint((e.pos[0] / f + plotxform.xoffset) * plotxform.xscale));
        e.py = int(y2 - plotxform.bottommargin - double(nint((e.pos[1] / f + plotxform.yoffset) * plotxform.yscale)));
        e.pr = int(nint(e.radius / f * plotxform.xscale));
        if (i <= viewatoms.ndisp && e.pr > 0) {
            sum += e.pr;
            ++count;
        }
    }
    plotxform.atomradius = count > 0 ? sum / count : 0;
}

void orientangle(double x, double y, double z)
{
    const double h = std::sqrt(x * x + y * y), len = std::sqrt(x * x + y * y + z * z);
    const double t = len > 0 ? h / len : 0;
    double angle = t >= 0.999 ? 90 : std::asin(t) * 180 / viewstate.pi;
    if (z < 0) angle = 180 - angle;
    viewstate.angle = angle;
    viewstate.axis = 4.0;
    viewstate.vecno = 1.0;
    viewstate.rvec[0] = {y, -x, 0};
    if (std::fabs(x) < 1e-5 && std::fabs(y) < 1e-5) viewstate.rvec[0][2] = 1.0;
}

void autoorient(Mat3& m, int, int)
{
    m = kUnit3;
    Mat3 w = kUnit3;
    rotmatrix(m);
    setvieworient(matmul3(m, vieworient()));
    posturn(m, 1);
    viewfit();
    viewzoom(4);

    // The turn about the viewing axis, in steps of 10 degrees, that gives
    // the narrowest picture; the first such angle wins.
    const double* e = viewstate.extent;
    double w0 = std::fabs(e[2] - e[0]);
    for (int k = 1; k <= 18; ++k) {
        viewstate.angle = 10.0 * k;
        viewstate.axis = 3;
        Mat3 turn = kUnit3;
        rotmatrix(turn);
        resetextent();
        posturn(turn, 2);
        viewzoom(4);
        const double wk = std::fabs(e[2] - e[0]);
        if (wk < w0) {
            w0 = wk;
            w = turn;
        }
    }
    resetextent();
    posturn(w, 1);
    setvieworient(matmul3(w, vieworient()));
    viewfit();
}
