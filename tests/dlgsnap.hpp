#pragma once
// Golden images of dialogs: a script step "snap NAME" taken while the dialog
// waits, compared afterwards with tests/golden/NAME.png.

#include "platform/images.hpp"
#include "platform/platform.hpp"

#include <gtest/gtest.h>

#include <string>

inline void expectdlgsnap(const std::string& name)
{
    platform::Rgb img;
    ASSERT_TRUE(platform::readpng(platform::snapdir() + "/" + name + ".png", img)) << name;
    const platform::Imagediff d =
        platform::compareimage(img, std::string(VARDEL_SOURCE_DIR) + "/tests/golden/" + name + ".png", ".", name);
    EXPECT_TRUE(d.same) << name << ": " << d.text;
}

// A message box whose text (its wrapped lines joined by blanks) contains
// text was logged.
inline bool loggedbox(const std::string& text)
{
    for (std::string l : platform::eventlog()) {
        if (l.rfind("msgbox ", 0) != 0) continue;
        for (char& c : l)
            if (c == '|') c = ' ';
        if (l.find(text) != std::string::npos) return true;
    }
    return false;
}
