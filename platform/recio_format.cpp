// Format texts: the parser, and the formatted read and write engines that walk
// the parsed descriptors over the list items (with format reversion).

#include "platform/recio_internal.hpp"

#include <cctype>
#include <climits>
#include <cmath>

namespace recio::detail {

namespace {

// Expanded formats larger than this are refused (a runaway repeat count).
constexpr size_t kMaxOps = 100000;
// Groups nested deeper than this are refused: the parser recurses once per
// level, and a text of parentheses alone must not exhaust the stack.
constexpr int kMaxNesting = 100;

// One item of the parsed text. A group uses rep and kids and ignores op; any other node uses rep
// and op and has no kids.
struct Node {
    Op op;
    int rep = 1;
    bool group = false;
    std::vector<Node> kids;
};

// Blanks outside literals mean nothing in a format text, so peek() skips them.
struct Parser {
    std::string_view s;
    size_t i = 0;
    int depth = 0; // groups open around the current item

    // Leaves i on the character it returns, in upper case, or returns '\0' at the end of the text.
    // number() relies on this when it then reads s[i] directly.
    char peek()
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        return i < s.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s[i]))) : '\0';
    }
    char get()
    {
        char c = peek();
        if (c) ++i;
        return c;
    }
    // Blanks between digits are skipped, so "1 2" reads as 12. When no digit is found v is left
    // untouched, which is how A without a width keeps w at -1.
    bool number(int& v)
    {
        if (!std::isdigit(static_cast<unsigned char>(peek()))) return false;
        v = 0;
        while (std::isdigit(static_cast<unsigned char>(peek()))) {
            v = v * 10 + (s[i++] - '0');
            // Checking after each digit keeps v * 10 far inside the int range.
            if (v > 1000000) return false;
        }
        return true;
    }
};

bool parselist(Parser& p, std::vector<Node>& out);

// Parses an optional sign and count, then one item, and appends a single node to out. It calls
// parselist for a group, so the two recurse together.
bool parseitem(Parser& p, std::vector<Node>& out)
{
    int sign = 1;
    char c = p.peek();
    if (c == '+' || c == '-') {
        sign = c == '-' ? -1 : 1;
        p.get();
    }
    int r = -1;
    bool hasr = p.number(r);
    // A minus sign is accepted only in a scale factor, as in -2P.
    if (sign < 0 && !hasr) return false;
    c = p.peek();
    if (sign < 0 && c != 'P') return false;

    Node node;
    node.rep = hasr ? r : 1;
    Op& op = node.op;
    if (c == '(') {
        p.get();
        node.group = true;
        // depth is not restored on failure, because a false result ends the whole parse.
        if (++p.depth > kMaxNesting || !parselist(p, node.kids)) return false;
        --p.depth;
        out.push_back(std::move(node));
        return true;
    }
    if (c == '\'' || c == '"') {
        // The literal is read straight from s rather than through get(), which would drop its
        // blanks and fold its case. A doubled quote stands for one: 'it''s' gives it's.
        char q = p.s[p.i++];
        op.kind = OpKind::Lit;
        for (;;) {
            if (p.i >= p.s.size()) return false;
            char ch = p.s[p.i++];
            if (ch == q) {
                if (p.i < p.s.size() && p.s[p.i] == q) {
                    op.text += q;
                    ++p.i;
                    continue;
                }
                break;
            }
            op.text += ch;
        }
        node.rep = 1;
        out.push_back(std::move(node));
        return true;
    }
    p.get();
    switch (c) {
    case 'P':
        if (!hasr) return false;
        op.kind = OpKind::P;
        op.n = sign * r;
        node.rep = 1;
        break;
    case 'X':
        op.kind = OpKind::X;
        // The count goes into n and rep returns to 1, so 3X is one step of three columns, while 3/
        // keeps its rep and expands to three Slash descriptors.
        op.n = hasr ? r : 1;
        node.rep = 1;
        break;
    case '/':
        op.kind = OpKind::Slash;
        break;
    case ':':
        op.kind = OpKind::Colon;
        break;
    case 'H': // nH followed by n characters taken as they stand
        // i stands just after the H, so blanks there belong to the text. The length test must
        // precede the copy: 5Hab) is refused because fewer than five characters remain.
        if (!hasr || r < 1 || p.i + static_cast<size_t>(r) > p.s.size()) return false;
        op.kind = OpKind::Lit;
        op.text = std::string(p.s.substr(p.i, static_cast<size_t>(r)));
        p.i += static_cast<size_t>(r);
        node.rep = 1;
        break;
    case 'T': {
        char t = p.peek();
        op.kind = OpKind::T;
        if (t == 'L' || t == 'R') {
            p.get();
            op.kind = t == 'L' ? OpKind::TL : OpKind::TR;
        }
        if (!p.number(op.n)) return false;
        // Columns count from 1, and position() subtracts one before converting to an unsigned
        // offset.
        if (op.kind == OpKind::T && op.n < 1) return false;
        node.rep = 1;
        break;
    }
    case 'B': {
        char b = p.get();
        if (b == 'N') op.kind = OpKind::BN;
        else if (b == 'Z') op.kind = OpKind::BZ;
        else return false;
        node.rep = 1;
        break;
    }
    case 'I': case 'F': case 'E': case 'D': case 'G': case 'A':
        op.kind = c == 'I' ? OpKind::I : c == 'F' ? OpKind::F : c == 'E' ? OpKind::E
                : c == 'D' ? OpKind::D : c == 'G' ? OpKind::G : OpKind::A;
        // Only A may omit its width, so the numeric input code can count on w being zero or more.
        if (!p.number(op.w) && c != 'A') return false;
        if (c != 'A' && p.peek() == '.') {
            p.get();
            if (!p.number(op.d)) return false;
        }
        // An exponent width is looked for only after a decimals part, as in E12.4E3.
        if ((c == 'E' || c == 'G') && op.d >= 0 && p.peek() == 'E') {
            p.get();
            if (!p.number(op.e) || op.e < 1) return false;
        }
        if (c != 'I' && c != 'A' && op.d < 0) op.d = 0;
        break;
    default:
        return false;
    }
    out.push_back(std::move(node));
    return true;
}

