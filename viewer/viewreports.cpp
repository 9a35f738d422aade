#include "viewer/viewreports.hpp"

// Until the viewer's scene is built both reports are empty.
void atomlist() {}
void GenInfo() {}
