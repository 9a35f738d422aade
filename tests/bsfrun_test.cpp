// The binary structure file as whole runs leave it: the bytes of a new file,
// a second run that finds it as it was, and "%init" that starts it afresh.

#include "runhelp.hpp"

#include "base/cmdfile.hpp"
#include "base/runctl.hpp"
#include "platform/recio.hpp"
#include "store/bsfjob.hpp"
#include "store/lists.hpp"

#include <cstdio>

using namespace runhelp;

namespace {

// Builds the word from its highest byte down, so the lowest byte comes first in the file: the
// bytes 62 07 00 00 (hex) give 0x762 = 1890. The unsigned char cast keeps a byte above 0x7F from
// filling the upper bits with ones, and at() throws if the word runs past the end.
std::int32_t intat(const std::string& bytes, std::size_t off)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(off + i));
    return static_cast<std::int32_t>(v);
}

// Both projects name mixture t1 and therefore share t1.bin. The second has no %init and another
// title, so any rewrite of the header would show in the bytes.
const std::vector<std::string> kFirst = {"%nowindow", "%job  Test   run", "%mixture t1", "%init", "%end"};
const std::vector<std::string> kSecond = {"%nowindow", "%job  Second", "%mixture t1", "%end"};

TEST(BsfRun, NewFileHoldsHeaderBlockAndEmptyDirectory)
{
    Sandbox box;
    box.project("t1.vdl", kFirst);
    const Outcome o = box.run({"t1"});
    EXPECT_EQ(o.exitcode, 0) << o.out;
    const std::string bin = slurp(box.work / "t1.bin");
    ASSERT_EQ(bin.size(), 8192u);

    // The 8192 bytes are 2048 words. The ten header words start at 1600, the 80 title characters
    // fill words 1610 to 1629, and the directory takes 240 words from 1650, which makes 1890 the
    // first word behind it.
    std::vector<std::int32_t> want(2048, 0);
    const std::int32_t hdr[10] = {1890, 240, 1650, 50, 11, 6, -10000, 10000, -10000, -10000};
    for (int i = 0; i < 10; ++i) want[1600 + i] = hdr[i];
    std::string title = "Test   run";
    title.resize(80, ' ');
    for (int i = 0; i < 20; ++i) want[1610 + i] = recio::pack4(title.substr(4 * i, 4));
    for (int i = 30; i < 50; ++i) want[1600 + i] = -10000;
    const std::int32_t dir[6] = {10000, 39, 1650, 1889, 6, 240};
    for (int i = 0; i < 6; ++i) want[1650 + i] = dir[i];
    for (int a = 0; a < 2048; ++a) ASSERT_EQ(intat(bin, 4 * a), want[a]) << "byte " << 4 * a;
    // Byte 6440 is 4 x 1610. Reading the title as plain text confirms that the packed words keep
    // its characters in file order.
    EXPECT_EQ(bin.substr(6440, 80), title);

    const auto lst = box.listing("t1.out");
    EXPECT_TRUE(contains(lst, "      Direct access file has been initialized"));
}

TEST(BsfRun, SecondRunFindsTheFileAsItWas)
{
    Sandbox box;
    box.project("t1.vdl", kFirst);
    ASSERT_EQ(box.run({"t1"}).exitcode, 0);
    const std::string before = slurp(box.work / "t1.bin");

    box.project("t2.vdl", kSecond);
    const Outcome o = box.run({"t2"});
    EXPECT_EQ(o.exitcode, 0) << o.out;
    EXPECT_EQ(slurp(box.work / "t1.bin"), before);

    const auto lst = box.listing("t2.out");
    const int at = indexof(lst, "      Direct access file actually contains:");
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 2, static_cast<int>(lst.size()));
    EXPECT_EQ(lst[at + 1], "");
    EXPECT_EQ(lst[at + 2], std::string(10, ' ') + " Phases in the mixture:");
    // The title stored by the run that created the file comes back.
    EXPECT_TRUE(contains(lst, std::string(20, ' ') + "Test   run"));
    EXPECT_FALSE(contains(lst, std::string(20, ' ') + "Second"));
}

TEST(BsfRun, InitOnAnExistingFileStartsItAfresh)
{
    Sandbox box;
    box.project("t1.vdl", kFirst);
    ASSERT_EQ(box.run({"t1"}).exitcode, 0);
    box.project("t3.vdl", {"%nowindow", "%job  Third", "%mixture t1", "%init", "%end"});
    ASSERT_EQ(box.run({"t3"}).exitcode, 0);
    const std::string bin = slurp(box.work / "t1.bin");
    ASSERT_EQ(bin.size(), 8192u);
    EXPECT_EQ(bin.substr(6440, 5), "Third");
    EXPECT_TRUE(contains(box.listing("t3.out"), "      Direct access file has been initialized"));
}

// Two projects opened one after the other in one process, as New or Load at a
// prompt does: the second file is answered from its own directory and never
// receives the first one's.
TEST(BsfRun, EachProjectOpeningStartsFromItsOwnFile)
{
    Sandbox box;
    // The opening works on process-wide state, so it runs in a child. The printed line carries the
    // results back, and it needs the flush because _exit does not empty stdio buffers.
    const Outcome o = box.fork(
        [&] {
            unitnos.reclen = recio::kRecordBytes;
            int newfile = 0, status = 0;
            jobfiles[1] = "b.bin";
            openbsfjob(0, newfile, status);
            store.top = 1;
            putlisthdr(5);
            // The first list goes right behind the directory, at 1890, and takes 12 words.
            storelist(5, 12);
            recio::closeunit(unitnos.bsf);

            jobfiles[1] = "a.bin";
            openbsfjob(0, newfile, status);
            for (int k : {3, 13}) {
                store.top = 1;
                putlisthdr(k);
                storelist(k, 30);
            }
            // Moves the store away from its starting state, so that the check of fresh below can
            // tell whether the next opening resets it.
            store.top = 100;
            int c, f, l;
            loadlist(3, c, f, l);

            jobfiles[1] = "b.bin";
            openbsfjob(0, newfile, status);
            int hl = 0, len = 0, f3 = 0, f5 = 0, f13 = 0;
            listinfo(3, c, f3, l, hl, len);
            listinfo(13, c, f13, l, hl, len);
            listinfo(5, c, f5, l, hl, len);
            const bool fresh = storelists.n == 0 && store.top == 1 && newfile == 0;
            store.top = 1;
            putlisthdr(7);
            // List 7 must follow the 12 words of list 5: 1890 + 12 = 1902.
            storelist(7, 10);
            recio::closeunit(unitnos.bsf);
            // Closing, resetting and reopening before the last two lookups shows that list 7
            // reached b.bin itself.
            bsfreset();
            recio::openunit(unitnos.bsf, "b.bin", recio::Status::old, recio::Form::unformatted,
                            recio::Access::direct, recio::kRecordBytes);
            bsfstart(false);
            int g3 = 0, g7 = 0;
            listinfo(3, c, g3, l, hl, len);
            listinfo(7, c, g7, l, hl, len);
            std::printf("%d %d %d %d %d %d\n", f3, f13, f5, fresh ? 1 : 0, g3, g7);
            std::fflush(stdout);
            _exit(0);
        },
        box.home);
    ASSERT_EQ(o.exitcode, 0) << o.out;
    // Lists 3 and 13 belong to a.bin, so b.bin answers -1 for them.
    EXPECT_EQ(o.outlines.back(), "-1 -1 1890 1 -1 1902");
}

} // namespace
