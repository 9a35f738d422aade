// Edits of the bundled example that once went wrong: a listing named as the
// project file, a second run on files another run holds, a cell too large
// to enumerate, and a correlation file that cannot be opened.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "runhelp.hpp"

namespace {

namespace fs = std::filesystem;
using runhelp::Sandbox;

const fs::path kSource = VARDEL_SOURCE_DIR;

void layexample(const Sandbox& box)
{
    for (const auto& e : fs::directory_iterator(kSource / "examples" / "cfz"))
        fs::copy_file(e.path(), box.work / e.path().filename());
}

// The example's project with its lines passed through edit.
void editproject(const Sandbox& box, const std::function<std::string(std::string)>& edit)
{
    runhelp::writefile(box.work / "cfz.vdl", edit(runhelp::slurp(box.work / "cfz.vdl")));
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// An exclusive lock held on a file while the object lives, as another run holds it.
struct Held {
    int fd;
    explicit Held(const fs::path& p) : fd(::open(p.c_str(), O_RDWR)) { EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0); }
    ~Held() { ::close(fd); }
};

} // namespace

TEST(ExampleEdits, ListingNamedAsTheProjectStopsBeforeWriting)
{
    Sandbox box;
    layexample(box);
    const std::string project = runhelp::slurp(box.work / "cfz.vdl");
    for (const char* listing : {"cfz.vdl", "./CFZ.vdl"}) {
        SCOPED_TRACE(listing);
        const runhelp::Outcome o = box.run({"cfz.vdl", listing});
        EXPECT_EQ(o.exitcode, 1);
        ASSERT_FALSE(o.outlines.empty());
        EXPECT_EQ(o.outlines.back(), "ERROR");
        EXPECT_NE(o.out.find("is the project file"), std::string::npos) << o.out;
        EXPECT_EQ(runhelp::slurp(box.work / "cfz.vdl"), project);
        EXPECT_FALSE(fs::exists(box.work / "cfz.bin"));
    }
}

TEST(ExampleEdits, FilesHeldByAnotherRunAreLeftAlone)
{
    Sandbox box;
    layexample(box);
    runhelp::writefile(box.work / "cfz.out", "listing of the other run\n");
    runhelp::writefile(box.work / "cfz.bin", std::string(4096, 'b'));
    {
        Held other(box.work / "cfz.out");
        const runhelp::Outcome o = box.run({"cfz"});
        EXPECT_EQ(o.exitcode, 1);
        EXPECT_NE(o.out.find("open error, code ="), std::string::npos) << o.out;
        EXPECT_NE(o.out.find("file is cfz.out"), std::string::npos) << o.out;
        EXPECT_EQ(runhelp::slurp(box.work / "cfz.out"), "listing of the other run\n");
        EXPECT_EQ(runhelp::slurp(box.work / "cfz.bin"), std::string(4096, 'b'));
    }
    {
        Held other(box.work / "cfz.bin");
        const runhelp::Outcome o = box.run({"cfz"});
        EXPECT_EQ(o.exitcode, 1);
        const std::string listing = runhelp::slurp(box.work / "cfz.out");
        EXPECT_NE(listing.find("opening file cfz.bin"), std::string::npos) << listing;
        EXPECT_EQ(runhelp::slurp(box.work / "cfz.bin"), std::string(4096, 'b'));
    }
}

// A cell of 9999 A would give billions of reflections: refused before their
// index box is enumerated.
TEST(ExampleEdits, HugeCellIsTooManyReflections)
{
    Sandbox box;
    layexample(box);
    runhelp::writefile(box.work / "corundum.pha",
                       replaced(runhelp::slurp(box.work / "corundum.pha"),
                                "cell 4.757644 4.757644 12.988040 90.000000 90.000000 120.000000",
                                "cell 9999 9999 9999 90 90 90"));
    const runhelp::Outcome o = box.run({"cfz"});
    EXPECT_EQ(o.exitcode, 1);
    const std::string listing = runhelp::slurp(box.work / "cfz.out");
    EXPECT_NE(listing.find("TOO MANY REFLECTIONS"), std::string::npos) << listing;
}

// The correlation matrix goes to a file beside the structure file; when
// that cannot be opened the run says so once and goes on without it.
TEST(ExampleEdits, CorrelationFileThatCannotBeOpened)
{
    Sandbox box;
    layexample(box);
    editproject(box, [](std::string t) { return replaced(t, "reco 1\n", "reco 1\nprin 1\n"); });
    fs::create_directory(box.work / "fort.99"); // no file can be opened on a directory
    const runhelp::Outcome o = box.run({"cfz"});
    EXPECT_EQ(o.exitcode, 0) << o.out;
    // The message boxes of the listing, without their frames and breaks.
    std::string listing = runhelp::slurp(box.work / "cfz.out");
    std::erase_if(listing, [](char c) { return c == '*' || c == ' ' || c == '\n'; });
    const std::size_t first = listing.find("thecorrelationmatrixisnotwritten");
    EXPECT_NE(first, std::string::npos) << listing;
    EXPECT_EQ(listing.find("thecorrelationmatrixisnotwritten", first + 1), std::string::npos);
    EXPECT_TRUE(fs::is_empty(box.work / "fort.99"));
}
