/*
 * Sends unit 6 to a scratch file in the temporary directory so that a test can check its listing.
 * The constructor opens the unit; each reading method closes it if it is still connected and then
 * reads the file from the start, so reads can be repeated in any order. The unit is not opened
 * again here, so do all the listing before the first read. The destructor removes the file.
 */
#pragma once
// Captures what is written to the listing (unit 6) while alive; lines()
// and text() close the unit and return what was written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/recio.hpp"

struct ListCapture {
    std::filesystem::path file;
    ListCapture()
    {
        // This is null outside a running test, so create the object in a test body or its SetUp.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Parameterized suites and tests have slashes in their names, which the path would take as
        // directories.
        for (char& c : name)
            if (c == '/') c = '_';
        file = std::filesystem::temp_directory_path() / ("vardel_list_" + name + "_" + std::to_string(std::random_device{}()) + ".lst");
        recio::openunit(6, file.string(), recio::Status::unknown, recio::Form::formatted);
    }
    std::vector<std::string> lines()
    {
        if (recio::isconnected(6)) recio::closeunit(6);
        std::ifstream in(file);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    std::string text()
    {
        if (recio::isconnected(6)) recio::closeunit(6);
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Lines that contain text.
    int count(const std::string& text)
    {
        int n = 0;
        for (const std::string& l : lines())
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }
    ~ListCapture()
    {
        if (recio::isconnected(6)) recio::closeunit(6);
        std::filesystem::remove(file);
    }
};
