/*
 * Turns one SDL event into zero or more raw events for the input queue. Printable characters come
 * from SDL's text input, where the keyboard layout has already been applied, while key presses
 * supply just the control and navigation keys, so a typed letter is not queued twice. Nothing is
 * kept between calls, and the UI thread's loop pushes the results in the order they are returned.
 */
#include "platform/sdlbackend.hpp"

#ifdef VARDEL_HAVE_SDL

#include "platform/keycodes.hpp"
#include "platform/sdlevents.hpp"

namespace platform {

namespace {

// Gives 0 for a key that does not navigate, which translate uses as its test. The dedicated keys
// are matched first because NumLock has no effect on them.
int navcode(SDL_Keycode sym, Uint16 mod)
{
    switch (sym) {
    case SDLK_END: return kKeyEnd;
    case SDLK_DOWN: return kKeyDown;
    case SDLK_PAGEDOWN: return kKeyPageDown;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_HOME: return kKeyHome;
    case SDLK_UP: return kKeyUp;
    case SDLK_PAGEUP: return kKeyPageUp;
    case SDLK_DELETE: return kKeyDelete;
    default: break;
    }
    if (mod & KMOD_NUM) return 0; // the keypad types digits
    switch (sym) {
    case SDLK_KP_1: return kKeyEnd;
    case SDLK_KP_2: return kKeyDown;
    case SDLK_KP_3: return kKeyPageDown;
    case SDLK_KP_4: return kKeyLeft;
    case SDLK_KP_6: return kKeyRight;
    case SDLK_KP_7: return kKeyHome;
    case SDLK_KP_8: return kKeyUp;
    case SDLK_KP_9: return kKeyPageUp;
    case SDLK_KP_PERIOD: return kKeyDelete;
    default: return 0;
    }
}

// Decodes UTF-8 by hand: the lead byte gives the number of continuation bytes, and each of those
// adds six bits. For the bytes C3 A9, C3 leaves 3 with one byte to come, and 3 * 64 + 0x29 gives
// 0xE9, queued as 233.
void text(const char* s, std::vector<RawEvent>& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        unsigned cp = *p;
        int more = 0;
        if (cp >= 0xf0) {
            cp &= 0x07;
            more = 3;
        } else if (cp >= 0xe0) {
            cp &= 0x0f;
            more = 2;
        } else if (cp >= 0xc0) {
            cp &= 0x1f;
            more = 1;
        }
        ++p;
        // The terminating zero is not a continuation byte, so a sequence cut short ends the loop
        // before it can read past the string.
        for (; more > 0 && (*p & 0xc0) == 0x80; --more, ++p) cp = (cp << 6) | (*p & 0x3f);
        // Characters outside these two ranges are dropped, such as the euro sign U+20AC.
        if ((cp >= 0x20 && cp <= 0x7e) || (cp >= 0xa0 && cp <= 0xff)) out.push_back({RawEvent::Char, static_cast<int>(cp)});
    }
}

} // namespace

std::vector<RawEvent> translate(const SDL_Event& e)
{
    std::vector<RawEvent> out;
    switch (e.type) {
    case SDL_TEXTINPUT:
        text(e.text.text, out);
        break;
    case SDL_KEYDOWN: {
        const SDL_Keycode sym = e.key.keysym.sym;
        const Uint16 mod = e.key.keysym.mod;
        if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
            out.push_back({RawEvent::Char, kKeyEnter});
        } else if (sym == SDLK_ESCAPE) {
            out.push_back({RawEvent::Char, kKeyEscape});
        } else if (sym == SDLK_BACKSPACE) {
            out.push_back({RawEvent::Char, kKeyBackspace});
        } else if (sym == SDLK_TAB) {
            out.push_back({RawEvent::Char, kKeyTab});
        } else if (sym >= SDLK_a && sym <= SDLK_z && (mod & KMOD_CTRL) && !(mod & (KMOD_ALT | KMOD_MODE))) {
            // Alt and AltGr are excluded above because layouts use them to type characters. Ctrl+C
            // gives 2 + kKeyCtrlA.
            out.push_back({RawEvent::Char, static_cast<int>(sym - SDLK_a) + kKeyCtrlA});
        } else if (const int nav = navcode(sym, mod)) {
            out.push_back({RawEvent::Nav, nav});
        }
        break;
    }
    case SDL_MOUSEMOTION:
        out.push_back({RawEvent::Move, 0, e.motion.x, e.motion.y});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Buttons other than left and right map to 0 and produce no event.
        const int b = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
        if (b) out.push_back({e.type == SDL_MOUSEBUTTONDOWN ? RawEvent::Press : RawEvent::Release, 0, e.button.x, e.button.y, b});
        break;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) out.push_back({RawEvent::Close});
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) out.push_back({RawEvent::FocusLost});
        break;
    default:
        break;
    }
    return out;
}

} // namespace platform

#endif
