// Stand-in for the directive queue until the interactive workflow provides
// it: nothing is inserted.
#include "control/dirqueue.hpp"

void savedirq(int& counter, int& status)
{
    counter = 0;
    status = 0;
}
void queuedir(int&, std::string_view, int, int, int& status) { status = 0; }
void loaddirq(int, int) {}
