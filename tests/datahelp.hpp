#pragma once
// Shared set-up of the data-step reader tests: a scratch directory that is
// the job directory, the listing on unit 6 in a file, the directive lines of
// one "%data" command in cmdlist, and the message boxes read back from the
// listing.

#include <gtest/gtest.h>

#include "base/cmdfile.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "filehelp.hpp"
#include "tmpdir.hpp"
#include "datain/datadir.hpp"
#include "datain/datastep.hpp"
#include "records/datasettings.hpp"
#include "records/phasenames.hpp"
#include "platform/recio.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"

#include <cstdint>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace datahelp {

namespace fs = std::filesystem;

using filehelp::slurp;
using filehelp::writefile;

// Runs of blanks squeezed to one, ends trimmed.
inline std::string squeezed(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

struct Box {
    std::string banner; // "ERROR", "WARNING" or "INFO"
    std::string text;   // the message with the module word, blanks squeezed
};

// The message boxes of a listing text.
inline std::vector<Box> boxesof(const std::string& listing)
{
    std::vector<std::string> lines;
    std::istringstream in(listing);
    for (std::string l; std::getline(in, l);) lines.push_back(squeezed(l));
    // Box lines are "  *" + 50 columns + "*"; the rules are all stars.
    const std::string rule(kMsgWidth + 2, '*');
    auto inner = [](const std::string& l) {
        std::string t = l;
        if (!t.empty() && t.front() == '*') t.erase(0, 1);
        if (!t.empty() && t.back() == '*') t.pop_back();
        return squeezed(t.empty() || t[0] != ' ' ? t : t.substr(1));
    };
    std::vector<Box> boxes;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != rule) continue;
        Box b;
        const std::string& head = lines[i + 1];
        b.banner = head.find("ERROR") != std::string::npos     ? "ERROR"
                   : head.find("WARNING") != std::string::npos ? "WARNING"
                                                               : "INFO";
        std::size_t j = i + 2;
        for (; j < lines.size() && lines[j] != rule; ++j) b.text += (b.text.empty() ? "" : " ") + inner(lines[j]);
        boxes.push_back(b);
        i = j;
    }
    return boxes;
}

inline std::uint32_t realword(float v)
{
    std::uint32_t w;
    std::memcpy(&w, &v, 4);
    return w;
}
inline float wordreal(std::uint32_t w)
{
    float v;
    std::memcpy(&v, &w, 4);
    return v;
}


// True when the box holds text; blanks are ignored, because the box breaks
// a long word such as a path at its width.
inline bool holds(const Box& box, const std::string& text)
{
    auto flat = [](std::string s) {
        std::erase(s, ' ');
        return s;
    };
    return flat(box.text).find(flat(text)) != std::string::npos;
}

// A scratch job directory with the listing on unit 6.
class DataFixture : public ::testing::Test {
protected:
    fs::path dir;
    fs::path listfile;
    std::string savedjobdir;

    void SetUp() override
    {
        dir = tmpdir::scratchbase() /
              ("vardel_data_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        savedjobdir = instpaths.jobdir;
        instpaths.jobdir = dir.string();
        winmode = 0;
        openlisting();
    }

    void TearDown() override
    {
        recio::closeunit(6);
        recio::closeunit(34);
        recio::closeunit(30);
        bsfreset();
        instpaths.jobdir = savedjobdir;
        cmdlist.dispos = 0;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void openlisting()
    {
        static int n = 0;
        recio::closeunit(6);
        listfile = dir / ("listing" + std::to_string(++n) + ".out");
        ASSERT_TRUE(recio::openunit(6, listfile.string(), recio::Status::unknown, recio::Form::formatted).ok());
    }

    // The listing written since the last openlisting; the listing goes on
    // in a new file.
    std::string takelisting()
    {
        recio::closeunit(6);
        std::string text = slurp(listfile);
        openlisting();
        return text;
    }

    // cmdlist holding one "%data" command with these directive lines, ready
    // to be read as the command being dispatched.
    static void datacommand(const std::vector<std::string>& lines)
    {
        cmdlist.count = 1;
        cmdlist.codes.fill(0);
        cmdlist.dircount.fill(0);
        cmdlist.code(1) = cmd_data;
        cmdlist.dircount.at(1) = static_cast<int>(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string l = lines[i];
            l.resize(Cmdlist::kDirLen, ' ');
            cmdlist.dirline(static_cast<int>(i) + 1) = l;
        }
        cmdlist.dispos = 1;
        cmdlist.dircursor = 0;
    }

    // A new binary structure file on unit 30.
    void openbsf()
    {
        recio::closeunit(30);
        bsfreset();
        ASSERT_TRUE(recio::openunit(30, (dir / "mix.bin").string(), recio::Status::unknown,
                                    recio::Form::unformatted, recio::Access::direct, recio::kRecordBytes)
                        .ok());
        bsfstart(true);
    }

    // Stores list k from these words (the times-stored word is set by the
    // store).
    static void putlist(int k, const std::vector<std::uint32_t>& words)
    {
        store.top = store.base;
        std::memcpy(store.at(store.base, static_cast<int>(words.size())), words.data(), words.size() * 4);
        storelist(k, static_cast<int>(words.size()));
        store.top = store.base;
    }

    // The words of list k as stored in the file.
    static std::vector<std::uint32_t> getlist(int k)
    {
        int count = 0, first = 0, last = 0, hdrlen = 0, length = 0;
        listinfo(k, count, first, last, hdrlen, length);
        if (first == -1) return {};
        std::vector<std::uint32_t> w(static_cast<std::size_t>(length));
        bsfget(first, w.data(), length);
        return w;
    }

    fs::path file(const std::string& name, const std::string& text) const
    {
        writefile(dir / name, text);
        return dir / name;
    }
};

// The data step's fixture: a fresh structure file, the sine table and the
// shipped form-factor file; the data-step settings start afresh after each
// test.
class StepFixture : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        fillsintable();
        openbsf();
        instpaths.formfile = VARDEL_SOURCE_DIR "/data/Belvoro.xen";
    }
    void TearDown() override
    {
        phasefiles = Phasefiles{};
        wavecount = WaveCount{};
        datasettings = DataSettings{};
        DataFixture::TearDown();
    }

    // Reads the directive lines, has phases() store the phases as the phase
    // reader would, and runs the rest of the data step: its status.
    int runstep(const std::vector<std::string>& lines, const std::function<void()>& phases)
    {
        datacommand(lines);
        std::string patfile, patformat;
        int percount = 0, readmode = 0, caption = 0, status = 0;
        double lowcut = 0;
        rddatadir(patfile, patformat, percount, readmode, caption, lowcut, status);
        if (status != 0) return status;
        phases();
        takelisting(); // the group listings of the stand-in phase reader
        datapattern(patfile, patformat, percount, readmode, caption, lowcut, status);
        return status;
    }
};

} // namespace datahelp
