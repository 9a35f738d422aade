// Only the main program ends the process: every stop of the run reaches it
// as a recio::Stop, so a reader driven by a test or a fuzzing harness comes
// back instead of taking the process down.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

TEST(ProductSources, NoProcessExitOutsideMain)
{
    const fs::path src = VARDEL_SOURCE_DIR;
    const std::regex call(R"((^|[^A-Za-z0-9_.>])(std::)?(exit|_exit|_Exit|abort|quick_exit|terminate)\s*\()");
    int scanned = 0;
    for (const char* dir : {"platform", "control", "store", "datain", "engine", "rietveld", "prelim", "gui",
                            "dialogs", "plot", "viewer"}) {
        if (!fs::exists(src / dir)) continue;
        for (const auto& e : fs::recursive_directory_iterator(src / dir)) {
            const std::string ext = e.path().extension().string();
            if (ext != ".cpp" && ext != ".hpp") continue;
            if (e.path() == src / "control" / "main.cpp") continue;
            ++scanned;
            std::ifstream in(e.path());
            int n = 0;
            for (std::string line; std::getline(in, line);) {
                ++n;
                const std::string code = line.substr(0, line.find("//"));
                EXPECT_FALSE(std::regex_search(code, call)) << e.path().string() << ":" << n << ": " << line;
            }
        }
    }
    EXPECT_GT(scanned, 0);
}
