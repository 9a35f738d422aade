#pragma once
// Fuzzing harnesses of the unattended readers. Each fuzz_NAME takes the
// bytes of one input, puts the shared storage back to its start-up values,
// runs its readers inside a confined scratch directory and returns the
// outcome. They are plain functions: the GoogleTest replay calls them in the
// ordinary build, and in the fuzz build a libFuzzer entry wraps each one.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct Outcome {
    enum Kind { accepted, message, stop } kind = accepted;
    int status = 0;   // the reader's status for a message
    std::string text; // the reader's last error message, or the stop text
    bool operator==(const Outcome&) const = default;
};

// One line: "accepted", "status -1: <message>" or "stop: <text>".
std::string describe(const Outcome& o);

using Bytes = std::span<const std::uint8_t>;

Outcome fuzz_format(Bytes in);
Outcome fuzz_project(Bytes in);
Outcome fuzz_directives(Bytes in);
Outcome fuzz_phase(Bytes in);
Outcome fuzz_pattern(Bytes in);
Outcome fuzz_cif(Bytes in);
Outcome fuzz_bsf(Bytes in);
Outcome fuzz_params(Bytes in);
Outcome fuzz_extint(Bytes in);
Outcome fuzz_sfac(Bytes in);

struct Harness {
    const char* name;
    Outcome (*run)(Bytes);
};
const std::vector<Harness>& harnesses();

} // namespace fuzz
