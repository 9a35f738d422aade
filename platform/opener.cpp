/*
 * Starts a program on a path and leaves a detached thread to collect its exit status. The counters
 * under reapmutex link the two sides: openurl() raises them, reap() settles them and signals, and
 * the two waiting functions watch them with a time limit.
 */
#include "platform/opener.hpp"

#include "platform/display.hpp"

#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

std::mutex reapmutex;
std::condition_variable reapdone;
int running = 0;
int startedlast = 0, reapedlast = 0; // numbers of the openers started and of the last one reaped
int lastexit = 0;                    // the exit status of that one

void reap(pid_t pid, int number)
{
    int st = 0;
    pid_t r = -1;
    do {
        r = waitpid(pid, &st, 0);
    } while (r < 0 && errno == EINTR);
    int code = -1;
    // Death by signal 9 gives 128 + 9 = 137; -1 means no status was obtained.
    if (r == pid) code = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
    // Logged before running drops, so openerswait() cannot report the end ahead of this call.
    logevent("open-url-exit " + std::to_string(code));
    const std::lock_guard<std::mutex> lock(reapmutex);
    --running;
    // An older opener ending late must not overwrite the status of the newest.
    if (number == startedlast) {
        reapedlast = number;
        lastexit = code;
    }
    reapdone.notify_all();
}

} // namespace

Openresult openurl(const std::string& path)
{
    logevent("open-url " + path);
    const char* env = std::getenv("VARDEL_OPENER");
    const bool named = env != nullptr && *env != '\0';
    // An empty VARDEL_OPENER counts as unset. The default result says ok, but not started.
    if (!named && display() == Display::headless) return {};
    std::string opener = named ? env : "xdg-open";
    std::string arg = path;
    char* argv[] = {opener.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) return {false, opener + ": " + std::strerror(rc), false, opener};
    int number = 0;
    {
        // Counted before the thread exists, so reap() cannot decrement first.
        const std::lock_guard<std::mutex> lock(reapmutex);
        ++running;
        number = ++startedlast;
    }
    std::thread(reap, pid, number).detach();
    return {true, "", true, opener};
}

bool openerswait(int ms)
{
    std::unique_lock<std::mutex> lock(reapmutex);
    return reapdone.wait_for(lock, std::chrono::milliseconds(ms), [] { return running == 0; });
}

std::optional<int> openerexit(int ms)
{
    std::unique_lock<std::mutex> lock(reapmutex);
    if (!reapdone.wait_for(lock, std::chrono::milliseconds(ms), [] { return reapedlast == startedlast; }))
        return std::nullopt;
    return lastexit;
}

} // namespace platform
