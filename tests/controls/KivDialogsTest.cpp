// The common-dialog wrappers: what each puts in its request record, what it
// reads back, the notifications a shown dialog sends through the record's
// hook, the task-modal run and the modeless find dialog.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "controls/KivDialogs.h"
#include "platform/controls/ColorDialogForm.h"
#include "platform/core/Strings.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {
namespace {

// A record text: each "|" stands for NUL.
WideString nul(const char16_t* Text) {
    // Each '|' becomes NUL, so "A|*.a||" gives A, NUL, *.a, NUL, NUL.
    WideString s = Text;
    for (char16_t& c : s)
        if (c == u'|') c = 0;
    return s;
}

// Resets DialogService before and after each test. TearDown also clears ForceCurrentDirectory,
// which the save test turns on.
class KivDialogsTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        DialogService::Reset();
    }
    void TearDown() override {
        DialogService::Reset();
        ForceCurrentDirectory = false;
        WindowsTest::TearDown();
    }
    // Answers the next request of Kind with Script on its record.
    template <class TData>
    void answer(TCommonDialogKind Kind, std::function<bool(TData&)> Script) {
        // The handler casts the request's Data to TData and returns Script's answer as the
        // dialog's result. A later call for the same kind replaces it, which the cancel steps rely
        // on.
        DialogService::SetHandler(
            Kind, [Script](TDialogRequest& Request) { return Script(*static_cast<TData*>(Request.Data)); });
    }
    // Copies a string list into UTF-8 so that whole lists can be compared at once.
    static std::vector<std::string> lines(const TStrings& List) {
        std::vector<std::string> out;
        for (int i = 0; i < List.GetCount(); ++i) out.push_back(Utf16ToUtf8(List.Get(i)));
        return out;
    }
};

// ---- Flag tables ----

