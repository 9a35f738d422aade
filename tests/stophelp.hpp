#pragma once
// Death tests of the run's stops: the statement runs as the main program runs
// the program, so a stop writes its text on standard output and the child
// exits with the stop's status.

#include <cstdlib>

#include "platform/display.hpp"
#include "platform/recio.hpp"

template <class F>
void asmain(F&& f)
{
    try {
        f();
    } catch (const recio::Stop& s) {
        platform::shutdown();
        recio::writestop(s);
        std::exit(s.status);
    }
}
