#pragma once
// The dialogs and plot tools that the workflow controller opens through the
// entry table (gui/guisvc.hpp). Each routine is defined by the dialog or tool
// that owns it; until it exists, gui/guistandins.cpp holds a stand-in that
// draws nothing and answers as if the user had cancelled.

#include <array>
#include <string>
#include <vector>

// Project dialogs: status 2 when cancelled; New returns -2 after writing a
// project file to run, Load and Old Project 1 when accepted.
void newproject(int mode, std::string& name, int& status);
void loaddlg(int x, int y, std::string& name1, std::string& name2, std::string& name3, int& status);
void oldprojdlg(int x, int y, std::string& name1, std::string& name2, std::string& name3, int& status);
// Modify of the Load dialog: status < 0 when the project file was not read.
void projreread(const std::string& name, std::array<std::string, 4>& dirs, int& status);

// Plot options (1 OK), restrictions, reflection-list copy, preferred
// orientations, distance and angle limits (1 OK, 2 Cancel).
void plotoptdlg(int x, int y, const std::vector<std::string>& labels, int count, std::array<int, 8>& switches,
                const std::array<int, 8>& enabled, int& status);
void restrictdlg(int x, int y, int& status);
void reflistdlg(int kind, const std::string& title, int& status);
void prefordlg(int width, int height, int& status);
void distlimdlg(int x, int y, int& distsw, int& angsw, int& phase, int& status);

// Plot tools (zoomtool, plotscale, xaxis and refticks are the plot's own,
// plot/zoomtool.hpp and plot/patplot.hpp). rangedlg: 3 whole pattern, 4 new
// limits, 5 Cancel. singlepkdlg: 1 OK, 2 Cancel; changed 1 when an interval
// changed.
void hklpick(int mode);
void bkgeditor(double& tmin, double& tmax, double& ymax, int picksize);
void fwhmplot(int kind);
void rangedlg(double& tmin, double& tmax, double& ymax, std::array<int, 8>& switches, int& status);
void singlepkdlg(double& tmin, double& tmax, double& ymax, std::array<int, 8>& switches, int& status,
                 int& changed);

// The phase-file tools.
void addphase(int x, int y, int& status);
void editphase(int x, int y, int& status);
void delphase(int x, int y, int& status);
void icsdimport(int x, int y, int& status);
void csdimport(int x, int y, int& status);
