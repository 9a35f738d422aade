#pragma once
// The choice dialog: one option button a text and an OK/Cancel row.

#include <string>
#include <vector>

// "Make your choice ...": option i for text i, sel on at entry; result
// n + 1 for OK (sel the option chosen), n + 2 for Cancel (sel as at entry),
// kEvRedraw when the wait asked for a redraw.
void choicedlg(int x, int y, const std::vector<std::string>& text, int n, int& sel, int& result);
