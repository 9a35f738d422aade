#pragma once
// File chooser, text browser, help display in the web browser, window-size
// dialog and image saver of the graphics layer.

#include <string>
#include <string_view>

// Modal file selection; status 2 when cancelled (always while the window is
// closed). The chosen directory and name come back in dir and chosen.
void filechooser(char mode, std::string& dir, std::string_view name, std::string_view filter,
                 std::string& chosen, const std::string* types, int ntypes, int flags1,
                 std::string_view prompt, int flags2, int& status);

// Text browser of a file on unit (source 5: the listing).
void Browser(int unit, std::string_view title);

// Shows an address or file in the system web browser.
void showurl(std::string_view address);

// Window-size dialog; status 10 when a new size was applied.
void resizewin(int step, int& status);

// Hard-copy dialog writing a BMP image of the plot.
void saveimage(int& status);

// The help viewer on the help file; returns when it is closed.
void helpview();

// Redraw block of the image saver.
struct Imgredraw {
    int first = 0, last = 0;
    double tthmin = 0, tthmax = 0, ymax = 0;
    int yaxis = 0;
};
inline Imgredraw imgredraw;
