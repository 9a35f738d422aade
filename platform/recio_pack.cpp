// Characters packed into 32-bit words, the first character in the lowest
// byte (the byte order of the binary structure file), blanks filling the rest.

#include "platform/recio.hpp"

namespace recio {

namespace {

std::int32_t packn(std::string_view s, size_t n)
{
    std::uint32_t w = 0;
    for (size_t i = 0; i < 4; ++i) {
        unsigned char c = i < n && i < s.size() ? static_cast<unsigned char>(s[i]) : ' ';
        w |= static_cast<std::uint32_t>(c) << (8 * i);
    }
    return static_cast<std::int32_t>(w);
}

std::string unpackn(std::int32_t word, size_t n)
{
    std::uint32_t w = static_cast<std::uint32_t>(word);
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>((w >> (8 * i)) & 0xFFu);
    return s;
}

} // namespace

std::int32_t pack4(std::string_view s) { return packn(s, 4); }
std::int32_t pack2(std::string_view s) { return packn(s, 2); }
std::int32_t pack1(char c) { return packn(std::string_view(&c, 1), 1); }
std::string unpack4(std::int32_t w) { return unpackn(w, 4); }
std::string unpack2(std::int32_t w) { return unpackn(w, 2); }
char unpack1(std::int32_t w) { return unpackn(w, 1)[0]; }

} // namespace recio
