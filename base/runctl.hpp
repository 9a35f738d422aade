#pragma once
// Run control: the main program's life cycle (start-up, the loop over
// projects, the end of the run) and the shared words it owns: fixed unit
// numbers, program and window modes, the installation paths and the words
// through which the main program talks to the workflow controller.

#include <string>
#include <vector>

// Fixed unit numbers and the two words of direct access.
struct Unitnos {
    int project = 5;    // project (command) file
    int listing = 6;    // listing
    int bsf = 30;       // binary structure file
    int aux = 41;       // configuration, project writing, form-factor and palette files
    int datafile = 34;  // pattern, parameter and external-intensity files
    int rewrite = 32;   // configuration rewrite, directive-queue scratch, sibling plot file
    int cfgcopy = 35;   // scratch copy of the configuration file
    int extra33 = 33;
    int extscratch = 31; // direct-access scratch of the external reflections
    int refl[3] = {80, 81, 82}; // reflection-list files
    int recwords = 512; // four-byte words in one direct-access record
    int reclen = 512;   // record-length value of every direct-access open, set by reclenprobe
};
inline Unitnos unitnos;

inline int progmode = 3; // 3 for this program
inline int winmode = 1;  // 1 interactive window, 0 unattended
inline int grafopen = 0; // 1 while the graphics window is open
inline int winflag = 1;  // 1 interactive start, -1 project named on the command line
inline int jobopen = 0;  // 1 once a project's files are open

// Graphics window size requested by "%window" and the backing-store request
// that "%save" clears; read by the graphics start.
struct Graphwin {
    int width = 720;
    int height = 490;
    int backstore = 2;
};
inline Graphwin graphwin;

// Words between the main program and the workflow controller.
struct Runvars {
    int waitflag = 0; // -1 when the user confirmed Exit
    int plotmode = 0;
    int step = 0;     // prompt step, 0 for the stage-0 prompt
    int action = 0;   // run status and action code of the wait
    std::string linebuf = std::string(256, ' '); // command reader's line, later the end line
    std::string msgtext = std::string(200, ' ');
};
inline Runvars runvars;

// Installation paths. The home directory holds the form-factor, palette and
// help files and the configuration file; the job directory is the current
// directory at start-up.
struct Instpaths {
    std::string homedir; // with its trailing "/"
    std::string jobdir;
    std::string cfgpath;  // home directory + "BelvoroV.cfg"
    std::string helpfile; // "Vardel.htm", then with the home directory in front
    std::string formfile; // "Belvoro.xen", likewise
    std::string palfile;  // "BelvoroV.pal", likewise
    std::string scafile;  // "scafact.dat", not prefixed
};
inline Instpaths instpaths;

// Reflection-list files written in this run; the end of the run deletes them.
inline std::vector<std::string> reflwritten;

// Puts every word above back to its value at program start.
inline void runctlreset()
{
    unitnos = Unitnos{};
    progmode = 3;
    winmode = 1;
    grafopen = 0;
    winflag = 1;
    jobopen = 0;
    graphwin = Graphwin{};
    runvars = Runvars{};
    instpaths = Instpaths{};
    reflwritten.clear();
}

// The whole run; ends the process with the stop text "OK" (status 0) or
// "ERROR" (status 1). args[0] is the program path.
[[noreturn]] void mainprog(const std::vector<std::string>& args);

void reclenprobe();
void cfgfile();
void instfiles(int& status);
void cmdargs(const std::vector<std::string>& args);
void openjob(int& status);
// Old Project: reopens the binary structure file of jobfiles 1 (as it is,
// never extended) and the listing of jobfiles 15.
void restartproj(int& status);
void cfgremember(const std::string& inname, const std::string& lstname);
void runson();
void dasummary();

// The home directory: the current directory when it holds "Belvoro.xen",
// else $VARDEL_HOME, else the folder "data" beside the executable.
std::string findhome(const std::string& argv0);

// Root of a path: the path without the extension of its file-name part.
std::string pathroot(const std::string& path);
// True when the file-name part of path holds a ".".
bool hasextension(const std::string& path);
