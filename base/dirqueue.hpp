#pragma once
// The directive queue: inserts generated commands and directive lines into
// `cmdlist` right after the command being dispatched. Calling order: keep
// the directive cursor; savedirq; any number of queuedir; loaddirq with the
// counter and the kept cursor. A negative status from savedirq or queuedir
// ends the sequence without loaddirq.

#include <string_view>

void savedirq(int& counter, int& status);
void queuedir(int& counter, std::string_view line, int length, int n, int& status);
void loaddirq(int counter, int savedcursor);
