// Translation of SDL events into the raw events of the input queue.

#ifdef VARDEL_HAVE_SDL

#include "platform/sdlevents.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::RawEvent;

namespace {

// Builds SDL events by hand, passes them through platform::translate and compares the resulting
// raw events, written as text, with a table. The small builders fill in just the fields they are
// given, and show() turns the event list into a string, so one table row can state several events,
// or none as an empty string. No window or SDL event queue is needed.
SDL_Event key(SDL_Keycode sym, Uint16 mod = KMOD_NONE)
{
    // Zeroing the whole union first gives the fields not set here a known value.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event text(const char* t)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // SDL keeps the text in a fixed array inside the event; snprintf cuts a longer string and
    // still ends it with a null.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", t);
    return e;
}

SDL_Event button(Uint32 type, Uint8 b, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = b;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event window(Uint8 what)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Codes are printed for char and nav, positions for the mouse events, and the button for press and
// release.
std::string show(const std::vector<RawEvent>& v)
{
    std::string s;
    for (const RawEvent& e : v) {
        if (!s.empty()) s += ", ";
        // Indexed by the event kind, so the order must match the values of the kinds in RawEvent.
        static const char* kinds[] = {"none", "char", "nav", "move", "press", "release", "close", "focus-lost"};
        s += kinds[e.kind];
        if (e.kind == RawEvent::Char || e.kind == RawEvent::Nav) s += " " + std::to_string(e.code);
        if (e.kind == RawEvent::Move || e.kind == RawEvent::Press || e.kind == RawEvent::Release)
            s += " " + std::to_string(e.x) + " " + std::to_string(e.y);
        if (e.kind == RawEvent::Press || e.kind == RawEvent::Release) s += " b" + std::to_string(e.button);
    }
    return s;
}

} // namespace

TEST(SdlEvents, TranslationTable)
{
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    // Negative positions must pass through unclamped.
    motion.motion.x = -5;
    motion.motion.y = -7;
    struct Case {
        SDL_Event e;
        const char* want;
    };
    // Text is UTF-8: c3 a9 decodes to 3 * 64 + 41 = 233, and characters that cannot be used vanish
    // without stopping the rest. Ctrl with a letter gives its place in the alphabet, a = 1 to z =
    // 26, unless Alt or AltGr is held too. A plain letter key gives nothing, because its character
    // arrives as a text event and would otherwise count twice. Navigation codes are 1000 plus the
    // keypad digit, so Home is 1007, and keypad 5 has none.
    const Case cases[] = {
        {text("a"), "char 97"},
        {text("~ "), "char 126, char 32"},
        {text("\xc3\xa9"), "char 233"},          // é
        {text("\xc2\xa0"), "char 160"},          // no-break space
        {text("\xe2\x82\xac\xc2\x80x"), "char 120"}, // the euro sign and U+0080 are dropped
        {key(SDLK_RETURN), "char 13"},
        {key(SDLK_KP_ENTER), "char 13"},
        {key(SDLK_ESCAPE), "char 27"},
        {key(SDLK_BACKSPACE), "char 8"},
        {key(SDLK_TAB), "char 9"},
        {key(SDLK_a, KMOD_LCTRL), "char 1"},
        {key(SDLK_z, KMOD_RCTRL), "char 26"},
        {key(SDLK_q, KMOD_LCTRL | KMOD_LALT), ""},
        {key(SDLK_q, KMOD_LCTRL | KMOD_MODE), ""}, // AltGr types through text input
        {key(SDLK_q), ""},
        {key(SDLK_LSHIFT, KMOD_LSHIFT), ""},
        {key(SDLK_LCTRL, KMOD_LCTRL), ""},
        {key(SDLK_END), "nav 1001"},
        {key(SDLK_DOWN), "nav 1002"},
        {key(SDLK_PAGEDOWN), "nav 1003"},
        {key(SDLK_LEFT), "nav 1004"},
        {key(SDLK_RIGHT), "nav 1006"},
        {key(SDLK_HOME), "nav 1007"},
        {key(SDLK_UP), "nav 1008"},
        {key(SDLK_PAGEUP), "nav 1009"},
        {key(SDLK_DELETE), "nav 1011"},
        {key(SDLK_KP_1), "nav 1001"},
        {key(SDLK_KP_2), "nav 1002"},
        {key(SDLK_KP_3), "nav 1003"},
        {key(SDLK_KP_4), "nav 1004"},
        {key(SDLK_KP_5), ""},
        {key(SDLK_KP_6), "nav 1006"},
        {key(SDLK_KP_7), "nav 1007"},
        {key(SDLK_KP_8), "nav 1008"},
        {key(SDLK_KP_9), "nav 1009"},
        {key(SDLK_KP_PERIOD), "nav 1011"},
        {key(SDLK_KP_8, KMOD_NUM), ""}, // NumLock on: the digit comes as text
        {motion, "move -5 -7"},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), "press 10 20 b1"},
        {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 11, 21), "release 11 21 b2"},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 10, 20), ""},
        {window(SDL_WINDOWEVENT_CLOSE), "close"},
        {window(SDL_WINDOWEVENT_FOCUS_LOST), "focus-lost"},
        {window(SDL_WINDOWEVENT_EXPOSED), ""},
    };
    int k = 0;
    for (const Case& c : cases) EXPECT_EQ(show(platform::translate(c.e)), c.want) << "case " << k++;
}

#endif
