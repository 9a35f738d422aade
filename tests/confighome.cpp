// No test reads or writes the real configuration folder of the person who
// runs the suite: the test process and the programs it starts get a scratch
// XDG_CONFIG_HOME of their own, removed when the process ends.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct Confighome {
    std::filesystem::path dir;
    Confighome()
    {
        std::error_code ec;
        dir = std::filesystem::temp_directory_path(ec) / ("vardel_xdg_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir, ec);
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    ~Confighome()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

const Confighome confighome;

} // namespace
