#pragma once
// Shared set-up of the binary structure file tests: a scratch directory, the
// file on unit 30, and a child-process runner that captures the listing and
// the standard output of a call that ends the run.

#include <gtest/gtest.h>

#include "base/messages.hpp"
#include "filehelp.hpp"
#include "tmpdir.hpp"
#include "platform/recio.hpp"
#include "stophelp.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace bsftest {

namespace fs = std::filesystem;

// The directory entry of list k.
struct Entry {
    int count = 0, first = -1, last = 0, hdrlen = 0, length = 0;
};

inline Entry info(listtype k)
{
    Entry e;
    listinfo(k, e.count, e.first, e.last, e.hdrlen, e.length);
    return e;
}

// Word `position` (from 1) of list k as stored, a real or an integer.
template <class T>
T listword(listtype k, int position)
{
    T v{};
    bsfget(info(k).first + position - 1, &v, 1);
    return v;
}

// Overwrites word `position` of list k with value, stored as an integer
// when `integer`, and writes the page out.
inline void putlistword(listtype k, int position, float value, bool integer)
{
    const int at = info(k).first + position - 1;
    if (integer) {
        const std::int32_t v = static_cast<std::int32_t>(value);
        bsfput(at, &v, 1);
    } else {
        bsfput(at, &value, 1);
    }
    bsfflush();
}

using filehelp::slurp;

// Little-endian int32 at a byte offset of a file image.
inline std::int32_t intat(const std::string& bytes, std::size_t off)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(off + i));
    return static_cast<std::int32_t>(v);
}

class BsfFixture : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        dir = tmpdir::scratchbase() /
              ("vardel_bsf_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }

    void TearDown() override
    {
        recio::closeunit(30);
        bsfbuf.tracing = false;
        bsfbuf.trace.clear();
        fs::remove_all(dir);
    }

    fs::path file(const std::string& name) const { return dir / name; }

    // Connects unit 30 to the file and empties the pool, as every opening does.
    void attach(const fs::path& p, recio::Status st = recio::Status::unknown)
    {
        recio::closeunit(30);
        bsfreset();
        ASSERT_TRUE(recio::openunit(30, p.string(), st, recio::Form::unformatted,
                                    recio::Access::direct, recio::kRecordBytes)
                        .ok());
    }

    // The opening sequence of a project: returns the new-file flag.
    int openbsf(const fs::path& p, bool init = false)
    {
        attach(p);
        return bsfstart(init);
    }

    void trace()
    {
        bsfbuf.trace.clear();
        bsfbuf.tracing = true;
    }

    struct Child {
        std::string listing;
        std::string out;
    };

    // Runs fn in a child process with the listing on its own file and the
    // standard output captured; the child must end with exit status 1.
    Child dies(const std::function<void()>& fn)
    {
        const fs::path lst = dir / "child.out", out = dir / "child.stdout";
        EXPECT_EXIT(
            asmain([&] {
                std::fflush(stdout);
                if (!std::freopen(out.c_str(), "w", stdout)) std::_Exit(3);
                recio::openunit(6, lst.string(), recio::Status::unknown, recio::Form::formatted);
                fn();
                std::_Exit(2);
            }),
            ::testing::ExitedWithCode(1), "");
        return {slurp(lst), slurp(out)};
    }

    // The listing of a child that ended the run with code 1111 and text: the
    // box holds the module word and the text, wrapped.
    void expectfatal(const Child& c, const std::string& text)
    {
        std::size_t at = 0;
        for (const std::string& line : msgwrap(moduleword() + " module: " + text)) {
            const std::size_t pos = c.listing.find(line, at);
            EXPECT_NE(pos, std::string::npos) << "missing \"" << line << "\" in\n" << c.listing;
            if (pos != std::string::npos) at = pos + line.size();
        }
        EXPECT_NE(c.listing.find("  VARDEL  ends in error", at), std::string::npos) << c.listing;
        EXPECT_NE(c.out.find(" Error"), std::string::npos) << c.out;
    }
};

} // namespace bsftest
