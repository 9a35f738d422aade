#pragma once
// Starting a program and waiting for it with a time limit: the soak tool
// runs the built vardel on mutated projects this way. The program starts
// through posix_spawn with its argument list as given (never a shell, no
// command line built from a name), in its own process group, in a working
// directory of the caller's choice, with its standard output and error on
// files and with exactly the environment given.

#include <string>
#include <vector>

namespace platform {

struct SpawnRequest {
    std::string program;              // path of the executable
    std::vector<std::string> args;    // argv[1..]; argv[0] is the program path
    std::vector<std::string> env;     // "NAME=value" entries, the whole environment
    std::string workdir;              // working directory of the child
    std::string outfile, errfile;     // standard output and error (created, truncated)
    double seconds = 60;              // time limit; the group is killed past it
};

struct SpawnResult {
    enum Kind {
        exited,     // ended by itself: status holds its exit status
        signalled,  // ended by a signal: status holds the signal number
        timedout,   // killed at the time limit
        notstarted, // posix_spawn failed: status holds the error number
    } kind = notstarted;
    int status = 0;
    double elapsed = 0; // seconds from the start to the end of the wait
};

SpawnResult spawnwait(const SpawnRequest& request);

} // namespace platform
