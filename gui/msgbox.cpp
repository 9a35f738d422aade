#include "gui/msgbox.hpp"

#include "control/listing.hpp"

#include <algorithm>

void msgbox(std::string_view, std::string_view, int, int& result) { result = 0; }
void msgboxat(std::string_view, std::string_view, int, int& result) { result = 0; }
void msgpanel(std::string_view) {}
void msgpanelclose() {}

void msglistline(int code, int width, std::string& line, std::string_view text)
{
    const std::string_view t = rtrim(text);
    const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    std::string field(w, ' ');
    const int len = static_cast<int>(t.size());
    const int start = len >= width ? 0 : (width - len) / 2;
    field.replace(static_cast<std::size_t>(start),
                  std::min(t.size(), w - static_cast<std::size_t>(start)), t.substr(0, w - start));
    if (line.size() < w) line.resize(w, ' ');
    line.replace(0, w, field);
    if (code != 2222) listline("  *" + field + "*");
}
