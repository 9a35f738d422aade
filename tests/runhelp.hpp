#pragma once
// Running the built vardel program in a fresh scratch directory whose home
// directory (VARDEL_HOME) is a copy of the shipped data files, and reading
// back what it wrote.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "stophelp.hpp"
#include "filehelp.hpp"
#include "tmpdir.hpp"
namespace runhelp {

namespace fs = std::filesystem;

using filehelp::linesof;
using filehelp::slurp;
using filehelp::writefile;

// A fresh scratch directory, removed with everything in it at the end.
class Scratch {
public:
    Scratch()
    {
        path_ = tmpdir::makescratch("vardel-");
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct Outcome {
    int exitcode = -1;
    std::string out; // standard output
    std::vector<std::string> outlines;
};

// A scratch directory: work/ is the current directory of the run, home/ the
// home directory with the data files.
struct Sandbox {
    fs::path root, work, home;

    Sandbox()
    {
        root = tmpdir::makescratch("vardel-");
        work = root / "work";
        home = root / "home";
        fs::create_directories(work);
        fs::create_directories(home);
        const fs::path data = fs::path(VARDEL_SOURCE_DIR) / "data";
        if (fs::exists(data / "Belvoro.anm")) fs::copy_file(data / "Belvoro.anm", home / "Belvoro.anm");
        for (const char* name : {"Belvoro.xen", "BelvoroV.pal", "Vardel.htm"}) {
            if (fs::exists(data / name))
                fs::copy_file(data / name, home / name);
            else
                writefile(home / name, std::string(name) == "Belvoro.xen" ? "12.96 placeholder\n" : "\n");
        }
    }
    ~Sandbox()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The user's configuration folder of the runs (XDG_CONFIG_HOME) and a
    // file of the program's there.
    fs::path userconfig() const { return root / "config"; }
    fs::path userfile(const std::string& name) const { return userconfig() / "vardel" / name; }

    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    void project(const std::string& name, const std::vector<std::string>& lines) const
    {
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        writefile(work / name, text);
    }

    // Runs body in a child process whose current directory is work/ and
    // whose standard output goes to a file; body must end the process.
    Outcome fork(const std::function<void()>& body, const fs::path& homedir) const
    {
        const fs::path outfile = root / "stdout.txt";
        // The child gets copies of this process's buffers: what stdout and
        // the open units still hold would be written a second time by the
        // child, the stdout part into the child's output.
        std::fflush(nullptr);
        recio::flushall();
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(outfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::close(fd);
            if (::chdir(work.c_str()) != 0) _exit(97);
            ::setenv("VARDEL_HOME", homedir.c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", userconfig().c_str(), 1);
            asmain(body); // a stop ends the child as it ends the program
            _exit(98);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        Outcome o;
        o.exitcode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        o.out = slurp(outfile);
        o.outlines = linesof(outfile);
        return o;
    }

    Outcome run(const std::vector<std::string>& args) const { return runwith(args, home); }

    Outcome runwith(const std::vector<std::string>& args, const fs::path& homedir) const
    {
        return fork([&] { execprogram(args); }, homedir);
    }

    // In a forked child: replaces it by the program on args (exit 99 when
    // the program cannot be started).
    [[noreturn]] static void execprogram(const std::vector<std::string>& args)
    {
        std::vector<std::string> full{VARDEL_BINARY};
        full.insert(full.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : full) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(VARDEL_BINARY, argv.data());
        _exit(99);
    }

    std::vector<std::string> listing(const std::string& name) const { return linesof(work / name); }
};

// True when one of the lines equals line.
inline bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    for (const auto& l : lines)
        if (l == line) return true;
    return false;
}

// Index of the first line equal to text, or -1.
inline int indexof(const std::vector<std::string>& lines, const std::string& text)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == text) return static_cast<int>(i);
    return -1;
}

// The lines against tests/golden/NAME.
inline void expectgolden(const std::vector<std::string>& lines, const std::string& name)
{
    EXPECT_EQ(lines, linesof(fs::path(VARDEL_SOURCE_DIR) / "tests" / "golden" / name));
}

} // namespace runhelp
