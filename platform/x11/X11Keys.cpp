// Keysyms to virtual-key codes, and what a key press delivers (X11Keys.h).
#include "platform/x11/X11Keys.h"

#include <X11/keysym.h>

#include "platform/windows/Input.h"

namespace kiv::x11 {

namespace {

// Keys that type no text (or whose code does not depend on the layout).
Word functionKey(unsigned long sym) {
    // F1 to F24 and the codes VK_F1 onward run in the same order, so an offset carries over. For
    // example, XK_F5 is 4 past XK_F1 and gives VK_F1 + 4.
    if (sym >= XK_F1 && sym <= XK_F24) return static_cast<Word>(VK_F1 + (sym - XK_F1));
    // Keypad digits come only while the key types a digit. The same keys otherwise arrive as
    // XK_KP_Home, XK_KP_Left and so on, and the cases below send them to the navigation codes.
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<Word>(VK_NUMPAD0 + (sym - XK_KP_0));
    switch (sym) {
        case XK_BackSpace:
            return VK_BACK;
        case XK_Tab:
        case XK_ISO_Left_Tab:
        case XK_KP_Tab:
            return VK_TAB;
        case XK_Return:
        case XK_KP_Enter:
            return VK_RETURN;
        case XK_Escape:
            return VK_ESCAPE;
        case XK_Delete:
        case XK_KP_Delete:
            return VK_DELETE;
        case XK_Insert:
        case XK_KP_Insert:
            return VK_INSERT;
        case XK_Home:
        case XK_KP_Home:
            return VK_HOME;
        case XK_End:
        case XK_KP_End:
            return VK_END;
        case XK_Prior:
        case XK_KP_Prior:
            return VK_PRIOR;
        case XK_Next:
        case XK_KP_Next:
            return VK_NEXT;
        case XK_Left:
        case XK_KP_Left:
            return VK_LEFT;
        case XK_Up:
        case XK_KP_Up:
            return VK_UP;
        case XK_Right:
        case XK_KP_Right:
            return VK_RIGHT;
        case XK_Down:
        case XK_KP_Down:
            return VK_DOWN;
        case XK_Clear:
        // The keypad's middle key without a digit (XK_KP_Begin) shares VK_CLEAR with the Clear
        // key.
        case XK_KP_Begin:
            return VK_CLEAR;
        case XK_Pause:
            return VK_PAUSE;
        case XK_Print:
            return VK_SNAPSHOT;
        case XK_Scroll_Lock:
            return VK_SCROLL;
        case XK_Num_Lock:
            return VK_NUMLOCK;
        case XK_Caps_Lock:
            return VK_CAPITAL;
        case XK_Shift_L:
        case XK_Shift_R:
            return VK_SHIFT;
        case XK_Control_L:
        case XK_Control_R:
            return VK_CONTROL;
        // Alt and Meta on either side give one code. AltGr (XK_ISO_Level3_Shift) is not listed and
        // falls to 0.
        case XK_Alt_L:
        case XK_Alt_R:
        case XK_Meta_L:
        case XK_Meta_R:
            return VK_MENU;
        case XK_Super_L:
            return VK_LWIN;
        case XK_Super_R:
            return VK_RWIN;
        case XK_Menu:
            return VK_APPS;
        case XK_KP_Space:
            return VK_SPACE;
        case XK_KP_Decimal:
            return VK_DECIMAL;
        case XK_KP_Separator:
            return VK_SEPARATOR;
        case XK_KP_Add:
            return VK_ADD;
        case XK_KP_Subtract:
            return VK_SUBTRACT;
        case XK_KP_Multiply:
            return VK_MULTIPLY;
        case XK_KP_Divide:
            return VK_DIVIDE;
        // 0 tells VirtualKeyOf that this is not a function key, so it goes on to the typing keys.
        default:
            return 0;
    }
}

// Typing keys by the US layout: both characters of a key give its code.
Word typingKey(unsigned long sym) {
    // Letter codes are the uppercase ASCII letters, so a lowercase keysym is shifted down. For
    // example, XK_b is 1 past XK_a and gives 'B'.
    if (sym >= XK_a && sym <= XK_z) return static_cast<Word>('A' + (sym - XK_a));
    // Uppercase letters and digits have keysym values equal to their codes, so they pass through
    // unchanged.
    if (sym >= XK_A && sym <= XK_Z) return static_cast<Word>(sym);
    if (sym >= XK_0 && sym <= XK_9) return static_cast<Word>(sym);
    switch (sym) {
        case XK_space:
            return VK_SPACE;
        // Each pair of cases is one US key with and without Shift. For example, ';' and ':' both
        // give VK_OEM_1.
        case XK_semicolon:
        case XK_colon:
            return VK_OEM_1;
        case XK_equal:
        case XK_plus:
            return VK_OEM_PLUS;
        case XK_comma:
        case XK_less:
            return VK_OEM_COMMA;
        case XK_minus:
        case XK_underscore:
            return VK_OEM_MINUS;
        case XK_period:
        case XK_greater:
            return VK_OEM_PERIOD;
        case XK_slash:
        case XK_question:
            return VK_OEM_2;
        case XK_grave:
        case XK_asciitilde:
            return VK_OEM_3;
        case XK_bracketleft:
        case XK_braceleft:
            return VK_OEM_4;
        case XK_backslash:
        case XK_bar:
            return VK_OEM_5;
        case XK_bracketright:
        case XK_braceright:
            return VK_OEM_6;
        case XK_apostrophe:
        case XK_quotedbl:
            return VK_OEM_7;
        default:
            return 0;
    }
}

// The US key at an evdev key code (X key code = evdev code + 8), for layouts
// whose keys carry no Latin keysym.
Word keyAtPlace(unsigned keycode) {
    // `keycode` is the X key code, so each row starts at the X code of its first key. For example,
    // code 24 gives rowQ[0] 'Q' and code 25 gives 'W'.
    static const char rowDigits[] = "1234567890";
    static const char rowQ[] = "QWERTYUIOP";
    static const char rowA[] = "ASDFGHJKL";
    static const char rowZ[] = "ZXCVBNM";
    // Each range is exactly as long as its row string: 10 digits, 10 of QWERTY, 9 of ASDF and 7 of
    // ZXCV. No index reaches a string's terminating zero.
    if (keycode >= 10 && keycode <= 19) return static_cast<Word>(rowDigits[keycode - 10]);
    if (keycode >= 24 && keycode <= 33) return static_cast<Word>(rowQ[keycode - 24]);
    if (keycode >= 38 && keycode <= 46) return static_cast<Word>(rowA[keycode - 38]);
    if (keycode >= 52 && keycode <= 58) return static_cast<Word>(rowZ[keycode - 52]);
    switch (keycode) {
        case 20:
            return VK_OEM_MINUS;
        case 21:
            return VK_OEM_PLUS;
        case 34:
            return VK_OEM_4;
        case 35:
            return VK_OEM_6;
        case 47:
            return VK_OEM_1;
        case 48:
            return VK_OEM_7;
        case 49:
            return VK_OEM_3;
        case 51:
            return VK_OEM_5;
        case 59:
            return VK_OEM_COMMA;
        case 60:
            return VK_OEM_PERIOD;
        case 61:
            return VK_OEM_2;
        default:
            return 0;
    }
}

// The C0 controls and DEL, which type nothing visible.
bool isControl(char16_t c) { return c < 0x20 || c == 0x7F; }

}  // namespace

Word VirtualKeyOf(unsigned long keysym, unsigned long baseKeysym, unsigned keycode) {
    // Function keys are tried first, on the keysym typed, so keypad and navigation keys never
    // reach the typing-key lookups.
    if (Word vk = functionKey(keysym)) return vk;
    // AltGr and Mode_switch return 0 here, before the base keysym or the key's place could give
    // them a typing code.
    if (keysym == XK_ISO_Level3_Shift || keysym == XK_Mode_switch) return 0;
    // The unshifted keysym comes before the typed one. A key held with Shift or AltGr therefore
    // keeps its own code: ':' typed on the ';' key is VK_OEM_1.
    if (Word vk = typingKey(baseKeysym)) return vk;
    if (Word vk = typingKey(keysym)) return vk;
    // This is reached only when neither keysym is a US typing key, as on layouts whose letters are
    // not Latin.
    return keyAtPlace(keycode);
}

char32_t KeysymToUnicode(unsigned long keysym) {
    // Printable ASCII and 0xA0 to 0xFF keysyms equal their code points.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return static_cast<char32_t>(keysym);
    // Direct Unicode keysyms carry the code point above 0x01000000. For example, 0x010003B1 gives
    // U+03B1.
    if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) return static_cast<char32_t>(keysym - 0x01000000);
    // The Euro sign's keysym lies in neither range, so it is mapped by name.
    if (keysym == XK_EuroSign) return U'\u20AC';
    return 0;
}

