/*
 * Empty bodies for the dialogs; only the chooser and the image saver report back, with status 2
 * and 0.
 */
#include "gui/files.hpp"

void filechooser(char, std::string&, std::string_view, std::string_view, std::string&,
                 const std::string*, int, int, std::string_view, int, int& status)
{
    status = 2;
}

void Browser(int, std::string_view) {}
void showurl(std::string_view) {}
void saveimage(int& status) { status = 0; }
void helpview() {}
