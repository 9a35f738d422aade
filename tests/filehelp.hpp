#pragma once
// Whole files for the tests: read as bytes or as lines, written with the
// directories above them.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace filehelp {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> linesof(const fs::path& p)
{
    std::vector<std::string> out;
    std::istringstream in(slurp(p));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

inline void writefile(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

} // namespace filehelp