KeyDelivery DeliverKey(Word vk, std::u16string_view typed, bool shift, bool ctrl, bool alt, bool capsLock,
                       bool fromInputMethod) {
    KeyDelivery d;
    std::u16string text;
    for (char16_t c : typed) {
        // Control characters are dropped from longer text. A lone one is kept so it can be
        // compared with the expected character below.
        if (!isControl(c) || typed.size() == 1) text += c;
    }
    // An input method sends no key: only its printable characters go, and Vk stays 0.
    if (fromInputMethod) {
        for (char16_t c : text) {
            if (!isControl(c)) d.Chars += c;
        }
        return d;
    }
    // `expected` is what the loop's translation would type for this key. Ctrl is passed only
    // without Alt, and `expected` is 0 when there is no key.
    const WideChar expected = vk ? SystemInput::TypedChar(vk, shift, ctrl && !alt, capsLock) : 0;
    // A lone control character the US layout does not give (Delete's DEL) types nothing.
    if (text.size() == 1 && isControl(text[0]) && text[0] != expected) text.clear();
    // When the display typed nothing, or exactly the character the loop will make, the key alone
    // is delivered so that the character is not typed twice.
    if (text.empty() || (text.size() == 1 && text[0] == expected)) {
        d.Vk = vk;
        return d;
    }
    // A chord with Ctrl or Alt on a key that types nothing by itself is a command.
    if (vk && expected == 0 && (ctrl || alt)) {
        d.Vk = vk;
        return d;
    }
    // Other text, such as a letter another layout puts on this key, goes as VK_PROCESSKEY followed
    // by its printable characters, as an input method delivers it.
    d.Vk = VK_PROCESSKEY;
    for (char16_t c : text) {
        if (!isControl(c)) d.Chars += c;
    }
    return d;
}

}  // namespace kiv::x11
