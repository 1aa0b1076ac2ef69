// Keys of an X keyboard as the window system sees them: the virtual-key code
// of a key, and what a key press delivers (a key, characters, or both).
// Pure functions over keysym numbers, so they are tested without a display.
#pragma once

#include <string>
#include <string_view>

#include "platform/windows/WinTypes.h"

namespace kiv::x11 {

// The virtual-key code of a pressed key.  `keysym` is what the key typed
// with the modifiers held, `baseKeysym` the key's unshifted keysym (group 1,
// level 1) and `keycode` the X key code.  Keys without text (arrows, function
// keys, modifiers, the keypad) come from `keysym`; typing keys from their
// unshifted keysym by the US layout ('a' and 'A' are 'A', ';' is VK_OEM_1),
// and on layouts whose letters are not Latin from the key's place (evdev key
// codes).  0 for a key that has no code (AltGr, unknown keys).
Word VirtualKeyOf(unsigned long keysym, unsigned long baseKeysym, unsigned keycode);

// The character of a keysym: Latin-1 keysyms and the direct Unicode ones
// (0x01000000 + code point); 0 for others.
char32_t KeysymToUnicode(unsigned long keysym);

// What one key press becomes.  The loop's TranslateMessage turns a key down
// into the character the US layout gives it; when the display typed that very
// character, the key alone is delivered.  When it typed something else (another
// layout, AltGr, a dead key, an input method), the key goes as VK_PROCESSKEY
// and the text as characters, as an input method delivers it.
struct KeyDelivery {
    Word Vk = 0;           // key to press (and release later); 0: none
    std::u16string Chars;  // characters to deliver after it
};
// `vk` from VirtualKeyOf, `typed` what the display typed (UTF-16), the
// modifiers held, and whether the press came from an input method with no
// physical key (key code 0).
KeyDelivery DeliverKey(Word vk, std::u16string_view typed, bool shift, bool ctrl, bool alt, bool capsLock,
                       bool fromInputMethod);

}  // namespace kiv::x11
