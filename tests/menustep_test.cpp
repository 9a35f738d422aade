// The script step "menu": one click per poll, each label resolved when its
// poll comes, so that the pull-down that shows it is open by then.

#include "platform/platform.hpp"
#include "windowhelp.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs a scripted key and a three-label menu step against a resolver that records each path it is
// asked for. The resolver sets x to ten times the path length, so the x of a click tells which
// label it belongs to.
struct Menustep : windowhelp::Window {};

} // namespace

TEST_F(Menustep, ClicksEachLabelAtItsOwnPoll)
{
    std::vector<std::vector<std::string>> asked;
    platform::setmenuresolver([&](const std::vector<std::string>& path, int& x, int& y) {
        asked.push_back(path);
        x = 10 * static_cast<int>(path.size());
        y = 5;
        return path.back() != "Nowhere";
    });
    platform::loadscript("key \"a\"; menu \"File\" \"Data Bank\" \"Icsd\"\n");
    using platform::RawEvent;
    RawEvent e;
    // Gathers one poll and whatever it left queued, as "kind code x". inputpending is asked first,
    // because a further poll with nothing queued would move the script on to the next label.
    auto next = [&] {
        std::vector<std::string> got;
        if (!platform::poll(e)) return got;
        do {
            got.push_back(std::to_string(e.kind) + " " + std::to_string(e.code) + " " + std::to_string(e.x));
        } while (platform::inputpending() && platform::poll(e));
        return got;
    };
    const std::string mv = std::to_string(RawEvent::Move), pr = std::to_string(RawEvent::Press),
                      rl = std::to_string(RawEvent::Release), ch = std::to_string(RawEvent::Char);
    EXPECT_EQ(next(), (std::vector<std::string>{ch + " 97 0", mv + " 0 10", pr + " 0 10", rl + " 0 10"}));
    EXPECT_EQ(next(), (std::vector<std::string>{mv + " 0 20", pr + " 0 20", rl + " 0 20"}));
    EXPECT_EQ(next(), (std::vector<std::string>{mv + " 0 30", pr + " 0 30", rl + " 0 30"}));
    EXPECT_EQ(asked, (std::vector<std::vector<std::string>>{{"File"}, {"File", "Data Bank"}, {"File", "Data Bank", "Icsd"}}));
    // The resolver holds a reference to the local asked, so it must be removed before the test
    // returns.
    platform::setmenuresolver(nullptr);
}
