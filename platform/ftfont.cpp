#include "platform/ftfont.hpp"

namespace platform {

bool ftstart() { return false; }
std::vector<std::string> ftfamilies() { return {}; }
bool ftselect(const std::string&, int, int, bool) { return false; }
Fontinfo ftinfo() { return {}; }
int fttextwidth(std::string_view) { return 0; }
void ftdrawtext(Canvas&, int, int, std::string_view, int) {}

} // namespace platform