TEST(KivDialogFlags, EachOptionHasItsFlag) {
    // Maps each option on its own through its table and checks the flag it yields. fdNoOEMFonts
    // and fdNoVectorFonts give the same bit.
    struct Case {
        const char* name;
        DWORD flags, expected;
    };
    const Case cases[] = {
        {"ofReadOnly", OptionFlags(TOpenOptions{ofReadOnly}, OpenOptionFlags), 0x1},
        {"ofOverwritePrompt", OptionFlags(TOpenOptions{ofOverwritePrompt}, OpenOptionFlags), 0x2},
        {"ofNoValidate", OptionFlags(TOpenOptions{ofNoValidate}, OpenOptionFlags), 0x100},
        {"ofAllowMultiSelect", OptionFlags(TOpenOptions{ofAllowMultiSelect}, OpenOptionFlags), 0x200},
        {"ofCreatePrompt", OptionFlags(TOpenOptions{ofCreatePrompt}, OpenOptionFlags), 0x2000},
        {"ofNoLongNames", OptionFlags(TOpenOptions{ofNoLongNames}, OpenOptionFlags), 0x40000},
        {"ofOldStyleDialog", OptionFlags(TOpenOptions{ofOldStyleDialog}, OpenOptionFlags), 0x80000},
        {"ofNoDereferenceLinks", OptionFlags(TOpenOptions{ofNoDereferenceLinks}, OpenOptionFlags), 0x100000},
        {"ofEnableIncludeNotify", OptionFlags(TOpenOptions{ofEnableIncludeNotify}, OpenOptionFlags),
         0x400000},
        {"ofDontAddToRecent", OptionFlags(TOpenOptions{ofDontAddToRecent}, OpenOptionFlags), 0x2000000},
        {"ofForceShowHidden", OptionFlags(TOpenOptions{ofForceShowHidden}, OpenOptionFlags), 0x10000000},
        {"ofExNoPlacesBar", OptionFlags(TOpenOptionsEx{ofExNoPlacesBar}, OpenOptionExFlags), 0x1},
        {"cdFullOpen", OptionFlags(TColorDialogOptions{cdFullOpen}, ColorOptionFlags), 0x2},
        {"cdPreventFullOpen", OptionFlags(TColorDialogOptions{cdPreventFullOpen}, ColorOptionFlags), 0x4},
        {"cdShowHelp", OptionFlags(TColorDialogOptions{cdShowHelp}, ColorOptionFlags), 0x8},
        {"cdSolidColor", OptionFlags(TColorDialogOptions{cdSolidColor}, ColorOptionFlags), 0x80},
        {"cdAnyColor", OptionFlags(TColorDialogOptions{cdAnyColor}, ColorOptionFlags), 0x100},
        {"fdAnsiOnly", OptionFlags(TFontDialogOptions{fdAnsiOnly}, FontOptionFlags), 0x400},
        {"fdTrueTypeOnly", OptionFlags(TFontDialogOptions{fdTrueTypeOnly}, FontOptionFlags), 0x40000},
        {"fdEffects", OptionFlags(TFontDialogOptions{fdEffects}, FontOptionFlags), 0x100},
        {"fdFixedPitchOnly", OptionFlags(TFontDialogOptions{fdFixedPitchOnly}, FontOptionFlags), 0x4000},
        {"fdNoOEMFonts", OptionFlags(TFontDialogOptions{fdNoOEMFonts}, FontOptionFlags), 0x800},
        {"fdNoVectorFonts", OptionFlags(TFontDialogOptions{fdNoVectorFonts}, FontOptionFlags), 0x800},
        {"fdNoSizeSel", OptionFlags(TFontDialogOptions{fdNoSizeSel}, FontOptionFlags), 0x200000},
        {"fdNoStyleSel", OptionFlags(TFontDialogOptions{fdNoStyleSel}, FontOptionFlags), 0x100000},
        {"fdShowHelp", OptionFlags(TFontDialogOptions{fdShowHelp}, FontOptionFlags), 0x4},
        {"fdLimitSize", OptionFlags(TFontDialogOptions{fdLimitSize}, FontOptionFlags), 0x2000},
        {"fdApplyButton", OptionFlags(TFontDialogOptions{fdApplyButton}, FontOptionFlags), 0x200},
        {"frDown", OptionFlags(TFindOptions{frDown}, FindOptionFlags), 0x1},
        {"frFindNext", OptionFlags(TFindOptions{frFindNext}, FindOptionFlags), 0x8},
        {"frHideMatchCase", OptionFlags(TFindOptions{frHideMatchCase}, FindOptionFlags), 0x8000},
        {"frHideWholeWord", OptionFlags(TFindOptions{frHideWholeWord}, FindOptionFlags), 0x10000},
        {"frHideUpDown", OptionFlags(TFindOptions{frHideUpDown}, FindOptionFlags), 0x4000},
        {"frMatchCase", OptionFlags(TFindOptions{frMatchCase}, FindOptionFlags), 0x4},
        {"frDisableMatchCase", OptionFlags(TFindOptions{frDisableMatchCase}, FindOptionFlags), 0x800},
        {"frDisableUpDown", OptionFlags(TFindOptions{frDisableUpDown}, FindOptionFlags), 0x400},
        {"frDisableWholeWord", OptionFlags(TFindOptions{frDisableWholeWord}, FindOptionFlags), 0x1000},
        {"frReplace", OptionFlags(TFindOptions{frReplace}, FindOptionFlags), 0x10},
        {"frReplaceAll", OptionFlags(TFindOptions{frReplaceAll}, FindOptionFlags), 0x20},
        {"frWholeWord", OptionFlags(TFindOptions{frWholeWord}, FindOptionFlags), 0x2},
        {"frShowHelp", OptionFlags(TFindOptions{frShowHelp}, FindOptionFlags), 0x80},
    };
    for (const Case& c : cases) EXPECT_EQ(c.flags, c.expected) << c.name;
    // The table sizes pin down how many options each set has.
    EXPECT_EQ(std::size(OpenOptionFlags), 22u);
    EXPECT_EQ(std::size(FontOptionFlags), 16u);
    EXPECT_EQ(std::size(FindOptionFlags), 13u);
    // The "both" device flags must be the union of the screen and printer flags.
    EXPECT_EQ((FontDeviceFlags[fdScreen] | FontDeviceFlags[fdPrinter]), FontDeviceFlags[fdBoth]);
}