// Items up to the closing parenthesis; commas between them are optional.
bool parselist(Parser& p, std::vector<Node>& out)
{
    for (;;) {
        char c = p.peek();
        if (c == ')') {
            p.get();
            return true;
        }
        if (c == '\0') return false;
        if (c == ',') {
            p.get();
            continue;
        }
        if (!parseitem(p, out)) return false;
    }
}

// Expands counts depth first, so 2(I3,X) becomes I3 X I3 X, and a count of 0 adds nothing. The
// size is tested after each repetition, which stops nested counts early instead of building the
// full product.
bool flatten(const std::vector<Node>& nodes, std::vector<Op>& out)
{
    for (const Node& n : nodes) {
        for (int r = 0; r < n.rep; ++r) {
            if (n.group) {
                if (!flatten(n.kids, out)) return false;
            } else {
                out.push_back(n.op);
            }
            if (out.size() > kMaxOps) return false;
        }
    }
    return true;
}

IoResult mismatch(int items) { return fail(IoClass::other, kFormatCode, items); }

} // namespace

bool isdataop(OpKind k)
{
    return k == OpKind::I || k == OpKind::F || k == OpKind::E || k == OpKind::D || k == OpKind::G
        || k == OpKind::A;
}

bool islistformat(std::string_view fmt)
{
    size_t a = fmt.find_first_not_of(' ');
    size_t b = fmt.find_last_not_of(' ');
    // Equal first and last positions mean there is exactly one character other than a space.
    return a != std::string_view::npos && a == b && fmt[a] == '*';
}

bool parseformat(std::string_view text, Format& f)
{
    f = Format{};
    Parser p{text};
    // The outer parentheses are consumed here and make no group node, so they do not count as a
    // place to revert to.
    if (p.get() != '(') return false;
    std::vector<Node> top;
    if (!parselist(p, top) || p.peek() != '\0') return false;
    for (const Node& n : top) {
        // Recorded before the group is expanded, and the last group wins. For (I3,2(F5.1,X)) the
        // sequence is I3 F X F X and revert is 1, so reversion runs both copies of the group
        // again.
        if (n.group) f.revert = f.ops.size();
        if (!flatten({n}, f.ops)) return false;
    }
    return true;
}

