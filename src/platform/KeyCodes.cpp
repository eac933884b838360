/*
 * Translates an SDL key into one of the Keyboard codes by asking three tables in turn: one for
 * symbols that print, one for editing, modifier, arrow, function and keypad keys, and one for the
 * key's physical position. A table answers 0 for a key it does not know, which sends the search on
 * to the next. The first two look at the layout's symbol and the last at the scancode, so position
 * counts only when the symbol has no code. The functions keep no state.
 */
#include "platform/KeyCodes.h"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

namespace platform {
namespace {

// SDL names a letter key by its lower-case symbol, so 'a' (97) has to become 65, while '7' keeps
// its ASCII value 55.
int fromPrintable(std::int32_t sym) {
    if (sym >= 'a' && sym <= 'z') return Keyboard::letter(static_cast<char>(sym));
    if (sym >= '0' && sym <= '9') return Keyboard::digit(sym - '0');
    switch (sym) {
        case SDLK_SPACE:
            return Keyboard::SPACE;
        case SDLK_SEMICOLON:
            return Keyboard::SEMICOLON;
        case SDLK_EQUALS:
            return Keyboard::EQUAL;
        case SDLK_COMMA:
            return Keyboard::COMMA;
        case SDLK_MINUS:
            return Keyboard::MINUS;
        case SDLK_PERIOD:
            return Keyboard::PERIOD;
        case SDLK_SLASH:
            return Keyboard::SLASH;
        case SDLK_BACKQUOTE:
            return Keyboard::BACKQUOTE;
        case SDLK_LEFTBRACKET:
            return Keyboard::LEFTBRACKET;
        case SDLK_BACKSLASH:
            return Keyboard::BACKSLASH;
        case SDLK_RIGHTBRACKET:
            return Keyboard::RIGHTBRACKET;
        case SDLK_QUOTE:
            return Keyboard::QUOTE;
        default:
            return 0;
    }
}

int fromFunctionKey(std::int32_t sym) {
    // SDL numbers F1 to F12 in one run, so the offset carries over: F5 gives 112 + 4 = 116.
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return Keyboard::F1 + (sym - SDLK_F1);
    // F13 to F15 do not follow F12 in SDL's numbering and need a range of their own; F13 gives 112
    // + 12 = 124.
    if (sym >= SDLK_F13 && sym <= SDLK_F15) return Keyboard::F1 + 12 + (sym - SDLK_F13);
    // SDL orders the keypad digits 1..9, 0.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return Keyboard::NUMPAD_0 + 1 + (sym - SDLK_KP_1);
    switch (sym) {
        case SDLK_BACKSPACE:
            return Keyboard::BACKSPACE;
        case SDLK_TAB:
            return Keyboard::TAB;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
            return Keyboard::ENTER;
        // Left and right keys share one code, here and for Shift, Control and Alt, so a caller
        // cannot tell which of the two was pressed.
        case SDLK_LGUI:
        case SDLK_RGUI:
            return Keyboard::COMMAND;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return Keyboard::SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return Keyboard::CONTROL;
        case SDLK_LALT:
        case SDLK_RALT:
            return Keyboard::ALTERNATE;
        // Keyboard declares no constant for this code.
        case SDLK_PAUSE:
            return 19;
        case SDLK_CAPSLOCK:
            return Keyboard::CAPS_LOCK;
        case SDLK_ESCAPE:
            return Keyboard::ESCAPE;
        case SDLK_PAGEUP:
            return Keyboard::PAGE_UP;
        case SDLK_PAGEDOWN:
            return Keyboard::PAGE_DOWN;
        case SDLK_END:
            return Keyboard::END;
        case SDLK_HOME:
            return Keyboard::HOME;
        case SDLK_LEFT:
            return Keyboard::LEFT;
        case SDLK_UP:
            return Keyboard::UP;
        case SDLK_RIGHT:
            return Keyboard::RIGHT;
        case SDLK_DOWN:
            return Keyboard::DOWN;
        case SDLK_INSERT:
            return Keyboard::INSERT;
        case SDLK_DELETE:
            return Keyboard::DELETE;
        case SDLK_KP_0:
            return Keyboard::NUMPAD_0;
        case SDLK_KP_MULTIPLY:
            return Keyboard::NUMPAD_MULTIPLY;
        case SDLK_KP_PLUS:
            return Keyboard::NUMPAD_ADD;
        case SDLK_KP_MINUS:
            return Keyboard::NUMPAD_SUBTRACT;
        case SDLK_KP_PERIOD:
            return Keyboard::NUMPAD_DECIMAL;
        case SDLK_KP_DIVIDE:
            return Keyboard::NUMPAD_DIVIDE;
        case SDLK_NUMLOCKCLEAR:
            return Keyboard::NUM_LOCK;
        case SDLK_SCROLLLOCK:
            return Keyboard::SCROLL_LOCK;
        default:
            return 0;
    }
}

// The code of the key at this position on a US layout (letters, digits, punctuation).
int fromUsPosition(int scancode) {
    // Letter scancodes run in alphabetical order whatever the layout, so the A position gives 65
    // and Z gives 65 + 25 = 90.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 65 + (scancode - SDL_SCANCODE_A);
    // Scancodes run from 1 to 9 and then 0, so 0 cannot join this range and has its own case
    // below; the 2 key gives 48 + 2 = 50.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return Keyboard::digit(1 + scancode - SDL_SCANCODE_1);
    switch (scancode) {
        case SDL_SCANCODE_0:
            return Keyboard::digit(0);
        case SDL_SCANCODE_MINUS:
            return Keyboard::MINUS;
        case SDL_SCANCODE_EQUALS:
            return Keyboard::EQUAL;
        case SDL_SCANCODE_LEFTBRACKET:
            return Keyboard::LEFTBRACKET;
        case SDL_SCANCODE_RIGHTBRACKET:
            return Keyboard::RIGHTBRACKET;
        case SDL_SCANCODE_BACKSLASH:
            return Keyboard::BACKSLASH;
        case SDL_SCANCODE_SEMICOLON:
            return Keyboard::SEMICOLON;
        case SDL_SCANCODE_APOSTROPHE:
            return Keyboard::QUOTE;
        case SDL_SCANCODE_GRAVE:
            return Keyboard::BACKQUOTE;
        case SDL_SCANCODE_COMMA:
            return Keyboard::COMMA;
        case SDL_SCANCODE_PERIOD:
            return Keyboard::PERIOD;
        case SDL_SCANCODE_SLASH:
            return Keyboard::SLASH;
        default:
            return 0;
    }
}

}  // namespace

// The symbol goes first so that a key follows its label: on a French layout the key at the US Q
// position reports 'a' and gives 65, not 81. The 1 key there reports '&', which neither symbol
// table knows, so its position yields 49.
int keyCodeFromSdl(std::int32_t sdlKeycode, int sdlScancode) {
    int code = fromPrintable(sdlKeycode);
    if (code == 0) code = fromFunctionKey(sdlKeycode);
    // Has to come last: asked earlier, it would override the layout for the letter keys. A key
    // unknown here too leaves 0.
    if (code == 0) code = fromUsPosition(sdlScancode);
    return code;
}

}  // namespace platform