TEST(KivDialogFlags, FiltersTravelWithNulSeparators) {
    // '|' separators become NULs and two NULs close the record; an empty filter stays empty.
    EXPECT_EQ(FilterToRecord(u"A|*.a"), nul(u"A|*.a||"));
    EXPECT_EQ(FilterToRecord(u""), WideString());
    struct Case {
        const char* name;
        WideString record;
        size_t pairs;
    };
    // A pair counts only when it has both a description and a pattern, and counting stops at the
    // first double NUL. So "A|*.a|B||" gives 1 and a lone "A" gives 0.
    const Case cases[] = {
        {"TwoPairs", nul(u"A|*.a|B|*.b;*.c||"), 2},          {"NoClosingNuls", nul(u"A|*.a"), 1},
        {"DescriptionWithoutPattern", nul(u"A|*.a|B||"), 1}, {"OnlyADescription", nul(u"A"), 0},
        {"StopsAtTheDoubleNul", nul(u"A|*.a||B|*.b||"), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(FilterPairs(c.record).size(), c.pairs) << c.name;
    // A pattern keeps its ';' list as one entry.
    const auto pairs = FilterPairs(nul(u"A|*.a|B|*.b;*.c||"));
    EXPECT_EQ(pairs[1].first, u"B");
    EXPECT_EQ(pairs[1].second, u"*.b;*.c");
}

// ---- Open and save ----

TEST_F(KivDialogsTest, OpenFillsItsRecordAndReadsTheAnswer) {
    TForm owner(nullptr);
    // The owner needs a handle so that the record's Owner can be compared with it.
    owner.HandleNeeded();
    TKivOpenDialog open(&owner);
    open.SetFilter(u"Text|*.txt|All|*.*");
    open.SetFilterIndex(2);
    open.SetTitle(u"打开");
    open.SetFileName(u"old.kiv");
    open.SetInitialDir(u"/data/");
    TFileDialogData seen;
    // Saves the record as it was sent, then writes the user's answer back into it.
    answer<TFileDialogData>(TCommonDialogKind::Open, [&](TFileDialogData& d) {
        seen = d;
        d.FileName = u"/data/new.txt";
        d.FilterIndex = 1;
        // These returned flags must read back as ofReadOnly and ofExtensionDifferent.
        d.Flags |= OFN_READONLY | OFN_EXTENSIONDIFFERENT;
        return true;
    });
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(seen.Owner, owner.GetHandle());
    EXPECT_EQ(seen.Filter, nul(u"Text|*.txt|All|*.*||"));
    EXPECT_EQ(seen.FilterIndex, 2);
    EXPECT_EQ(seen.Title, u"打开");
    EXPECT_EQ(seen.FileName, u"old.kiv");
    // One trailing slash is dropped: "/data/" is sent as "/data".
    EXPECT_EQ(seen.InitialDir, u"/data");
    // The explorer style's default flags. The hook flag is set in both this and the old-style
    // request.
    EXPECT_EQ(seen.Flags, OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER);
    EXPECT_TRUE(seen.DefExt.empty()) << "the explorer style takes no extension from the name";
    EXPECT_TRUE(seen.Hook);
    EXPECT_EQ(open.GetFileName(), u"/data/new.txt");
    EXPECT_EQ(lines(*open.GetFiles()), (std::vector<std::string>{"/data/new.txt"}));
    EXPECT_EQ(open.GetFilterIndex(), 1);
    EXPECT_TRUE(open.GetOptions().Contains(ofReadOnly));
    EXPECT_TRUE(open.GetOptions().Contains(ofExtensionDifferent));

    // Cancelled: the names stay, the list is cleared.
    answer<TFileDialogData>(TCommonDialogKind::Open, [](TFileDialogData& d) {
        // A cancelled run with a changed name: the name must not be taken.
        d.FileName = u"/other";
        return false;
    });
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(open.GetFileName(), u"/data/new.txt");
    EXPECT_EQ(open.GetFiles()->GetCount(), 0);
}

TEST_F(KivDialogsTest, OldStyleAndTheStartingFolder) {
    TKivSaveDialog save(nullptr);
    // Old style: the record carries only the hook flag and the chosen options, with none of the
    // explorer-style defaults.
    save.SetOptions({ofOldStyleDialog, ofOverwritePrompt});
    save.SetFileName(u"report.pdf");
    // With no initial folder set, this makes the request start in ".".
    ForceCurrentDirectory = true;
    TFileDialogData seen;
    answer<TFileDialogData>(TCommonDialogKind::Save, [&](TFileDialogData& d) {
        seen = d;
        return false;
    });
    EXPECT_FALSE(save.Execute());
    // Exactly one request, of the save kind.
    EXPECT_EQ(DialogService::Requests(), (std::vector<TCommonDialogKind>{TCommonDialogKind::Save}));
    EXPECT_EQ(seen.Flags, OFN_ENABLEHOOK | OFN_OVERWRITEPROMPT);
    // In old style, the default extension is taken from the file name: "report.pdf" gives "pdf".
    EXPECT_EQ(seen.DefExt, u"pdf");
    EXPECT_EQ(seen.InitialDir, u".");
    // With no owner, the application's window owns the dialog.
    EXPECT_EQ(seen.Owner, Application->GetHandle());

    struct Case {
        const char16_t* value;
        const char16_t* expected;
    };
    // Only one trailing slash is stripped, and a root ("/" or "C:/") is kept whole: "/a/b//"
    // becomes "/a/b/".
    const Case cases[] = {
        {u"/", u"/"},       {u"/a/b/", u"/a/b"}, {u"/a/b//", u"/a/b/"},
        {u"/a/b", u"/a/b"}, {u"C:/", u"C:/"},    {u"", u""},
    };
    for (const Case& c : cases) {
        save.SetInitialDir(c.value);
        EXPECT_EQ(save.GetInitialDir(), c.expected) << Utf16ToUtf8(c.value);
    }
}

TEST_F(KivDialogsTest, MultiSelectSplitsTheNames) {
    struct Case {
        const char* name;
        TOpenOptions options;
        WideString answer;
        std::vector<std::string> files;
    };
    // Explorer answers are folder, NUL, names, NUL, NUL. Each name is joined to the folder with
    // '/' unless it is absolute, and a "/" folder gives no doubled slash. Old style splits at
    // spaces. Without multi-select, the name ends at the first NUL.
    const Case cases[] = {
        {"OneName", {ofAllowMultiSelect}, nul(u"/d/x.txt||"), {"/d/x.txt"}},
        {"ThreeNames", {ofAllowMultiSelect}, nul(u"/d|a|b c|/abs/e||"), {"/d/a", "/d/b c", "/abs/e"}},
        {"FolderWithItsDelimiter", {ofAllowMultiSelect}, nul(u"/|a|b||"), {"/a", "/b"}},
        {"OldStyleSplitsAtSpaces", {ofAllowMultiSelect, ofOldStyleDialog}, u"/d a b", {"/d/a", "/d/b"}},
        {"SingleStopsAtNul", {}, nul(u"/d/x|junk"), {"/d/x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKivOpenDialog open(nullptr);
        open.SetOptions(c.options);
        answer<TFileDialogData>(TCommonDialogKind::Open, [&](TFileDialogData& d) {
            d.FileName = c.answer;
            return true;
        });
        ASSERT_TRUE(open.Execute());
        EXPECT_EQ(lines(*open.GetFiles()), c.files);
        // FileName is always the first of the files.
        EXPECT_EQ(Utf16ToUtf8(open.GetFileName()), c.files.front());
    }
}

TEST_F(KivDialogsTest, AShownOpenDialogReportsThroughItsHook) {
    TKivOpenDialog open(nullptr);
    open.SetFilter(u"A|*.a|B|*.b");
    std::vector<std::string> log;
    open.OnShow = [&](TObject*) { log.push_back("show"); };
    open.OnClose = [&](TObject*) { log.push_back("close"); };
    open.OnTypeChange = [&](TObject*) { log.push_back("type " + std::to_string(open.GetFilterIndex())); };
    open.OnFolderChange = [&](TObject*) { log.push_back("folder"); };
    open.OnSelectionChange = [&](TObject*) { log.push_back("selection"); };
    bool refuse = true;
    open.OnCanClose = [&](TObject*, bool& CanClose) {
        log.push_back("can close " + Utf16ToUtf8(open.GetFileName()));
        CanClose = !refuse;
    };
    // The handler plays a shown explorer dialog: it makes a window and sends WM_INITDIALOG and
    // then CDN_ notifications through the record's hook.
    answer<TFileDialogData>(TCommonDialogKind::Open, [&](TFileDialogData& d) {
        // A 400 x 300 window at the origin, so the centring below can be checked.
        const HWND wnd = TopLevel(0, 0, 400, 300);
        auto notify = [&](UINT code) {
            OFNOTIFY n;
            n.hdr.hwndFrom = wnd;
            n.hdr.code = code;
            n.lpOFN = &d;
            return d.Hook(wnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
        };
        // WM_INITDIALOG already gives the dialog its handle, but OnShow waits for CDN_INITDONE.
        d.Hook(wnd, WM_INITDIALOG, 0, 0);
        EXPECT_EQ(open.GetHandle(), wnd);
        EXPECT_TRUE(log.empty()) << "the explorer style shows on CDN_INITDONE";
        notify(CDN_INITDONE);
        TRect r;
        GetWindowRect(wnd, r);
        // On the 1920 x 1080 test screen the window is centred across and placed a third of the
        // way down: left 760, top 260.
        EXPECT_EQ(r.Left, (1920 - 400) / 2);
        EXPECT_EQ(r.Top, (1080 - 300) / 3);
        notify(CDN_FOLDERCHANGE);
        notify(CDN_SELCHANGE);
        notify(CDN_TYPECHANGE);  // the same filter: no event
        // A new filter index, so this type change fires OnTypeChange with 2.
        d.FilterIndex = 2;
        notify(CDN_TYPECHANGE);
        d.FileName = u"/x.a";
        EXPECT_EQ(open.GetFileName(), u"/x.a") << "read from the live dialog";
        // OnCanClose refused, so the hook returns 1 and the files list stays empty.
        EXPECT_EQ(notify(CDN_FILEOK), 1u) << "refused: the dialog stays";
        EXPECT_EQ(open.GetFiles()->GetCount(), 0);
        refuse = false;
        EXPECT_EQ(notify(CDN_FILEOK), 0u);
        // While the dialog is shown, the static rect is the window's 0, 0, 400, 300.
        EXPECT_EQ(open.GetStaticRect(), (TRect{0, 0, 400, 300}));
        // The teardown order of a real dialog window; after it, the handle and static rect are
        // cleared.
        d.Hook(wnd, WM_DESTROY, 0, 0);
        d.Hook(wnd, WM_NCDESTROY, 0, 0);
        DestroyWindow(wnd);
        return true;
    });
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.GetHandle(), nullptr);
    EXPECT_EQ(open.GetStaticRect(), TRect{});
    EXPECT_EQ(open.GetFilterIndex(), 2);
    // "can close" is logged twice, once for the refused try and once for the accepted one, and
    // close comes last.
    EXPECT_EQ(log, (std::vector<std::string>{"show", "folder", "selection", "type 2", "can close /x.a",
                                             "can close /x.a", "close"}));
}

// ---- The task-modal run ----

TEST_F(KivDialogsTest, TheTaskWaitsAndHelpIsLoggedWhileADialogRuns) {
    // Another active window, which must be disabled during the run and then enabled and active
    // again afterwards.
    const HWND other = TopLevel(10, 10, 100, 100);
    SetActiveWindow(other);
    TKivColorDialog color(nullptr);
    color.SetHelpContext(77);
    answer<TChooseColorData>(TCommonDialogKind::Color, [&](TChooseColorData&) {
        EXPECT_FALSE(IsWindowEnabled(other));
        // A help request during the run is logged with the dialog's HelpContext, 77.
        SendMessage(Application->GetHandle(), HelpMessage(), 0, 0);
        return false;
    });
    EXPECT_FALSE(color.Execute());
    EXPECT_TRUE(IsWindowEnabled(other));
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(Application->GetHelpLog(), std::vector<int>{77});
    // After the run the help hook is gone, so this request is not logged.
    SendMessage(Application->GetHandle(), HelpMessage(), 0, 0);
    EXPECT_EQ(Application->GetHelpLog().size(), 1u) << "unhooked after the run";

    answer<TChooseColorData>(TCommonDialogKind::Color,
                             [](TChooseColorData&) -> bool { throw std::runtime_error("broken"); });
    EXPECT_THROW(color.Execute(), std::runtime_error);
    EXPECT_TRUE(IsWindowEnabled(other));
    SendMessage(Application->GetHandle(), HelpMessage(), 0, 0);
    EXPECT_EQ(Application->GetHelpLog().size(), 1u);
}

// ---- Colour ----

TEST_F(KivDialogsTest, CustomColoursRoundTripAsHex) {
    TKivColorDialog color(nullptr);
    color.SetColor(clBtnFace);
    color.SetOptions({cdFullOpen, cdAnyColor});
    // Keys ColorA to ColorP map to the 16 custom slots and are read as hex. "ffffffff" and missing
    // keys both become -1, meaning unset.
    color.GetCustomColors()->Add(u"ColorA=ffffffff");
    color.GetCustomColors()->Add(u"ColorB=FF8000");
    TChooseColorData seen;
    answer<TChooseColorData>(TCommonDialogKind::Color, [&](TChooseColorData& d) {
        seen = d;
        d.Color = 0x123456;
        d.CustColors[2] = 0x10;
        return true;
    });
    ASSERT_TRUE(color.Execute());
    // The colour is sent as RGB, with clBtnFace resolved first.
    EXPECT_EQ(seen.Color, ColorToRGB(clBtnFace));
    // RGBINIT and the hook are always set, and each option adds its own flag.
    EXPECT_EQ(seen.Flags, CC_RGBINIT | CC_ENABLEHOOK | CC_FULLOPEN | CC_ANYCOLOR);
    EXPECT_EQ(seen.CustColors[0], TColor(-1));
    EXPECT_EQ(seen.CustColors[1], TColor(0xFF8000));
    EXPECT_EQ(seen.CustColors[15], TColor(-1)) << "a missing key is unset";
    EXPECT_EQ(color.GetColor(), TColor(0x123456));
    const TStrings& custom = *color.GetCustomColors();
    // All 16 slots are written back as lowercase hex: a 0x10 slot becomes "000010" and an unset
    // slot becomes "ffffffff".
    EXPECT_EQ(custom.GetValues(u"ColorA"), u"ffffffff");
    EXPECT_EQ(custom.GetValues(u"ColorB"), u"ff8000");
    EXPECT_EQ(custom.GetValues(u"ColorC"), u"000010");
    EXPECT_EQ(custom.GetValues(u"ColorP"), u"ffffffff");
    // A second run sends what was read back: slot 0 stays -1 and slot 2 is 0x10.
    ASSERT_TRUE(color.Execute());
    EXPECT_EQ(seen.CustColors[0], TColor(-1)) << "read back as -1";
    EXPECT_EQ(seen.CustColors[2], TColor(0x10));

    // A cancelled run changes neither the colour nor the custom list.
    answer<TChooseColorData>(TCommonDialogKind::Color, [](TChooseColorData& d) {
        d.Color = 0xFF;
        d.CustColors[0] = 0;
        return false;
    });
    EXPECT_FALSE(color.Execute());
    EXPECT_EQ(color.GetColor(), TColor(0x123456));
    EXPECT_EQ(color.GetCustomColors()->GetValues(u"ColorA"), u"ffffffff");
}

TEST_F(KivDialogsTest, OurColourFormAnswersWhenInstalled) {
    InstallCommonDialogForms();
    TKivColorDialog color(nullptr);
    color.SetColor(clRed);
    color.GetCustomColors()->Add(u"ColorB=00ff00");
    bool shown = false;
    color.OnShow = [&](TObject*) {
        shown = true;
        auto* form = dynamic_cast<TColorDialogForm*>(TWinControl::FindControl(color.GetHandle()));
        ASSERT_TRUE(form);
        // Red matches basic button 16, which is shown pressed. Custom slot 1 (ColorB, green) is
        // not pressed.
        EXPECT_TRUE(form->btnBasic[16]->GetDown()) << "red is in the palette";
        EXPECT_FALSE(form->btnCustom[1]->GetDown());
        // The user picks the second custom colour and confirms, once the form runs.
        form->WindowProc = [form](TMessage& m) {
            if (m.Msg == WM_USER + 7) {
                // Picks slot 1, so the result is green.
                form->btnCustom[1]->Click();
                form->btnOK->Click();
                return;
            }
            form->WndProc(m);
        };
        PostMessage(form->GetHandle(), WM_USER + 7, 0, 0);
    };
    ASSERT_TRUE(color.Execute());
    EXPECT_TRUE(shown);
    EXPECT_EQ(color.GetHandle(), nullptr) << "the form told its end";
    EXPECT_EQ(color.GetColor(), TColor(0x00FF00));
    EXPECT_EQ(color.GetCustomColors()->GetValues(u"ColorB"), u"00ff00");
    // An installed handler is not replaced.
    DialogService::SetHandler(TCommonDialogKind::Color, [](TDialogRequest&) { return false; });
    InstallCommonDialogForms();
    EXPECT_FALSE(color.Execute());
}

// ---- Font ----

TEST_F(KivDialogsTest, FontRecordAndSizeLimit) {
    TKivFontDialog font(nullptr);
    font.GetFont()->SetName(u"Arial");
    font.GetFont()->SetHeight(-16);
    font.GetFont()->SetColor(clRed);
    font.SetOptions({fdEffects, fdLimitSize});
    TChooseFontData seen;
    // Every run is cancelled, so only the record that was sent is checked.
    answer<TChooseFontData>(TCommonDialogKind::Font, [&](TChooseFontData& d) {
        seen = d;
        return false;
    });
    struct Case {
        const char* name;
        int min, max;
        bool limited;
    };
    // SizeMin and SizeMax are always sent, but CF_LIMITSIZE is set only when min is not above max:
    // 9..9 is limited and 20..8 is not.
    const Case cases[] = {{"Range", 8, 20, true}, {"OneSize", 9, 9, true}, {"MaxBelowMin", 20, 8, false}};
    for (const Case& c : cases) {
        font.SetMinFontSize(c.min);
        font.SetMaxFontSize(c.max);
        EXPECT_FALSE(font.Execute());
        EXPECT_EQ((seen.Flags & CF_LIMITSIZE) != 0, c.limited) << c.name;
        EXPECT_EQ(seen.SizeMin, c.min);
        EXPECT_EQ(seen.SizeMax, c.max);
    }
    // Apart from the size limit: screen fonts, start from the LOGFONT, the hook and effects for
    // fdEffects.
    EXPECT_EQ(seen.Flags & ~CF_LIMITSIZE,
              CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_ENABLEHOOK | CF_EFFECTS);
    EXPECT_EQ(FaceNameOf(seen.LogFont), u"Arial");
    EXPECT_EQ(seen.LogFont.lfHeight, -16);
    EXPECT_EQ(seen.Color, ColorToRGB(clRed));
    // No OnApply handler, so no Apply callback and no CF_APPLY.
    EXPECT_FALSE(seen.Apply) << "no OnApply, no Apply button";
}

TEST_F(KivDialogsTest, TheCharsetIsTakenOnlyWithAnotherFaceOrScript) {
    struct Case {
        const char* name;
        const char16_t* face;
        bool scriptChanged, colorChanged;
        Byte charset;
        TColor color;
    };
    // The returned charset is taken only with another face (ARIAL counts as Arial) or a changed
    // script. The colour is taken only when ColorChanged is set. Height, weight 700 (bold) and
    // italic are always taken.
    const Case cases[] = {
        {"SameFace", u"Arial", false, false, DEFAULT_CHARSET, clRed},
        {"SameFaceOtherCase", u"ARIAL", false, false, DEFAULT_CHARSET, clRed},
        {"OtherFace", u"Tahoma", false, false, 134, clRed},
        {"OtherScript", u"Arial", true, true, 134, TColor(0x00FF00)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKivFontDialog font(nullptr);
        font.GetFont()->SetName(u"Arial");
        font.GetFont()->SetColor(clRed);
        answer<TChooseFontData>(TCommonDialogKind::Font, [&](TChooseFontData& d) {
            SetFaceName(d.LogFont, c.face);
            d.LogFont.lfCharSet = 134;
            d.LogFont.lfWeight = 700;
            d.LogFont.lfItalic = 1;
            d.LogFont.lfHeight = -20;
            d.Color = 0x00FF00;
            d.ScriptChanged = c.scriptChanged;
            d.ColorChanged = c.colorChanged;
            return true;
        });
        ASSERT_TRUE(font.Execute());
        EXPECT_EQ(font.GetFont()->GetName(), c.face);
        EXPECT_EQ(font.GetFont()->GetCharset(), c.charset);
        EXPECT_EQ(font.GetFont()->GetColor(), c.color);
        EXPECT_EQ(font.GetFont()->GetHeight(), -20);
        EXPECT_EQ(font.GetFont()->GetStyle(), unsigned(fsBold | fsItalic));
    }
}

TEST_F(KivDialogsTest, ApplyTakesTheCurrentChoice) {
    TKivFontDialog font(nullptr);
    font.GetFont()->SetName(u"Arial");
    std::vector<std::string> applied;
    font.OnApply = [&](TObject* Sender, HWND) {
        EXPECT_EQ(Sender, &font);
        applied.push_back(Utf16ToUtf8(font.GetFont()->GetName()));
    };
    answer<TChooseFontData>(TCommonDialogKind::Font, [&](TChooseFontData& d) {
        // CF_APPLY is set because OnApply is assigned.
        EXPECT_TRUE(d.Flags & CF_APPLY);
        SetFaceName(d.LogFont, u"Courier New");
        d.Color = 0x0000FF;
        // Apply copies the record into the font, then calls OnApply with the dialog as Sender.
        d.Apply(nullptr);
        EXPECT_EQ(font.GetFont()->GetColor(), TColor(0x0000FF));
        return false;  // then cancelled: what Apply took stays
    });
    EXPECT_FALSE(font.Execute());
    EXPECT_EQ(applied, std::vector<std::string>{"Courier New"});
    EXPECT_EQ(font.GetFont()->GetName(), u"Courier New");
}

// ---- Find ----

class KivFindDialogTest : public KivDialogsTest {
protected:
    // The dialog's window reporting the user's action to its owner.
    static void act(TFindReplaceData& Data, DWORD Flags) {
        // Sends the record to its owner, as the dialog window does for each action.
        Data.Flags = Flags;
        SendMessage(Data.Owner, FindReplaceMessage(), 0, reinterpret_cast<LPARAM>(&Data));
    }
    // Shows the find request in a window of 300 x 120 and keeps the record.
    void showInWindow() {
        // Keeps a pointer to the request's record and uses it after Execute returns, while the
        // find dialog stays open.
        answer<TFindReplaceData>(TCommonDialogKind::Find, [this](TFindReplaceData& d) {
            record = &d;
            d.Window = TopLevel(0, 0, 300, 120);
            d.Hook(d.Window, WM_INITDIALOG, 0, 0);
            return true;
        });
    }
    TFindReplaceData* record = nullptr;
};

TEST_F(KivFindDialogTest, ASecondExecuteBringsTheOpenDialogToTheFront) {
    TKivFindDialog find(nullptr);
    // No handler is installed yet, so Execute fails and the dialog is not open.
    EXPECT_FALSE(find.Execute()) << "nobody answers";
    EXPECT_FALSE(find.IsOpen());
    showInWindow();
    ASSERT_TRUE(find.Execute());
    ASSERT_TRUE(record);
    // The default request: the hook and searching downward.
    EXPECT_EQ(record->Flags, FR_ENABLEHOOK | FR_DOWN);
    EXPECT_EQ(find.GetHandle(), record->Window);
    TRect r;
    GetWindowRect(record->Window, r);
    // Centred across when no position was set: (1920 - 300) / 2 = 810.
    EXPECT_EQ(r.Left, (1920 - 300) / 2) << "centred without a position";
    const HWND other = TopLevel(0, 0, 50, 50);
    EXPECT_EQ(GetTopWindow(nullptr), other);
    // While the dialog is open, Execute makes no new request and brings its window to the top.
    EXPECT_TRUE(find.Execute());
    EXPECT_EQ(DialogService::Requests().size(), 2u) << "no new request";
    EXPECT_EQ(GetTopWindow(nullptr), record->Window);
}

TEST_F(KivFindDialogTest, ActionsReadTheOptionsFromTheFlags) {
    TKivFindDialog find(nullptr);
    find.SetOptions({frDown, frHideUpDown});
    std::vector<std::string> log;
    find.OnFind = [&](TObject*) { log.push_back("find " + Utf16ToUtf8(find.GetFindText())); };
    find.OnReplace = [&](TObject*) { log.push_back("replace " + Utf16ToUtf8(find.GetReplaceText())); };
    showInWindow();
    ASSERT_TRUE(find.Execute());
    EXPECT_EQ(record->Flags, FR_ENABLEHOOK | FR_DOWN | FR_HIDEUPDOWN);
    struct Case {
        const char* name;
        DWORD flags;
        TFindOptions options;
    };
    // Each action replaces Options with the options decoded from its flags. FINDNEXT calls OnFind,
    // while REPLACE and REPLACEALL call OnReplace.
    const Case cases[] = {
        {"FindUp", FR_FINDNEXT | FR_MATCHCASE, {frFindNext, frMatchCase}},
        {"FindDownWholeWord", FR_FINDNEXT | FR_DOWN | FR_WHOLEWORD, {frFindNext, frDown, frWholeWord}},
        {"Replace", FR_REPLACE | FR_DOWN | FR_HIDEUPDOWN, {frReplace, frDown, frHideUpDown}},
        {"ReplaceAll", FR_REPLACEALL, {frReplaceAll}},
    };
    record->FindWhat = u"abc";
    record->ReplaceWith = u"xyz";
    for (const Case& c : cases) {
        act(*record, c.flags);
        EXPECT_EQ(find.GetOptions(), c.options) << c.name;
    }
    EXPECT_EQ(log, (std::vector<std::string>{"find abc", "find abc", "replace xyz", "replace xyz"}));
    // Texts longer than the limit are cut.
    record->FindWhat = WideString(300, u'x');
    act(*record, FR_FINDNEXT);
    EXPECT_EQ(find.GetFindText().size(), FindTextMax);
    find.SetReplaceText(WideString(256, u'y'));
    EXPECT_EQ(find.GetReplaceText().size(), FindTextMax);
    // A message about another record is not this dialog's.
    TFindReplaceData stranger;
    stranger.Flags = FR_FINDNEXT;
    // The record is not this dialog's, so nothing is logged: the 5 entries are the four actions
    // plus the long find.
    SendMessage(record->Owner, FindReplaceMessage(), 0, reinterpret_cast<LPARAM>(&stranger));
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(KivFindDialogTest, ClosingKeepsThePosition) {
    TKivFindDialog find(nullptr);
    std::vector<std::string> log;
    find.OnClose = [&](TObject*) { log.push_back("close"); };
    showInWindow();
    ASSERT_TRUE(find.Execute());
    // Setting the position while the dialog is open moves the window, and GetLeft reads 40 back.
    find.SetPosition(TPoint{40, 50});
    EXPECT_EQ(find.GetLeft(), 40);
    MoveWindow(record->Window, 60, 70, 300, 120, false);  // the user drags it
    // The position is read from the live window.
    EXPECT_EQ(find.GetPosition(), (TPoint{60, 70}));
    // The window closes: it tells the owner, then goes.
    const HWND wnd = record->Window;
    // FR_DIALOGTERM fires OnClose. After the window is destroyed the handle is cleared, but the
    // last position is kept.
    act(*record, FR_DIALOGTERM);
    record->Hook(wnd, WM_DESTROY, 0, 0);
    record->Hook(wnd, WM_NCDESTROY, 0, 0);
    DestroyWindow(wnd);
    EXPECT_FALSE(find.IsOpen());
    EXPECT_EQ(find.GetHandle(), nullptr);
    EXPECT_EQ(find.GetPosition(), (TPoint{60, 70}));
    EXPECT_EQ(log, std::vector<std::string>{"close"});
    Pump();  // the notification window goes
    // Only the top changes, so the next show lands at 60, 90.
    find.SetTop(90);
    ASSERT_TRUE(find.Execute());
    TRect r;
    GetWindowRect(record->Window, r);
    EXPECT_EQ((TPoint{r.Left, r.Top}), (TPoint{60, 90})) << "shown again where it was left";
}

TEST_F(KivFindDialogTest, CloseDialogClosesTheWindow) {
    TKivFindDialog find(nullptr);
    showInWindow();
    ASSERT_TRUE(find.Execute());
    const HWND wnd = record->Window;
    TFindReplaceData* data = record;
    // The window's reaction to WM_CLOSE: it reports termination and then destroys itself.
    Reactions()[wnd] = [&](UINT Msg, WPARAM, LPARAM, LRESULT&) {
        if (Msg == WM_CLOSE) {
            act(*data, FR_DIALOGTERM);
            DestroyWindow(wnd);
            return true;
        }
        return false;
    };
    // CloseDialog only sends the window a close request, which runs when messages are pumped.
    find.CloseDialog();
    EXPECT_TRUE(find.IsOpen()) << "the window closes when its message arrives";
    Pump();
    EXPECT_FALSE(find.IsOpen());
    EXPECT_FALSE(IsWindow(wnd));
}

}  // namespace
}  // namespace kiv::test
