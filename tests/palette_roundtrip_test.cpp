// The palette file read with its I3 formats through the record layer and
// written back with the same formats reproduces the shipped file byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "filehelp.hpp"
#include "palettelayout.hpp"
#include "platform/recio.hpp"

namespace fs = std::filesystem;

namespace {

using filehelp::slurp;

// The palette file is read line by line into integers, which are written at once to a scratch copy
// with the same format. The layout gives the number of fields on each line and so both the format
// and the length of the value list. After the last line the input must be at its end, and the two
// files are then compared as bytes.
std::string i3_format(int fields)
{
    // One field gives "(I3)" without a repeat count, three give "(3I3)".
    return fields == 1 ? "(I3)" : "(" + std::to_string(fields) + "I3)";
}

TEST(PaletteFile, RecordLayerRoundTripIsByteExact)
{
    // The process id keeps runs at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("vardel_pal_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string copy = (dir / "written.pal").string();
    const std::string src = (fs::path(VARDEL_SOURCE_DIR) / "data" / "BelvoroV.pal").string();
    const auto layout = palette_layout();
    constexpr int in = 41, out = 42;

    ASSERT_TRUE(recio::openunit(in, src, recio::Status::old, recio::Form::formatted).ok());
    ASSERT_TRUE(recio::openunit(out, copy, recio::Status::unknown, recio::Form::formatted).ok());
    for (size_t n = 0; n < layout.size(); ++n) {
        // A field the read does not fill stays at -1 and fails the range check below.
        std::vector<int> v(layout[n], -1);
        std::vector<recio::InItem> items;
        // The items point into v, which must not be resized before the read.
        for (int& x : v) items.push_back(&x);
        const auto r = recio::readf(in, i3_format(layout[n]), items);
        ASSERT_TRUE(r.ok()) << "line " << n + 1 << " code " << r.code;
        EXPECT_EQ(r.items, layout[n]) << "line " << n + 1;
        for (int x : v) {
            EXPECT_GE(x, 0) << "line " << n + 1;
            EXPECT_LE(x, 255) << "line " << n + 1;
        }
        std::vector<recio::OutItem> outs(v.begin(), v.end());
        ASSERT_TRUE(recio::writef(out, i3_format(layout[n]), outs).ok()) << "line " << n + 1;
    }
    int extra = 0;
    EXPECT_EQ(recio::readf(in, "(I3)", {&extra}).cls, recio::IoClass::eof) << "89 lines, no more";
    recio::closeunit(in);
    // Both units are closed first, so the copy is complete on disk when compared.
    recio::closeunit(out);
    EXPECT_EQ(slurp(copy), slurp(src));
    fs::remove_all(dir);
}

} // namespace
