// List-directed ("*") transfers. Input values are separated by blanks, a
// comma or the end of a record; "r*value" repeats a value, "r*" and an empty
// value between commas leave items unchanged, and "/" ends the read leaving
// the remaining items unchanged. A read takes as many records as its list
// needs; the rest of its last record is skipped. Output is for diagnostic
// lines: a leading blank and the items separated by blanks.

#include "platform/recio_internal.hpp"

#include <charconv>
#include <cmath>

namespace recio::detail {

namespace {

bool isblankc(char c) { return c == ' ' || c == '\t'; }
bool isdelim(char c) { return isblankc(c) || c == ',' || c == '/'; }

struct Scanner {
    const RecordReader& next;
    std::string rec;
    size_t pos = 0;

    IoResult nextrecord()
    {
        pos = 0;
        return next(rec);
    }
    bool atend() const { return pos >= rec.size(); }
    char cur() const { return rec[pos]; }

    // A quoted text starting at the opening quote; a doubled quote stands for
    // one, and the text may continue on the next record.
    IoResult quoted(std::string& out)
    {
        char q = rec[pos++];
        for (;;) {
            if (atend()) {
                IoResult r = nextrecord();
                if (!r.ok()) return r;
                continue;
            }
            char c = rec[pos++];
            if (c == q) {
                if (!atend() && cur() == q) {
                    out += q;
                    ++pos;
                    continue;
                }
                return {};
            }
            out += c;
        }
    }

    std::string token()
    {
        size_t start = pos;
        while (!atend() && !isdelim(cur())) ++pos;
        return rec.substr(start, pos - start);
    }
};

// One value for one item; false when it does not convert.
bool assign(const InItem& item, const std::string& value, bool wasquoted)
{
    if (auto* s = std::get_if<std::string*>(&item)) {
        storetext(**s, value);
        return true;
    }
    if (wasquoted) return false;
    bool isint = std::holds_alternative<int*>(item);
    double v = 0;
    if (value.empty() || !numfield(value, isint, 0, 0, false, v)) return false;
    if (auto* ip = std::get_if<int*>(&item)) **ip = static_cast<int>(v);
    else if (auto* fp = std::get_if<float*>(&item)) **fp = static_cast<float>(v);
    else **std::get_if<double*>(&item) = v;
    return true;
}

} // namespace

IoResult listread(const std::vector<InItem>& items, const RecordReader& next)
{
    Scanner sc{next, {}};
    IoResult r = sc.nextrecord();
    if (!r.ok()) return r;

    bool aftervalue = false; // a value was read and its comma not yet seen
    size_t k = 0;
    while (k < items.size()) {
        while (!sc.atend() && isblankc(sc.cur())) ++sc.pos;
        if (sc.atend()) {
            r = sc.nextrecord();
            if (!r.ok()) return r.items = static_cast<int>(k), r;
            continue;
        }
        char c = sc.cur();
        if (c == ',') {
            ++sc.pos;
            if (aftervalue) aftervalue = false; // the separator after a value
            else ++k;                           // an empty value: item unchanged
            continue;
        }
        if (c == '/') break; // the read is complete; the other items keep their values

        // Optional repeat count "r*".
        long repeat = 1;
        bool counted = false;
        size_t j = sc.pos;
        while (j < sc.rec.size() && sc.rec[j] >= '0' && sc.rec[j] <= '9') ++j;
        if (j > sc.pos && j < sc.rec.size() && sc.rec[j] == '*') {
            repeat = std::stol(sc.rec.substr(sc.pos, std::min<size_t>(j - sc.pos, 9)));
            if (repeat < 1) return fail(IoClass::conversion, kConversionCode, static_cast<int>(k));
            sc.pos = j + 1;
            counted = true;
        }
        aftervalue = true;
        bool null = counted && (sc.atend() || isdelim(sc.cur())); // "r*" alone: r empty values
        std::string value;
        bool wasquoted = false;
        if (!null) {
            if (sc.cur() == '\'' || sc.cur() == '"') {
                wasquoted = true;
                r = sc.quoted(value);
                if (!r.ok()) return r.items = static_cast<int>(k), r;
            } else {
                value = sc.token();
            }
        }
        for (long n = 0; n < repeat && k < items.size(); ++n, ++k) {
            if (!null && !assign(items[k], value, wasquoted))
                return fail(IoClass::conversion, kConversionCode, static_cast<int>(k));
        }
    }
    return IoResult{IoClass::ok, 0, static_cast<int>(items.size())};
}

std::string listwrite(const std::vector<OutItem>& items)
{
    std::string rec;
    for (const OutItem& it : items) {
        rec += ' ';
        if (auto* s = std::get_if<std::string_view>(&it)) {
            rec += *s;
            continue;
        }
        if (auto* iv = std::get_if<int>(&it)) {
            rec += std::to_string(*iv);
            continue;
        }
        char buf[64];
        std::to_chars_result res = std::holds_alternative<float>(it)
            ? std::to_chars(buf, buf + sizeof buf, std::get<float>(it))
            : std::to_chars(buf, buf + sizeof buf, std::get<double>(it));
        std::string t(buf, res.ptr);
        bool finite = std::holds_alternative<float>(it) ? std::isfinite(std::get<float>(it))
                                                        : std::isfinite(std::get<double>(it));
        if (finite && t.find_first_of(".e") == std::string::npos) t += '.';
        rec += t;
    }
    return rec;
}

} // namespace recio::detail
