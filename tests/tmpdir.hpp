#pragma once
// A temporary directory that is the current directory while it lives.

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

namespace tmpdir {

namespace fs = std::filesystem;

// The folder scratch directories are made in. The program keeps file names
// in fields of 80 characters, its message boxes wrap them and the file
// chooser shows the first levels of the tree: under a long or deep TMPDIR a
// test would meet those limits instead of what it is about, so such a TMPDIR
// gives way to /tmp.
inline fs::path scratchbase()
{
    const fs::path t = fs::temp_directory_path();
    const auto depth = std::distance(t.begin(), t.end());
    return t.string().size() <= 24 && depth <= 4 ? t : fs::path("/tmp");
}

// A fresh directory in scratchbase() whose name starts with stem.
inline fs::path makescratch(const std::string& stem)
{
    std::string tmpl = (scratchbase() / (stem + "XXXXXX")).string();
    return mkdtemp(tmpl.data());
}

struct Here {
    fs::path root, old;
    Here()
    {
        root = makescratch("vardel-w30-");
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
