// posix_spawn and a timed wait for one child process.

#include "platform/spawn_wait.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace platform {

namespace {

// The result points into the given strings, so they must outlive it and stay unmodified while it
// is in use. The closing null pointer is the end mark that posix_spawn expects of both lists.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

SpawnResult spawnwait(const SpawnRequest& rq)
{
    SpawnResult r;
    std::vector<std::string> argv{rq.program};
    argv.insert(argv.end(), rq.args.begin(), rq.args.end());
    std::vector<std::string> env = rq.env;
    std::vector<char*> argp = pointers(argv), envp = pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // File actions run in the order they were added, so relative outfile and errfile paths are
    // resolved inside workdir.
    if (!rq.workdir.empty()) posix_spawn_file_actions_addchdir_np(&actions, rq.workdir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, rq.outfile.empty() ? "/dev/null" : rq.outfile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, rq.errfile.empty() ? "/dev/null" : rq.errfile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0); // its own group: a time-out ends it and its children

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int err = posix_spawn(&pid, rq.program.c_str(), &actions, &attr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns the error number itself instead of setting errno; elapsed stays 0 here.
    if (err != 0) {
        r.kind = SpawnResult::notstarted;
        r.status = err;
        return r;
    }

    auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    int wstatus = 0;
    for (;;) {
        // WNOHANG makes this a poll: 0 means the child is still running, and its pid means it has
        // ended and been reaped.
        const pid_t w = ::waitpid(pid, &wstatus, WNOHANG);
        if (w == pid) break;
        // An interrupted call is simply tried again on the next round.
        if (w < 0 && errno != EINTR) {
            r.kind = SpawnResult::notstarted;
            r.status = errno;
            r.elapsed = since();
            return r;
        }
        // Tested after the poll, so a child already found ended counts as ended even if the limit
        // has just passed. The negative pid addresses the whole process group, and the blocking
        // wait then reaps the child so that no zombie remains.
        if (since() > rq.seconds) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &wstatus, 0);
            r.kind = SpawnResult::timedout;
            r.elapsed = since();
            return r;
        }
        // The pause keeps the loop from spinning; the measured time can therefore run about 5 ms
        // or more past the child's real end.
        const timespec pause{0, 5'000'000}; // 5 ms
        ::nanosleep(&pause, nullptr);
    }
    r.elapsed = since();
    if (WIFEXITED(wstatus)) {
        r.kind = SpawnResult::exited;
        r.status = WEXITSTATUS(wstatus);
    } else {
        r.kind = SpawnResult::signalled;
        r.status = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    }
    return r;
}

} // namespace platform
