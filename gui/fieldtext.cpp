// Texts of the parameter dialogs: writing values into fields and reading
// back what the user changed.

#include "gui/fieldtext.hpp"

#include "gui/gwin.hpp"
#include "gui/msgbox.hpp"
#include "base/texthelp.hpp"
#include "platform/recio.hpp"

#include <cstdlib>
#include <string>

std::string ftext(double v, int w, int d, int len)
{
    // The formatted write fills the string in place, so it must already be w characters long;
    // padding to len comes after it, and a len below w cuts nothing.
    std::string t(static_cast<std::size_t>(w), ' ');
    recio::writestr(t, "(f" + std::to_string(w) + "." + std::to_string(d) + ")", {v});
    if (len > w) t.resize(static_cast<std::size_t>(len), ' ');
    return t;
}

std::string itext(int n, int w, int len)
{
    std::string t(static_cast<std::size_t>(w), ' ');
    recio::writestr(t, "(i" + std::to_string(w) + ")", {n});
    if (len > w) t.resize(static_cast<std::size_t>(len), ' ');
    return t;
}

bool numtext(std::string_view text)
{
    std::size_t a = text.find_first_not_of(' ');
    // A blank field counts as valid, so clearing a number is a change that is accepted.
    if (a == std::string_view::npos) return true;
    const std::size_t b = text.find_last_not_of(' ');
    const std::string_view t = text.substr(a, b - a + 1);
    int digits = 0, points = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else if (c != '-' || i != 0)
            return false;
    }
    // The sign is accepted only at index 0 of the trimmed text: "-1.5" passes, "1-5" and "1e3"
    // fail in the loop, and "-" or "." alone fails here for want of a digit.
    return digits > 0 && points <= 1;
}

void notnumber(int phase, std::string_view label, std::string_view text)
{
    std::string m;
    if (phase > 0) m = "Phase #" + itext(phase, 3, 0) + ", ";
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    m += std::string(label) + " " + std::string(t) + " is not a number. It will be ignored.";
    int result = 0;
    msgbox("W A R N I N G ...", m, 0, result);
}

bool fieldchanged(std::string_view text, std::string_view orig)
{
    // Only the ends are trimmed, so an added leading blank already counts as a change.
    return text.substr(0, static_cast<std::size_t>(trimlen(text))) !=
           orig.substr(0, static_cast<std::size_t>(trimlen(orig)));
}

bool takefield(std::string_view text, std::string_view orig, double& value, int phase, std::string_view label)
{
    // This test must come first: the asterisks of a value too wide for its field would fail
    // numtext and raise the warning although nobody typed them.
    if (!fieldchanged(text, orig)) return false;
    if (!numtext(text)) {
        notnumber(phase, label, text);
        return false;
    }
    value = str2real(text);
    return true;
}

Fieldspot fieldspot(int x, int y, int w)
{
    Fieldspot s;
    s.tx = x + lineheight / 2;
    s.ty = static_cast<int>(y + (lineheight - fontcell.height) * 0.5);
    // With w = -100 and a line height of 20 the text width is 100 + 10 - 3 = 107.
    s.tw = std::abs(w) + lineheight / 2 - 3;
    return s;
}
