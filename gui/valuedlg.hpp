#pragma once
// The value dialog: one value set with a horizontal slider on the
// horizontal slot of scrollstate (minimum, maximum, value, step and page
// prepared by the caller), shown as "(f10.3)" in a box above the bar.

#include <string_view>

// result 1 "  OK", 2 "Cancel", unchanged when the wait reported -12. The
// slot keeps the value the slider was left at, also after "Cancel".
void valuedialog(int x1, int y1, int x2, int y2, std::string_view title, std::string_view label, int& result);
