// Stand-ins of the dialogs and plot tools of the entry table: each draws
// nothing and returns its dialog's cancel status. An owner replaces one
// routine by deleting it here and defining it in its own file.
#include "gui/guistandins.hpp"

void modeldialog(int, int, int& status) { status = 2; }
