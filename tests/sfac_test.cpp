// The scattering-factor file: which records replace the scattering data of a
// phase's elements in list 3, and which are errors.

#include "datahelp.hpp"

#include "records/datasettings.hpp"
#include "datain/sfac.hpp"

#include <functional>

using namespace datahelp;

namespace {

// Element record words (from 1): 1 symbol, 2 f', 3 c, 4-11 a1 b1 .. a4 b4,
// 12 f'', 13 number in cell, 17 mu/rho.
std::vector<std::uint32_t> elemrecord(const char* symbol, float base)
{
    // Word w of a record is element w - 1 of the vector.
    std::vector<std::uint32_t> r(22);
    r[0] = static_cast<std::uint32_t>(recio::pack2(symbol));
    // Gives the words distinct values, so one stored in the wrong place shows: word 4 is 104 for
    // si and 204 for o.
    for (int w = 2; w <= 22; ++w) r[w - 1] = realword(base + float(w));
    return r;
}

// List 3 of one phase holding si and o, in that order.
std::vector<std::uint32_t> list3()
{
    std::vector<std::uint32_t> w;
    // Twelve leading words, so the first element record starts at index 12.
    for (float v : {11111.0f, 3.0f, 1.0f, 0.0f, 1.0f, 2.0f, 12.0f, 22.0f, 1.0f, 1.0f, 1.5406f, 0.0f})
        w.push_back(realword(v));
    for (const auto& r : {elemrecord("si", 100.0f), elemrecord("o", 200.0f)}) w.insert(w.end(), r.begin(), r.end());
    for (float v : {0.0f, 3.0f, 0.0f, 0.0f}) w.push_back(realword(v));
    // The last word is the length of the list including itself, stored as a plain integer: 12 + 2
    // * 22 + 4 words come before it, which makes 61.
    w.push_back(static_cast<std::uint32_t>(w.size() + 1));
    return w;
}

// The records are 22 words long, so o follows si at 12 + 22 = 34. Both constants must change with
// list3().
constexpr int kSi = 12, kO = 34; // index of each record's word 1 in the list

// Takes w counted from 1: word 4 of si is index 12 + 4 - 1 = 15. at() throws if the list is too
// short.
float word(const std::vector<std::uint32_t>& l, int rec, int w) { return wordreal(l.at(rec + w - 1)); }

// One scafact file with its expected outcome. check is for what is special to a case and may be
// null; the status, the message and the unchanged list after an error are tested for all cases.
struct SfacCase {
    const char* title;
    std::string file;     // "" no file at all
    int neutron;
    int status;
    std::string message;  // error text, "" none
    std::function<void(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after)> check;
};

// The nine numbers are a1 b1 a2 b2 a3 b3 a4 b4 c. The constant c comes last here but is word 3 in
// the list, ahead of the coefficients.
const std::string kSiRecord = "sfac si 6.2915 2.4386 3.0353 32.3337 1.9891 0.6785 1.5410 81.6937 1.1407\n";
const std::string kORecord = "sfac o 3.0485 13.2771 2.2868 5.7011 1.5463 0.3239 0.8670 32.9089 0.2508\n";

// Points the installation's scattering-factor path at a file in the scratch directory. The path
// and the neutron switch are global, so TearDown puts the path back and sets the switch to 0,
// before the base class does its own cleanup.
class Sfac : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        openbsf();
        savedname = instpaths.scafile;
        instpaths.scafile = (dir / "scafact.dat").string();
    }
    void TearDown() override
    {
        // Closes the unit even if a failed case left it open.
        recio::closeunit(33);
        instpaths.scafile = savedname;
        datasettings.neutron = 0;
        DataFixture::TearDown();
    }
    std::string savedname;
};

} // namespace

