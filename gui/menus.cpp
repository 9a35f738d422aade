#include "gui/menus.hpp"

void menubar(int /*menu*/, int& item) { item = -1; }
void menudraw(int, int) {}
void menuenable() {}
void slider(int, int, int, double, double&) {}
