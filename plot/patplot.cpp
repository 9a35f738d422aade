#include "plot/patplot.hpp"

void plotlogo() {}

// Until the plot is built nothing is drawn and the window stays as it is.
void patplot(int, int&, int&, double, double, double&, int) {}