namespace {

// Walks the descriptors over nitems list items. The handler h supplies
// data(op, index), control(op) for the other descriptors and newrecord() for
// reversion. Ends after the last item, at the next data descriptor, colon or
// the end of the format.
template <class H>
IoResult runformat(const Format& f, size_t nitems, H& h)
{
    size_t item = 0;
    size_t i = 0;
    bool progress = false; // items used since the last reversion
    const IoResult done{IoClass::ok, 0, static_cast<int>(nitems)};
    for (;;) {
        if (i == f.ops.size()) {
            if (item == nitems) return done;
            // A pass that used no item would repeat forever. With (I3,(X)) and two items, the
            // first pass takes one, the reverted pass only moves the position, and the transfer
            // fails with one item done.
            if (!progress) return fail(IoClass::other, kFormatCode, static_cast<int>(item));
            progress = false;
            i = f.revert;
            IoResult r = h.newrecord();
            // The handler does not know how many items are complete, so the count is filled in
            // here.
            if (!r.ok()) return r.items = static_cast<int>(item), r;
            continue;
        }
        const Op& op = f.ops[i++];
        IoResult r;
        if (isdataop(op.kind)) {
            // The test comes before the descriptor runs, so text ahead of it is still written:
            // (I3,' cm',I3) with the single item 5 gives "  5 cm".
            if (item == nitems) return done;
            r = h.data(op, item);
            if (r.ok()) {
                ++item;
                progress = true;
            }
        } else if (op.kind == OpKind::Colon) {
            if (item == nitems) return done;
        } else if (op.kind == OpKind::Slash) {
            r = h.newrecord();
        } else {
            r = h.control(op);
        }
        if (!r.ok()) return r.items = static_cast<int>(item), r;
    }
}

// The positioning and scale descriptors, alike on input and output: false
// for any other.
bool position(const Op& op, size_t& pos, int& scale)
{
    switch (op.kind) {
    case OpKind::X:
    case OpKind::TR: pos += static_cast<size_t>(op.n); return true;
    // pos is unsigned, so the move is limited to pos and stops at the first column instead of
    // wrapping.
    case OpKind::TL: pos -= std::min(pos, static_cast<size_t>(op.n)); return true;
    case OpKind::T: pos = static_cast<size_t>(op.n - 1); return true;
    case OpKind::P: scale = op.n; return true;
    default: return false;
    }
}

// Input handler for runformat. scale and bz stay in force across records and reversion; only pos
// starts again.
struct Reader {
    const std::vector<InItem>& items;
    const RecordReader& next;
    std::string rec;
    size_t pos = 0;
    int scale = 0;
    bool bz = false;

    IoResult newrecord()
    {
        pos = 0;
        return next(rec);
    }

    // The next w columns, padded with blanks past the end of the record.
    std::string take(int w)
    {
        std::string field;
        if (pos < rec.size()) field = rec.substr(pos, static_cast<size_t>(w));
        field.resize(static_cast<size_t>(w), ' ');
        // The position advances by the full width even past the end of the record, so later fields
        // there read as blanks.
        pos += static_cast<size_t>(w);
        return field;
    }

    // A numeric field; a comma inside it ends the field early.
    std::string takenumeric(int w)
    {
        size_t start = pos;
        std::string field = take(w);
        if (size_t c = field.find(','); c != std::string::npos) {
            field.resize(c);
            // The next field starts just after the comma. With I5 on "12,345" the field is "12"
            // and reading resumes at the 3.
            pos = start + c + 1;
        }
        return field;
    }

    IoResult control(const Op& op)
    {
        if (position(op, pos, scale)) return {};
        switch (op.kind) {
        case OpKind::BN: bz = false; break;
        case OpKind::BZ: bz = true; break;
        default: return fail(IoClass::other, kFormatCode); // literals have no meaning on input
        }
        return {};
    }

