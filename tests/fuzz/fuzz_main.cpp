// libFuzzer entry of one harness; VARDEL_HARNESS names its function.
#include <cstdint>
#include <cstdlib>

#include "harness.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("VARDEL_FUZZING", "1", 1); // invariants of the harnesses abort
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::VARDEL_HARNESS(fuzz::Bytes(data, size));
    return 0;
}
