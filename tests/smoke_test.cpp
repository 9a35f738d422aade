#include <gtest/gtest.h>
#include <cstdio>
#include <string>

// Started without a project and without a window, the program can only say
// how it is used.
TEST(Program, WithoutArgumentsShowsUsageAndFails)
{
    FILE* p = popen(VARDEL_BINARY, "r");
    ASSERT_NE(p, nullptr);
    char buf[256] = {};
    std::string out;
    while (fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(out.find(" usage: vardel project[.vdl] [listing | %test]"), std::string::npos);
}
