// Key codes as the game's data and systems name them: the display framework's keyboard codes
// (letters are their upper-case ASCII code, digits their ASCII code, Escape 27, Space 32,
// arrows 37 to 40, Shift 16, Control 17, Alt 18, Command 15).
#pragma once

#include <cstdint>

namespace platform {

namespace Keyboard {
inline constexpr int BACKSPACE = 8;
inline constexpr int TAB = 9;
inline constexpr int ENTER = 13;  // also the keypad's Enter
inline constexpr int COMMAND = 15;
inline constexpr int SHIFT = 16;
inline constexpr int CONTROL = 17;
inline constexpr int ALTERNATE = 18;
inline constexpr int CAPS_LOCK = 20;
inline constexpr int ESCAPE = 27;
inline constexpr int SPACE = 32;
inline constexpr int PAGE_UP = 33;
inline constexpr int PAGE_DOWN = 34;
inline constexpr int END = 35;
inline constexpr int HOME = 36;
inline constexpr int LEFT = 37;
inline constexpr int UP = 38;
inline constexpr int RIGHT = 39;
inline constexpr int DOWN = 40;
inline constexpr int INSERT = 45;
inline constexpr int DELETE = 46;
inline constexpr int NUMPAD_0 = 96;  // to NUMPAD_0 + 9
inline constexpr int NUMPAD_MULTIPLY = 106;
inline constexpr int NUMPAD_ADD = 107;
inline constexpr int NUMPAD_SUBTRACT = 109;
inline constexpr int NUMPAD_DECIMAL = 110;
inline constexpr int NUMPAD_DIVIDE = 111;
inline constexpr int F1 = 112;  // to F1 + 14 (F15)
inline constexpr int NUM_LOCK = 144;
inline constexpr int SCROLL_LOCK = 145;
inline constexpr int SEMICOLON = 186;
inline constexpr int EQUAL = 187;
inline constexpr int COMMA = 188;
inline constexpr int MINUS = 189;
inline constexpr int PERIOD = 190;
inline constexpr int SLASH = 191;
inline constexpr int BACKQUOTE = 192;
inline constexpr int LEFTBRACKET = 219;
inline constexpr int BACKSLASH = 220;
inline constexpr int RIGHTBRACKET = 221;
inline constexpr int QUOTE = 222;

// 'A'..'Z' (either case) -> 65..90.
constexpr int letter(char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 65 : c; }
// 0..9 -> 48..57.
constexpr int digit(int n) { return 48 + n; }
}  // namespace Keyboard

// Every key code is below this; KeyPoll keeps one bit per code.
inline constexpr int KEY_CODE_COUNT = 256;

// The key code of an SDL key (its SDL_Keycode and SDL_Scancode), or 0 when the key has none.
// The layout's key symbol decides; a symbol with no code of its own (a digit key of a French
// layout, a letter with an accent) falls back to the key's position on a US layout.
int keyCodeFromSdl(std::int32_t sdlKeycode, int sdlScancode);

}  // namespace platform
