// Every seed, regression and merged corpus input of the fuzzing harnesses,
// replayed twice in the ordinary build: the same outcome both times (the
// harness starts each input from clean state), and each regression the
// outcome its folder's "expected" gives.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fuzz/harness.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kFuzz = fs::path(VARDEL_SOURCE_DIR) / "tests" / "fuzz";

std::vector<std::uint8_t> bytesof(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// "file<TAB>outcome" lines of a regression folder's "expected".
std::map<std::string, std::string> expectedof(const fs::path& dir)
{
    std::map<std::string, std::string> out;
    std::ifstream in(dir / "expected");
    for (std::string line; std::getline(in, line);) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return out;
}

} // namespace

TEST(FuzzReplay, SeedsRegressionsAndCorpusGiveTheirOutcomes)
{
    int replayed = 0;
    for (const fuzz::Harness& h : fuzz::harnesses()) {
        for (const char* kind : {"seeds", "regressions", "corpus"}) {
            const fs::path dir = kFuzz / kind / h.name;
            if (!fs::exists(dir)) continue;
            const bool regressions = std::string(kind) == "regressions";
            const auto expected = regressions ? expectedof(dir) : std::map<std::string, std::string>{};
            for (const auto& e : fs::directory_iterator(dir)) {
                if (e.path().filename() == "expected") continue;
                const auto bytes = bytesof(e.path());
                const fuzz::Outcome first = h.run(bytes);
                const fuzz::Outcome again = h.run(bytes);
                ++replayed;
                EXPECT_EQ(fuzz::describe(first), fuzz::describe(again)) << e.path().string();
                if (regressions) {
                    const auto it = expected.find(e.path().filename().string());
                    if (it == expected.end())
                        ADD_FAILURE() << "no expected outcome for " << e.path().string() << ": " << fuzz::describe(first);
                    else EXPECT_EQ(fuzz::describe(first), it->second) << e.path().string();
                }
            }
        }
    }
    EXPECT_GT(replayed, 0);
}
