#include "base/messages.hpp"

#include "base/cmdlist.hpp"
#include "base/door.hpp"
#include "base/listing.hpp"
#include "platform/recio.hpp"

#include <algorithm>
#include <cctype>

namespace {

std::string banner(int severity)
{
    if (severity == 1) return " >>>>>>> ERROR <<<<<<< ";
    if (severity == 9) return " INFO....";
    return " >>>>>> WARNING <<<<<< ";
}

// The text of the message box: the listing's module word ("Rietveld
// module:", "Main program module:") names a part of the program, not what
// failed, and is left out; the box shows the message itself.
std::string boxtext(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

// The box of a listing that could not be written: an error that waits for
// a click.
void listfaultshow(const std::string& text) { msgreportclick(kMsgBoxOnly, text, 1); }

[[maybe_unused]] const bool listfaultinstalled = (listfaultbox = &listfaultshow, true);

} // namespace

std::string moduleword()
{
    std::string word = "main program";
    const int pos = cmdlist.dispos;
    if (pos >= 1 && pos <= Cmdlist::kMaxCommands) {
        const int code = cmdlist.code(pos);
        if (code >= 1 && code <= Cmdtable::kEntries) word = std::string(rtrim(cmdtable.word(code)));
    }
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!word.empty()) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    return word;
}

void msglistline(int code, int width, std::string& line, std::string_view text)
{
    const std::string_view t = rtrim(text);
    const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    std::string field(w, ' ');
    const int len = static_cast<int>(t.size());
    const int start = len >= width ? 0 : (width - len) / 2;
    field.replace(static_cast<std::size_t>(start),
                  std::min(t.size(), w - static_cast<std::size_t>(start)), t.substr(0, w - start));
    if (line.size() < w) line.resize(w, ' ');
    line.replace(0, w, field);
    if (code != 2222) listline("  *" + field + "*");
}

std::vector<std::string> msgwrap(std::string_view message, int width)
{
    std::vector<std::string> lines;
    const std::string_view msg = rtrim(message);
    const std::size_t w = static_cast<std::size_t>(width);
    std::size_t start = 0;
    while (start < msg.size()) {
        if (msg.size() - start <= w) {
            lines.emplace_back(msg.substr(start));
            break;
        }
        // The last blank after the first character of the next width
        // characters ends the line; the next line starts at that blank.
        std::size_t cut = 0;
        for (std::size_t k = w - 1; k >= 1; --k)
            if (msg[start + k] == ' ') {
                cut = k;
                break;
            }
        if (cut == 0) cut = w; // no blank to break at: break inside the word
        lines.emplace_back(msg.substr(start, cut));
        start += cut;
    }
    return lines;
}

void msgreport(int code, std::string_view text, int severity)
{
    if (msgdivert != nullptr) {
        msgdivert(text, severity);
        return;
    }
    const std::string module = moduleword();
    std::string message = module + " module: " + std::string(text);
    const std::string head = banner(severity);

    if (code != kMsgBoxOnly) {
        std::string line(kMsgWidth, ' ');
        listline("");
        msglistline(code, kMsgWidth, line, std::string(kMsgWidth, '*'));
        msglistline(code, kMsgWidth, line, head);
        for (const std::string& part : msgwrap(message)) msglistline(code, kMsgWidth, line, part);
        msglistline(code, kMsgWidth, line, std::string(kMsgWidth, '*'));
    }

    const std::string endtext = code == kMsgFatal ? " VARDEL  ends in error" : "";
    door.message(head, boxtext(text), severity == 9 ? 9 : 0, msgclickwaits > 0, endtext);
    if (code == kMsgFatal) {
        listline("");
        listline("");
        listline(" " + endtext);
        recio::stopwith(" Error");
    }
}

void msgreportclick(int code, std::string_view text, int severity)
{
    const ClickWait wait;
    msgreport(code, text, severity);
}
