// The table of anomalous-scattering terms over wavelength.

#include "store/anomtable.hpp"

#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "platform/recio.hpp"

#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

namespace {

// The blank-separated items of a line (a trailing carriage return dropped).
std::vector<std::string_view> items(std::string_view line)
{
    // The items are views into the caller's line and become invalid when the next line is read
    // into it.
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t b = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        // Blanks at the end of the line leave i equal to b, and no empty item is added.
        if (i > b) out.push_back(line.substr(b, i - b));
    }
    return out;
}

bool number(std::string_view s, double& v)
{
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    // The whole item must be used up: in fixed format "1.5e3" stops at the e and is refused. The
    // finite test is needed because from_chars also accepts "inf" and "nan".
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(v);
}

bool integer(std::string_view s, int& v)
{
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

struct Row {
    double lambda, fp, fpp, murho;
};

// The terms at lambda from the rows of one element (lambda rising), or
// false when lambda lies outside them.
bool interpolate(const std::vector<Row>& rows, double lambda, AnomTerms& t)
{
    // Both end wavelengths are included; nothing is extrapolated. Returning on empty rows also
    // keeps rows.size() - 1 below from wrapping around.
    if (rows.empty() || lambda < rows.front().lambda || lambda > rows.back().lambda) return false;
    std::size_t k = 1;
    while (k < rows.size() - 1 && rows[k].lambda < lambda) ++k;
    // A single row matches only its own wavelength. It must return here because k is 1 and rows[k]
    // would lie past the end.
    if (rows.size() == 1) {
        t = {rows[0].fp, rows[0].fpp, rows[0].murho};
        return true;
    }
    const Row& a = rows[k - 1];
    const Row& b = rows[k];
    // Between rows at 1.0 and 2.0, a wavelength of 1.4142 gives f = 0.5, so fp values -2 and -1
    // give -1.5. anomterms admits only positive, strictly rising wavelengths, which keeps the
    // logarithms defined and the divisor above zero.
    const double f = std::log(lambda / a.lambda) / std::log(b.lambda / a.lambda);
    t.fp = a.fp + f * (b.fp - a.fp);
    t.fpp = a.fpp + f * (b.fpp - a.fpp);
    t.murho = a.murho + f * (b.murho - a.murho);
    return true;
}

} // namespace

// The window is inclusive on both sides: 1.5406 is inside, 1.5418 is not.
bool atcukalpha1(double lambda) { return std::abs(lambda - kCuKalpha1) <= kCuKalpha1Window; }

std::string anomfile()
{
    const std::string form(rtrim(instpaths.formfile));
    const std::size_t slash = form.rfind('/');
    // The slash is kept, so "data/form.dat" gives "data/Belvoro.anm"; a name without a slash gives
    // the bare table name.
    return (slash == std::string::npos ? std::string() : form.substr(0, slash + 1)) + "Belvoro.anm";
}

// Goes through the table once, element by element, and stops as soon as every entry of z has its
// terms. After a failure, terms may already hold results for elements found earlier.
int anomterms(int unit, const std::string& file, double lambda, std::span<const int> z,
              std::span<AnomTerms> terms)
{
    int ierr = 0;
    if (opnseq(unit, file, 0, 2, 1, ierr) != 0) {
        msgreport(-1, " File not found, file is " + file, 1);
        return -1;
    }
    int lineno = 0;
    // Closes the unit before reporting, so errors after a successful open can return through here
    // without leaving it open.
    auto fail = [&](const std::string& text) {
        recio::closeunit(unit);
        msgreport(-1, text, 1);
        return -1;
    };
    auto badline = [&]() {
        return fail(" Bad line " + std::to_string(lineno) + " in the anomalous-scattering table " + file);
    };
    // Kept per position of z, not per element: for z = 26, 26, 8 the element 26 raises ndone by 2.
    std::vector<bool> done(z.size(), false);
    std::size_t ndone = 0;
    std::string line;
    // The next line that is not a comment; false at the end of the file.
    auto next = [&]() {
        while (recio::readline(unit, line).ok()) {
            // Comment lines are counted too, so an error message gives the true line number. A
            // blank line is not skipped and fails as a bad line where a header or a needed row is
            // expected.
            ++lineno;
            if (line.empty() || line[0] != '#') return true;
        }
        return false;
    };
    if (!recio::readline(unit, line).ok()) return fail(" Possible file corrupted. File is " + file);
    lineno = 1;
    std::vector<Row> rows;
    // The count is tested first, so nothing is read past the last element needed, and an empty z
    // reads only the title.
    while (ndone < z.size() && next()) {
        const std::vector<std::string_view> head = items(line);
        int atno = 0, nrows = 0;
        // The item count is tested first because the later tests index head. The numbers are
        // copied out here, before reading a row replaces the line that head points into.
        if (head.size() != 4 || head[0] != "z" || !integer(head[1], atno) || !integer(head[3], nrows) ||
            nrows < 1)
            return badline();
        bool wanted = false;
        for (int w : z) wanted = wanted || w == atno;
        rows.clear();
        for (int r = 0; r < nrows; ++r) {
            if (!next()) return fail(" The anomalous-scattering table ends inside the rows of atomic number " +
                                     std::to_string(atno) + ": " + file);
            // Rows of other elements are read only to reach the next header; their contents are
            // not checked.
            if (!wanted) continue;
            const std::vector<std::string_view> v = items(line);
            Row row{};
            if (v.size() != 4 || !number(v[0], row.lambda) || !number(v[1], row.fp) || !number(v[2], row.fpp) ||
                !number(v[3], row.murho) || row.lambda <= 0 || (!rows.empty() && row.lambda <= rows.back().lambda))
                return badline();
            rows.push_back(row);
        }
        if (!wanted) continue;
        AnomTerms t;
        if (!interpolate(rows, lambda, t)) {
            std::ostringstream s;
            s << " Wavelength " << lambda << " A is outside the anomalous-scattering table of atomic number "
              << atno << ": " << file;
            return fail(s.str());
        }
        for (std::size_t i = 0; i < z.size(); ++i)
            if (z[i] == atno && !done[i]) {
                terms[i] = t;
                done[i] = true;
                ++ndone;
            }
    }
    // Closed before the check for missing elements, because that check returns without going
    // through fail.
    recio::closeunit(unit);
    for (std::size_t i = 0; i < z.size(); ++i)
        if (!done[i]) {
            msgreport(-1, " Atomic number " + std::to_string(z[i]) + " is not in the anomalous-scattering table " +
                              file, 1);
            return -1;
        }
    return 0;
}