TEST_F(Sfac, Records)
{
    // An element counts as found through either kind of record, so anom records alone are enough,
    // but a file that leaves one element out is an error. An sfac record needs nine numbers and an
    // anom record three. With neutrons word 3 keeps its value while the other coefficients are
    // still replaced.
    const std::vector<SfacCase> cases = {
        {"both elements", "title line\n" + kSiRecord + kORecord + "anom si 0.2541 0.3302 60.6\n", 0, 0, "",
         [](const auto& before, const auto& after) {
             EXPECT_FLOAT_EQ(word(after, kSi, 4), 6.2915f);  // a1
             EXPECT_FLOAT_EQ(word(after, kSi, 11), 81.6937f); // b4
             EXPECT_FLOAT_EQ(word(after, kSi, 3), 1.1407f);  // c from the ninth number
             EXPECT_FLOAT_EQ(word(after, kSi, 2), 0.2541f);  // f'
             EXPECT_FLOAT_EQ(word(after, kSi, 12), 0.3302f); // f''
             EXPECT_FLOAT_EQ(word(after, kSi, 17), 60.6f);   // mu/rho
             EXPECT_FLOAT_EQ(word(after, kO, 4), 3.0485f);
             EXPECT_FLOAT_EQ(word(after, kO, 2), word(before, kO, 2)); // no anom record for o
             EXPECT_FLOAT_EQ(word(after, kSi, 13), word(before, kSi, 13)); // number in cell
             // f at s = 0 is a1 + a2 + a3 + a4 + c of the record.
             const float f0 = word(after, kSi, 4) + word(after, kSi, 6) + word(after, kSi, 8) +
                              word(after, kSi, 10) + word(after, kSi, 3);
             // The literals are doubles and the sum is made in float, so a small tolerance takes
             // up the rounding.
             EXPECT_NEAR(f0, 6.2915 + 3.0353 + 1.9891 + 1.5410 + 1.1407, 1e-5);
         }},
        {"capitals accepted", "title\nSFAC SI 1 2 3 4 5 6 7 8 9\nAnom O 0.1 0.2 0.3\n", 0, 0, "",
         [](const auto&, const auto& after) {
             EXPECT_FLOAT_EQ(word(after, kSi, 10), 7.0f);
             EXPECT_FLOAT_EQ(word(after, kO, 12), 0.2f);
         }},
        {"anom alone keeps the coefficients", "title\nanom si 0.1 0.2 0.3\nanom o 0.4 0.5 0.6\n", 0, 0, "",
         [](const auto& before, const auto& after) {
             EXPECT_FLOAT_EQ(word(after, kO, 17), 0.6f);
             for (int w = 3; w <= 11; ++w) EXPECT_EQ(after[kSi + w - 1], before[kSi + w - 1]) << w;
         }},
        {"last record wins", "title\n" + kSiRecord + kORecord + "sfac o 1 1 1 1 1 1 1 1 9\n", 0, 0, "",
         [](const auto&, const auto& after) { EXPECT_FLOAT_EQ(word(after, kO, 3), 9.0f); }},
        {"neutrons keep the scattering length", "title\n" + kSiRecord + kORecord, 1, 0, "",
         [](const auto& before, const auto& after) {
             EXPECT_EQ(after[kSi + 2], before[kSi + 2]);
             EXPECT_FLOAT_EQ(word(after, kSi, 4), 6.2915f);
         }},
        {"only some elements", "title\n" + kSiRecord, 0, -1, "Element not found in the scafact file", nullptr},
        {"eight numbers", "title\nsfac si 1 2 3 4 5 6 7 8\n" + kORecord, 0, -1,
         "Error in the supplied scattering factor file", nullptr},
        {"anom with two numbers", "title\nanom si 1 2\n" + kORecord, 0, -1,
         "Error in the supplied scattering factor file", nullptr},
        {"bad number", "title\nsfac si 1 2 3 4 5 6 7 8 9x\n" + kORecord, 0, -1,
         "Error in the supplied scattering factor file", nullptr},
        {"long symbol of another element", "title\n" + kSiRecord + kORecord + "sfac sil 1 2 3 4 5 6 7 8 9\n", 0,
         -1, "Error in the supplied scattering factor file", nullptr},
        {"symbol without numbers", "title\n" + kSiRecord + kORecord + "anom fe\n", 0, -1,
         "Error in the supplied scattering factor file", nullptr},
        {"wrong count in another element's record is not checked",
         "title\n" + kSiRecord + kORecord + "sfac fe 1 2 3\nother words here\n", 0, 0, "", nullptr},
        {"no file", "", 0, -1, " File not found, file is ", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The cases share one directory; without this the case with no file would read the one
        // before it.
        fs::remove(dir / "scafact.dat");
        if (!c.file.empty()) file("scafact.dat", c.file);
        // Stored afresh because a successful case has changed list 3.
        putlist(3, list3());
        datasettings.neutron = c.neutron;
        const auto before = getlist(3);
        int status = 0;
        phasesfac(1, status);
        const auto after = getlist(3);
        EXPECT_EQ(status, c.status);
        // Takes the listing for this case, so the boxes counted below are its own.
        const auto boxes = boxesof(takelisting());
        if (c.message.empty()) {
            // The text after << is evaluated just when the check fails, so front() is not called
            // on an empty vector.
            EXPECT_TRUE(boxes.empty()) << boxes.front().text;
            EXPECT_FALSE(recio::isconnected(33));
        } else {
            // Must be fatal, since the next line reads boxes[0].
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(holds(boxes[0], c.message)) << boxes[0].text;
            // list 3 is not stored again after an error
            EXPECT_EQ(after, before);
        }
        if (c.check) c.check(before, after);
    }
}
