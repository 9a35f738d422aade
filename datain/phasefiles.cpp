// Editor record of a phase file: blanking, reading a file into it, and the
// deletion of a chosen phase file.

#include "datain/phasefiles.hpp"

#include "base/text.hpp"
#include "platform/recio.hpp"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int kEditUnit = 2;

// Cuts text to len characters or pads it with blanks to exactly len, so the record's fields keep
// their declared length. "Fe" with len 20 gives two letters and 18 blanks.
std::string field(std::string_view text, int len)
{
    std::string f(text.substr(0, static_cast<std::size_t>(len)));
    f.resize(static_cast<std::size_t>(len), ' ');
    return f;
}

// Strips blanks and NUL characters at both ends. For a text of nothing else b reaches the end, e
// stops at b, and the result is empty.
std::string trimmed(std::string_view s)
{
    std::size_t b = 0;
    while (b < s.size() && (s[b] == ' ' || s[b] == '\0')) ++b;
    std::size_t e = s.size();
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
    return std::string(s.substr(b, e - b));
}

// Blank-separated words of text.
std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::string work = text;
    int restlen = static_cast<int>(work.size());
    leftjust(work, restlen, restlen);
    // Each pass takes one word off work. cutword reports the length of the word in used and what
    // is left in restlen, and the loop ends when that reaches zero.
    while (restlen > 0) {
        std::string word(work.size(), ' ');
        int used = 0;
        cutword(work, static_cast<int>(work.size()), restlen, word, static_cast<int>(word.size()), used);
        out.push_back(word.substr(0, used));
    }
    return out;
}

} // namespace

Phaserec::Phaserec() { blankphaserec(*this); }

void blankphaserec(Phaserec& rec)
{
    rec.title = std::string(Phaserec::kTitleLen, ' ');
    for (std::string& f : rec.cell) f = std::string(Phaserec::kFieldLen, ' ');
    for (auto& row : rec.atoms)
        for (std::string& f : row) f = std::string(Phaserec::kFieldLen, ' ');
    rec.directory = std::string(Phaserec::kPathLen, ' ');
    rec.filename = std::string(Phaserec::kPathLen, ' ');
    rec.kept.clear();
}

std::string phasepath(std::string_view directory, std::string_view filename)
{
    const std::string dir = recio::trimname(directory);
    const std::string name = recio::trimname(filename);
    return dir.empty() ? name : dir + "/" + name;
}

int rdphaserec(std::string_view directory, std::string_view filename, Phaserec& rec,
               std::string& errtext)
{
    // Blanked before the file is opened, so a wrong name leaves an empty record and not the texts
    // of the phase read before.
    blankphaserec(rec);
    const std::string path = phasepath(directory, filename);
    if (!recio::openunit(kEditUnit, path, recio::Status::old, recio::Form::formatted).ok()) {
        errtext = "Wrong file name : " + path;
        return -1;
    }
    rec.directory = field(directory, Phaserec::kPathLen);
    rec.filename = field(filename, Phaserec::kPathLen);

    int natoms = 0;
    std::string line;
    while (recio::readline(kEditUnit, line).ok()) {
        std::string text = trimmed(line);
        if (text.empty()) continue;
        // Four letters in upper case decide the record type, so "Coord", "coor" and "COOR" are all
        // atom records.
        std::string key = text.substr(0, 4);
        upcase(key, static_cast<int>(key.size()));
        const std::size_t blank = text.find(' ');
        // The rest starts at the first blank; a line of one word gives an empty rest, and its
        // fields stay blank.
        const std::string after = blank == std::string::npos ? "" : trimmed(text.substr(blank));

        if (key == "TITL") {
            rec.title = field(after, Phaserec::kTitleLen);
        } else if (key == "CELL") {
            const std::vector<std::string> w = words(after);
            for (std::size_t i = 0; i < w.size() && i < 6; ++i) rec.cell[i] = field(w[i], Phaserec::kFieldLen);
        } else if (key == "SPAC") {
            rec.cell[6] = field(after, Phaserec::kFieldLen);
        } else if (key == "COOR") {
            // Tested before the row is filled: natoms is the next free row, from 0 to kMaxAtoms -
            // 1. The half-read phase is blanked, so the caller does not get a truncated atom list.
            if (natoms == Phaserec::kMaxAtoms) {
                recio::closeunit(kEditUnit);
                blankphaserec(rec);
                errtext = "Phase file " + path + " holds more than " +
                          std::to_string(Phaserec::kMaxAtoms) + " atoms; the editor takes at most " +
                          std::to_string(Phaserec::kMaxAtoms);
                return -1;
            }
            const std::vector<std::string> w = words(after);
            // Words after the sixth are ignored, and places without a word keep their blanks.
            for (std::size_t i = 0; i < w.size() && i < 6; ++i)
                rec.atoms[natoms][i] = field(w[i], Phaserec::kFieldLen);
            ++natoms;
        } else if (key == "CONT" || key == "ISOT" || key.substr(0, 2) == "Z " || text == "z" ||
                   text == "Z") {
            rec.kept.push_back(text);
        }
    }
    recio::closeunit(kEditUnit);
    return 0;
}

int delphasefile(std::string_view directory, std::string_view filename, std::string& errtext)
{
    const std::string path = phasepath(directory, filename);
    const std::string target = recio::resolvename(path);
    std::error_code ec;
    // symlink_status looks at the link itself. A link whose target is gone still exists here and
    // can be deleted, and a link to a directory is not taken for a directory.
    const fs::file_status st = fs::symlink_status(target, ec);
    if (target.empty() || !fs::exists(st)) {
        errtext = "Cannot delete " + path + ": no such file";
        return -1;
    }
    // Needed because fs::remove also deletes an empty directory.
    if (fs::is_directory(st)) {
        errtext = "Cannot delete " + path + ": it is a directory";
        return -1;
    }
    // remove returns false without an error when the file vanished after the test above; the
    // message then says "not removed".
    if (!fs::remove(target, ec) || ec) {
        errtext = "Cannot delete " + path + ": " + (ec ? ec.message() : std::string("not removed"));
        return -1;
    }
    return 0;
}
