#include <gtest/gtest.h>
#include <cstdio>
#include <string>

TEST(Program, PrintsReleaseAndExitsZero)
{
    FILE* p = popen(VARDEL_BINARY, "r");
    ASSERT_NE(p, nullptr);
    char buf[256] = {};
    std::string out;
    while (fgets(buf, sizeof buf, p)) out += buf;
    EXPECT_EQ(pclose(p), 0);
    EXPECT_NE(out.find("Release  00.10"), std::string::npos);
}
