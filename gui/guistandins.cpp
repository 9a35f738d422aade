// Stand-ins of the dialogs and plot tools of the entry table: each draws
// nothing and returns its dialog's cancel status. An owner replaces one
// routine by deleting it here and defining it in its own file.
#include "gui/guistandins.hpp"

void newproject(int, std::string&, int& status) { status = 2; }

void loaddlg(int, int, std::string&, std::string&, std::string&, int& status) { status = 2; }

void oldprojdlg(int, int, std::string&, std::string&, std::string&, int& status) { status = 2; }

void projreread(const std::string&, std::array<std::string, 4>&, int& status) { status = -1; }

void plotoptdlg(int, int, const std::vector<std::string>&, int, std::array<int, 8>&, const std::array<int, 8>&,
                int& status)
{
    status = 2;
}

void restrictdlg(int, int, int& status) { status = 2; }

void reflistdlg(int, const std::string&, int& status) { status = 2; }

void prefordlg(int, int, int& status) { status = 2; }

void distlimdlg(int, int, int&, int&, int&, int& status) { status = 2; }

void hklpick(int) {}

void bkgeditor(double&, double&, double&, int) {}

void fwhmplot(int) {}

void rangedlg(double&, double&, double&, std::array<int, 8>&, int& status) { status = 5; }

void singlepkdlg(double&, double&, double&, std::array<int, 8>&, int& status, int& changed)
{
    status = 2;
    changed = 0;
}

void addphase(int, int, int& status) { status = 2; }

void editphase(int, int, int& status) { status = 2; }

void delphase(int, int, int& status) { status = 2; }

void icsdimport(int, int, int& status) { status = 2; }

void csdimport(int, int, int& status) { status = 2; }