    IoResult data(const Op& op, size_t index)
    {
        const InItem& it = items[index];
        if (op.kind == OpKind::A) {
            auto* s = std::get_if<std::string*>(&it);
            if (!s) return mismatch(0);
            size_t len = (*s)->size();
            // Without a width, A takes the item's length, or the rest of the record when the item
            // is empty.
            int w = op.w >= 0 ? op.w
                  : len > 0   ? static_cast<int>(len)
                              : static_cast<int>(pos < rec.size() ? rec.size() - pos : 0);
            std::string field = take(w);
            // A field wider than the item keeps its rightmost characters: A5 reading "ABCDE" into
            // three characters stores "CDE".
            if (len > 0 && field.size() > len) field = field.substr(field.size() - len);
            storetext(**s, field);
            return {};
        }
        bool isint = std::holds_alternative<int*>(it);
        if (std::holds_alternative<std::string*>(it)) return mismatch(0);
        if (isint != (op.kind == OpKind::I) && !(isint && op.kind == OpKind::G)) return mismatch(0);
        double v = 0;
        if (!numfield(takenumeric(op.w), isint, op.d, scale, bz, v))
            return fail(IoClass::conversion, kConversionCode);
        // numfield has already refused integers outside the int range, so this cast keeps the
        // value. On a failed conversion the item is not changed.
        if (auto* ip = std::get_if<int*>(&it)) **ip = static_cast<int>(v);
        else if (auto* fp = std::get_if<float*>(&it)) **fp = static_cast<float>(v);
        else **std::get_if<double*>(&it) = v;
        return {};
    }
};

// Output handler for runformat. rec is the record being built and joins records only when
// newrecord() runs.
struct Writer {
    const std::vector<OutItem>& items;
    std::vector<std::string>& records;
    std::string rec;
    size_t pos = 0;
    int scale = 0;

    void put(std::string_view s)
    {
        // Positioning only moves pos, so a gap is filled with blanks when text follows it, and a
        // trailing X adds nothing. Moving back overwrites: "ABCDE", then T2 and "X", gives
        // "AXCDE".
        if (rec.size() < pos + s.size()) rec.resize(pos + s.size(), ' ');
        rec.replace(pos, s.size(), s);
        pos += s.size();
    }

    IoResult newrecord()
    {
        records.push_back(std::move(rec));
        rec.clear();
        pos = 0;
        return {};
    }

    IoResult control(const Op& op)
    {
        if (position(op, pos, scale)) return {};
        switch (op.kind) {
        case OpKind::Lit: put(op.text); break;
        default: break; // BN, BZ mean nothing on output
        }
        return {};
    }

    IoResult data(const Op& op, size_t index)
    {
        const OutItem& it = items[index];
        if (auto* s = std::get_if<std::string_view>(&it)) {
            if (op.kind != OpKind::A && op.kind != OpKind::G) return mismatch(0);
            put(edita(*s, op.w));
            return {};
        }
        if (auto* iv = std::get_if<int>(&it)) {
            if (op.kind != OpKind::I && op.kind != OpKind::G) return mismatch(0);
            // For I, d is the minimum number of digits; G passes -1 because its decimals have no
            // such meaning for an integer.
            put(editi(*iv, op.w, op.kind == OpKind::I ? op.d : -1));
            return {};
        }
        double x = std::holds_alternative<float>(it) ? static_cast<double>(std::get<float>(it))
                                                     : std::get<double>(it);
        switch (op.kind) {
        case OpKind::F: put(editf(x, op.w, op.d, scale)); break;
        case OpKind::E: put(edite(x, op.w, op.d, op.e, scale, 'E')); break;
        // D has no exponent width of its own, so -1 selects the default exponent form.
        case OpKind::D: put(edite(x, op.w, op.d, -1, scale, 'D')); break;
        case OpKind::G: put(editg(x, op.w, op.d, op.e, scale)); break;
        default: return mismatch(0);
        }
        return {};
    }
};

} // namespace

void storetext(std::string& item, std::string_view text)
{
    if (item.empty()) {
        item = text;
        return;
    }
    // The length must be taken before assign(), which changes it.
    size_t len = item.size();
    item.assign(text.substr(0, std::min(len, text.size())));
    item.resize(len, ' ');
}

IoResult formattedread(const Format& f, const std::vector<InItem>& items, const RecordReader& next)
{
    Reader r{items, next, {}};
    // A record is read before any descriptor runs, so even an empty item list consumes one.
    IoResult first = r.newrecord();
    if (!first.ok()) return first;
    return runformat(f, items.size(), r);
}

IoResult formattedwrite(const Format& f, const std::vector<OutItem>& items, std::vector<std::string>& records)
{
    Writer w{items, records, {}};
    IoResult res = runformat(f, items.size(), w);
    // The last record is still pending when the walk ends, and it is delivered after a failure
    // too. A format ending in a slash therefore leaves an extra empty record.
    w.newrecord();
    return res;
}

} // namespace recio::detail
