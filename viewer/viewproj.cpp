#include "viewer/viewproj.hpp"

// Until the viewer's scene is built there is no picture to move.
void viewfit() {}
void viewzoom(int) {}
void viewproj() {}
