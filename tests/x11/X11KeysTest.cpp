// Keysyms to virtual keys, and what a key press delivers: no display needed.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/windows/Input.h"
#include "platform/windows/Presenter.h"
#include "platform/x11/X11Keys.h"
#include "platform/x11/X11Presenter.h"

namespace kiv {
namespace {

// One key press: Sym is the keysym it gives with the modifiers in force, Base the keysym of the
// same key with none, Keycode the X keycode, and Vk the virtual key VirtualKeyOf must return for
// it.
struct VkCase {
    const char* Name;
    unsigned long Sym, Base;
    unsigned Keycode;
    Word Vk;
};

class VirtualKeys : public ::testing::TestWithParam<VkCase> {};

// Each case passes the press's keysym, its unmodified keysym and its keycode, and checks only the
// virtual key that comes back.
TEST_P(VirtualKeys, ComeFromTheKey) {
    const VkCase& c = GetParam();
    EXPECT_EQ(x11::VirtualKeyOf(c.Sym, c.Base, c.Keycode), c.Vk);
}

// Shifted forms take their key from Base (XK_exclam over XK_1 gives '1'), but the keypad follows
// Sym (keycode 79 is VK_NUMPAD0 + 7 with NumLock on and VK_HOME with it off), a letter that is not
// Latin takes its key from Keycode, and AltGr or an unplaced keysym gives 0; each Name becomes the
// test's name.
INSTANTIATE_TEST_SUITE_P(
    X11Keys, VirtualKeys,
    ::testing::Values(VkCase{"LowerLetter", XK_a, XK_a, 38, 'A'},
                      VkCase{"ShiftedLetter", XK_A, XK_a, 38, 'A'},
                      VkCase{"ShiftedDigit", XK_exclam, XK_1, 10, '1'},
                      VkCase{"ShiftedPunctuation", XK_colon, XK_semicolon, 47, VK_OEM_1},
                      VkCase{"Quote", XK_apostrophe, XK_apostrophe, 48, VK_OEM_7},
                      VkCase{"Arrow", XK_Left, XK_Left, 113, VK_LEFT},
                      VkCase{"KeypadDigitNumLockOn", XK_KP_7, XK_KP_Home, 79, VK_NUMPAD0 + 7},
                      VkCase{"KeypadNumLockOff", XK_KP_Home, XK_KP_Home, 79, VK_HOME},
                      VkCase{"Function", XK_F5, XK_F5, 71, VK_F5},
                      VkCase{"Enter", XK_KP_Enter, XK_KP_Enter, 104, VK_RETURN},
                      VkCase{"Shift", XK_Shift_R, XK_Shift_R, 62, VK_SHIFT},
                      VkCase{"BackTab", XK_ISO_Left_Tab, XK_Tab, 23, VK_TAB},
                      VkCase{"AltGrHasNone", XK_ISO_Level3_Shift, XK_ISO_Level3_Shift, 108, 0},
                      // A Cyrillic layout: the letter key keeps its place's code.
                      VkCase{"NonLatinByPlace", XK_Cyrillic_es, XK_Cyrillic_es, 54, 'C'},
                      VkCase{"UnknownKey", XK_eacute, XK_eacute, 250, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// Typed is the text X produced for the press; WantVk and WantChars are the key code and characters
// DeliverKey must hand on, and FromInputMethod marks text committed by an input method.
struct DeliveryCase {
    const char* Name;
    Word Vk;
    std::u16string Typed;
    bool Shift, Ctrl, Alt, Caps, FromInputMethod;
    Word WantVk;
    std::u16string WantChars;
};

class KeyDeliveries : public ::testing::TestWithParam<DeliveryCase> {};

// Each case makes one DeliverKey call and checks both halves of its result.
TEST_P(KeyDeliveries, MatchWhatWasTyped) {
    const DeliveryCase& c = GetParam();
    const x11::KeyDelivery d =
        x11::DeliverKey(c.Vk, c.Typed, c.Shift, c.Ctrl, c.Alt, c.Caps, c.FromInputMethod);
    EXPECT_EQ(d.Vk, c.WantVk);
    EXPECT_EQ(d.Chars, c.WantChars);
}

// When Typed is what the US layout would give for that key and those modifiers (Ctrl+C's 0x03
// included), only the key goes on with no characters; anything else comes as VK_PROCESSKEY with
// the text, and "\U0001F600" there is two UTF-16 units; input-method text has key 0.
INSTANTIATE_TEST_SUITE_P(
    X11Keys, KeyDeliveries,
    ::testing::Values(
        // The US translation gives the typed character: the key alone.
        DeliveryCase{"Letter", 'A', u"a", false, false, false, false, false, 'A', u""},
        DeliveryCase{"ShiftedLetter", 'A', u"A", true, false, false, false, false, 'A', u""},
        DeliveryCase{"CapsLockLetter", 'A', u"A", false, false, false, true, false, 'A', u""},
        DeliveryCase{"CtrlLetter", 'C', u"\x03", false, true, false, false, false, 'C', u""},
        DeliveryCase{"AltLetter", 'F', u"f", false, false, true, false, false, 'F', u""},
        DeliveryCase{"Arrow", VK_LEFT, u"", false, false, false, false, false, VK_LEFT, u""},
        DeliveryCase{"Enter", VK_RETURN, u"\r", false, false, false, false, false, VK_RETURN, u""},
        // Delete types DEL in X, nothing here.
        DeliveryCase{"Delete", VK_DELETE, u"\x7f", false, false, false, false, false, VK_DELETE, u""},
        // A Ctrl chord on a key without a control character is a command.
        DeliveryCase{"CtrlDigit", '1', u"1", false, true, false, false, false, '1', u""},
        // Other layouts: what the US layout would not type comes as characters.
        DeliveryCase{"ShiftedDigitElsewhere", '2', u"\"", true, false, false, false, false, VK_PROCESSKEY,
                     u"\""},
        DeliveryCase{"AltGrAt", 'Q', u"@", false, false, false, false, false, VK_PROCESSKEY, u"@"},
        DeliveryCase{"AccentedLetter", 0, u"\u00e9", false, false, false, false, false, VK_PROCESSKEY,
                     u"\u00e9"},
        DeliveryCase{"Cyrillic", 'C', u"\u0441", false, false, false, false, false, VK_PROCESSKEY, u"\u0441"},
        DeliveryCase{"BeyondTheBasicPlane", 0, u"\U0001F600", false, false, false, false, false,
                     VK_PROCESSKEY, u"\U0001F600"},
        // Composed text from the input method has no key of its own.
        DeliveryCase{"Composed", 0, u"\u53d1\u7968", false, false, false, false, true, 0, u"\u53d1\u7968"},
        DeliveryCase{"NothingAtAll", 0, u"", false, false, false, false, false, 0, u""}),
    [](const auto& info) { return std::string(info.param.Name); });

// Latin-1 keysyms such as XK_eacute are their own code points, 0x01000000 plus a code point is
// that code point (0x010053D1 gives U+53D1), XK_EuroSign maps too, and keys such as XK_Left and
// XK_BackSpace give 0.
TEST(X11Keys, KeysymsToCharacters) {
    EXPECT_EQ(x11::KeysymToUnicode(XK_a), U'a');
    EXPECT_EQ(x11::KeysymToUnicode(XK_eacute), U'\u00e9');
    EXPECT_EQ(x11::KeysymToUnicode(0x010053D1), U'\u53d1');
    EXPECT_EQ(x11::KeysymToUnicode(XK_EuroSign), U'\u20ac');
    EXPECT_EQ(x11::KeysymToUnicode(XK_Left), 0u);
    EXPECT_EQ(x11::KeysymToUnicode(XK_BackSpace), 0u);
}

// Restores an environment variable when it goes.
class EnvGuard {
public:
    // The old value is copied into a string, because a pointer from std::getenv may not survive a
    // later setenv.
    explicit EnvGuard(const char* name) : FName(name) {
        if (const char* v = std::getenv(name)) FOld = v;
    }
    // Puts back the saved value, or removes the variable when there was none at construction.
    ~EnvGuard() {
        if (FOld) {
            setenv(FName, FOld->c_str(), 1);
        } else {
            unsetenv(FName);
        }
    }

private:
    // The name is kept as a pointer and not copied, so it must outlive the guard; here it is a
    // string literal.
    const char* FName;
    std::optional<std::string> FOld;
};

// DISPLAY unset, empty, and naming a display that has no server each leave no presenter installed;
// the guard puts DISPLAY back for later tests.
TEST(X11Presenter, StaysHeadlessWithoutADisplay) {
    EnvGuard guard("DISPLAY");
    unsetenv("DISPLAY");
    EXPECT_FALSE(x11::InstallPresenterIfDisplay());
    setenv("DISPLAY", "", 1);
    EXPECT_FALSE(x11::InstallPresenterIfDisplay());
    // A display that is not there.
    setenv("DISPLAY", ":65000", 1);
    EXPECT_FALSE(x11::InstallPresenterIfDisplay());
    EXPECT_EQ(GetPresenter(), nullptr);
}

}  // namespace
}  // namespace kiv
