#pragma once
// A temporary directory that is the current directory while it lives.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tmpdir {

namespace fs = std::filesystem;

struct Here {
    fs::path root, old;
    Here()
    {
        std::string tmpl = (fs::temp_directory_path() / "vardel-w30-XXXXXX").string();
        root = mkdtemp(tmpl.data());
        old = fs::current_path();
        fs::current_path(root);
    }
    ~Here()
    {
        std::error_code ec;
        fs::current_path(old, ec);
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    Here(const Here&) = delete;
    Here& operator=(const Here&) = delete;
};

} // namespace tmpdir
