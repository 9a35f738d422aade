#include "plot/pointinfo.hpp"

// Until the plot tools are built the box is never shown.
void pointinfo(int, int, int) {}
