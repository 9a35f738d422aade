/*
 * Merges raw events from any thread into two FIFOs under one mutex and hands them out one at a
 * time, the key FIFO first. Pushing wakes a blocked waiter; polling an empty queue publishes the
 * canvas and, in headless mode, runs the installed hook, which may push events itself. The mutex
 * is therefore released around those calls.
 */
#include "platform/input.hpp"

#include "platform/display.hpp"
#include "platform/hooks.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>

namespace platform {

namespace {

struct Queue {
    std::mutex m;
    std::condition_variable cv;
    std::deque<RawEvent> keys, mouse;
    int down = 0; // button held, 0 none
    int lastx = 0, lasty = 0;
};
Queue q;
Hook emptyinput = nullptr;

// The caller must hold q.m. Close and Resize share the key FIFO, so they too overtake waiting
// mouse events.
bool takelocked(RawEvent& e)
{
    if (!q.keys.empty()) {
        e = q.keys.front();
        q.keys.pop_front();
        return true;
    }
    if (!q.mouse.empty()) {
        e = q.mouse.front();
        q.mouse.pop_front();
        return true;
    }
    return false;
}

} // namespace

void pushinput(const RawEvent& e)
{
    {
        std::lock_guard lock(q.m);
        switch (e.kind) {
        case RawEvent::Char:
        case RawEvent::Nav:
        case RawEvent::Close:
            q.keys.push_back(e);
            break;
        // Only a move at the very back is overwritten; move, press, move keeps all three, so the
        // press stays in its place.
        case RawEvent::Move:
            q.lastx = e.x;
            q.lasty = e.y;
            if (!q.mouse.empty() && q.mouse.back().kind == RawEvent::Move)
                q.mouse.back() = e;
            else
                q.mouse.push_back(e);
            break;
        case RawEvent::Press:
            q.lastx = e.x;
            q.lasty = e.y;
            q.down = e.button;
            q.mouse.push_back(e);
            break;
        case RawEvent::Release:
            q.lastx = e.x;
            q.lasty = e.y;
            q.down = 0;
            q.mouse.push_back(e);
            break;
        // A press of button 1 at (10,20) yields Release at (10,20), then FocusLost. Clearing down
        // keeps a second FocusLost from adding another Release.
        case RawEvent::FocusLost:
            // A release outside the window never comes: end the press here.
            if (q.down) q.mouse.push_back({RawEvent::Release, 0, q.lastx, q.lasty, q.down});
            q.down = 0;
            q.mouse.push_back(e);
            break;
        // The newer size goes to the back, behind keys queued since the old one.
        case RawEvent::Resize: {
            const auto old = std::find_if(q.keys.begin(), q.keys.end(), [](const RawEvent& k) { return k.kind == RawEvent::Resize; });
            if (old != q.keys.end()) q.keys.erase(old);
            q.keys.push_back(e);
            break;
        }
        case RawEvent::None:
            return;
        }
    }
    q.cv.notify_all();
}

bool poll(RawEvent& e)
{
    {
        std::lock_guard lock(q.m);
        if (takelocked(e)) return true;
    }
    publish();
    // Runs unlocked: std::mutex is not recursive, and a hook calling pushinput() would lock it
    // again.
    if (display() == Display::headless && emptyinput) emptyinput();
    std::lock_guard lock(q.m);
    return takelocked(e);
}

bool waitinput(int maxhundredths)
{
    if (display() == Display::headless) {
        {
            std::lock_guard lock(q.m);
            if (!q.keys.empty() || !q.mouse.empty()) return true;
        }
        if (emptyinput) emptyinput();
        std::lock_guard lock(q.m);
        return !q.keys.empty() || !q.mouse.empty();
    }
    std::unique_lock lock(q.m);
    // Hundredths become milliseconds, 5 giving 50, and a negative limit counts as 0. The predicate
    // guards against spurious wakeups.
    return q.cv.wait_for(lock, std::chrono::milliseconds(10LL * (maxhundredths < 0 ? 0 : maxhundredths)),
                         [] { return !q.keys.empty() || !q.mouse.empty(); });
}

bool inputpending()
{
    std::lock_guard lock(q.m);
    return !q.keys.empty() || !q.mouse.empty();
}

void clearinput()
{
    std::lock_guard lock(q.m);
    q.keys.clear();
    q.mouse.clear();
    q.down = 0;
}

void displaylost(std::string_view why)
{
    logevent("display lost");
    std::fprintf(stderr, "vardel: %.*s; the run ends\n", static_cast<int>(why.size()), why.data());
    pushinput({RawEvent::Close, 1});
}

void onemptyinput(Hook h) { emptyinput = h; }

namespace {
// Registers clearinput() during static initialisation; q is defined earlier in the same unit, so
// it is constructed first.
[[maybe_unused]] const bool installed = (ondisplayreset(clearinput), true);
} // namespace

} // namespace platform
