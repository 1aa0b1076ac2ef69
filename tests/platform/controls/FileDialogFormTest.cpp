// The open and save dialogs of our own, driven by clicks and keys on a
// scratch folder: the listing and the filters, moving between folders, the
// flag rules on confirming, multi-select, the record's hook, bad requests,
// the picture preview, and the layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/FileDialogForm.h"
#include "platform/controls/LayoutCheck.h"
#include "platform/core/Files.h"
#include "platform/graphics/Bitmap.h"
#include "tests/platform/controls/ControlsTestUtil.h"
#include "tests/platform/core/TempDir.h"

namespace kiv::test {
namespace {

// A record text: each "|" stands for NUL.
WideString nul(const std::string& Text) {
    WideString s = Utf8ToUtf16(Text);
    for (char16_t& c : s)
        if (c == u'|') c = 0;
    return s;
}

class FileDialogFormTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        for (const char* name : {"a.txt", "b.TXT", "c.dat", "noext", ".hidden.txt", "sub/inner.txt"})
            write(name);
        data.Filter = nul("Text (*.txt)|*.txt|All (*.*)|*.*||");
        data.InitialDir = folder();
        data.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
    }
    void write(const std::string& Name, const std::string& Bytes = "x") {
        if (Name.find('/') != std::string::npos) ForceDirectories(ExtractFileDir(dir.File(Name)));
        if (FILE* f = std::fopen(dir.NativeFile(Name).c_str(), "wb")) {
            std::fwrite(Bytes.data(), 1, Bytes.size(), f);
            std::fclose(f);
        }
    }
    WideString folder() const { return Utf8ToUtf16(dir.Path()); }
    // Runs the form; Script acts as the user once it shows.  A form the
    // script leaves open is cancelled.
    bool run(std::function<void(TFileDialogForm&)> Script, bool Save = false) {
        TFileDialogForm form(data, Save);
        data.Hook = [&](HWND Wnd, UINT Msg, WPARAM, LPARAM LParam) -> UINT_PTR {
            if (Msg == WM_NOTIFY) {
                const auto* n = reinterpret_cast<const OFNOTIFY*>(LParam);
                EXPECT_EQ(n->lpOFN, &data);
                notes.push_back(n->hdr.code);
                if (n->hdr.code == CDN_SELCHANGE) selected.push_back(data.FileName);
                if (n->hdr.code == CDN_FILEOK) return refuseFileOk ? 1 : 0;
                return 0;
            }
            hooked.push_back(Msg);
            if (Msg == WM_INITDIALOG) PostMessage(Wnd, WM_USER + 7, 0, 0);
            return 0;
        };
        form.WindowProc = [&](TMessage& m) {
            if (m.Msg == WM_USER + 7) {
                Script(form);
                if (form.GetModalResult() == mrNone) form.SetModalResult(mrCancel);
                return;
            }
            form.WndProc(m);
        };
        const bool ok = form.Execute();
        form.WindowProc = [&](TMessage& m) { form.WndProc(m); };
        return ok;
    }
    static std::vector<std::string> items(const TFileDialogForm& f) {
        std::vector<std::string> out;
        for (int i = 0; i < f.lstFiles->GetCount(); ++i)
            out.push_back(Utf16ToUtf8(f.lstFiles->GetItems()->Get(i)));
        return out;
    }
    static void clickItem(TFileDialogForm& f, const WideString& Text, TShiftState Shift = 0) {
        const int index = f.lstFiles->GetItems()->IndexOf(Text);
        ASSERT_GE(index, 0) << Utf16ToUtf8(Text);
        const TRect r = f.lstFiles->ItemRect(index);
        TestInput::Click(f.lstFiles->GetHandle(), TPoint{r.Left + 5, (r.Top + r.Bottom) / 2}, mbLeft, Shift);
        TestInput::AdvanceTime(600);
    }
    static void doubleClickItem(TFileDialogForm& f, const WideString& Text) {
        const int index = f.lstFiles->GetItems()->IndexOf(Text);
        ASSERT_GE(index, 0) << Utf16ToUtf8(Text);
        const TRect r = f.lstFiles->ItemRect(index);
        TestInput::DoubleClick(f.lstFiles->GetHandle(), TPoint{r.Left + 5, (r.Top + r.Bottom) / 2});
        TestInput::AdvanceTime(600);
    }
    // Types a name in the name edit and presses Enter.
    static void confirm(TFileDialogForm& f, const WideString& Name) {
        f.edtFileName->SetFocus();
        f.edtFileName->SetText(Name);
        TestInput::KeyPress(VK_RETURN);
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& r : MessageBoxService::Records()) out.push_back(Utf16ToUtf8(r.Text));
        return out;
    }

    TempDir dir;
    TFileDialogData data;
    std::vector<UINT> hooked;
    std::vector<UINT> notes;
    std::vector<WideString> selected;
    bool refuseFileOk = false;
};

TEST(FileDialogPatterns, MatchesPattern) {
    struct Case {
        const char16_t *name, *patterns;
        bool matches;
    };
    const Case cases[] = {
        {u"a.txt", u"*.txt", true},
        {u"A.TXT", u"*.txt", true},
        {u"a.txt.bak", u"*.txt", false},
        {u"noext", u"*.*", true},
        {u"a.bmp", u"*.jpg; *.bmp", true},
        {u"ab.c", u"a?.c", true},
        {u"abc.c", u"a?.c", false},
        {u"x", u"", false},
        {u"report1.kld", u"rep*1*.kld", true},
        {u"a.txt", u";;", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFileDialogForm::MatchesPattern(c.name, c.patterns), c.matches)
            << Utf16ToUtf8(c.name) << " " << Utf16ToUtf8(c.patterns);
}

// The list holds the folders, then the files matching the chosen filter; a
// filter the record ends badly, or an index out of range, is read no further
// than its whole pairs.
TEST_F(FileDialogFormTest, ListsFoldersAndTheFilesOfTheFilter) {
    struct Case {
        const char* name;
        std::string filter;
        int index;
        DWORD flags;
        std::vector<std::string> items;
        int filters;
    };
    const Case cases[] = {
        {"first filter", "Text (*.txt)|*.txt|All (*.*)|*.*||", 1, 0, {"sub/", "a.txt", "b.TXT"}, 2},
        {"second filter",
         "Text (*.txt)|*.txt|All (*.*)|*.*||",
         2,
         0,
         {"sub/", "a.txt", "b.TXT", "c.dat", "noext"},
         2},
        {"index out of range", "Text (*.txt)|*.txt|All (*.*)|*.*||", 7, 0, {"sub/", "a.txt", "b.TXT"}, 2},
        {"hidden shown",
         "Text|*.txt||",
         1,
         OFN_FORCESHOWHIDDEN,
         {"sub/", ".hidden.txt", "a.txt", "b.TXT"},
         1},
        {"description without pattern", "Data|*.dat|Broken", 1, 0, {"sub/", "c.dat"}, 1},
        {"no closing NULs", "Data|*.dat", 1, 0, {"sub/", "c.dat"}, 1},
        {"no filter", "", 1, 0, {"sub/", "a.txt", "b.TXT", "c.dat", "noext"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data.Filter = nul(c.filter);
        data.FilterIndex = c.index;
        data.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | c.flags;
        run([&](TFileDialogForm& f) {
            EXPECT_EQ(items(f), c.items);
            EXPECT_EQ(f.cmbFilter->GetItems()->GetCount(), c.filters);
            EXPECT_EQ(f.GetFolder(), folder());
            EXPECT_EQ(f.edtFolder->GetText(), folder());
        });
        EXPECT_EQ(data.FilterIndex, c.index) << "Cancel writes nothing back";
    }
}

// The user picks another filter: the list follows, the record's index with
// it, and the hook hears CDN_TYPECHANGE; OK keeps the new index.
TEST_F(FileDialogFormTest, ChangingTheFilter) {
    const bool ok = run([&](TFileDialogForm& f) {
        EXPECT_EQ(CheckLayout(&f, "out/test-forms/file-open-dialog.png"), "");
        f.cmbFilter->SetFocus();
        TestInput::KeyPress(VK_DOWN);
        EXPECT_EQ(data.FilterIndex, 2);
        EXPECT_EQ(items(f).size(), 5u);
        clickItem(f, u"c.dat");
        EXPECT_EQ(f.edtFileName->GetText(), u"c.dat");
        TestInput::KeyPress(VK_RETURN);
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(data.FileName, folder() + u"/c.dat");
    EXPECT_EQ(data.FilterIndex, 2);
    EXPECT_EQ(notes, (std::vector<UINT>{CDN_INITDONE, CDN_TYPECHANGE, CDN_SELCHANGE, CDN_FILEOK}));
    EXPECT_EQ(selected, std::vector<WideString>{folder() + u"/c.dat"}) << "the record holds the selection";
    EXPECT_EQ(hooked, (std::vector<UINT>{WM_INITDIALOG, WM_DESTROY, WM_NCDESTROY}));
}

// Folders open by a double click, by Enter on them, by their typed name and
// by the up button; each change is told to the hook.
TEST_F(FileDialogFormTest, MovingBetweenFolders) {
    const bool ok = run([&](TFileDialogForm& f) {
        doubleClickItem(f, u"sub/");
        EXPECT_EQ(f.GetFolder(), folder() + u"/sub");
        EXPECT_EQ(items(f), std::vector<std::string>{"inner.txt"});
        f.btnUp->Click();
        EXPECT_EQ(f.GetFolder(), folder());
        confirm(f, u"sub");
        EXPECT_EQ(f.GetFolder(), folder() + u"/sub") << "a typed folder name opens it";
        EXPECT_EQ(f.edtFileName->GetText(), u"");
        confirm(f, u"..");
        EXPECT_EQ(f.GetFolder(), folder());
        clickItem(f, u"sub/");
        TestInput::KeyPress(VK_RETURN);
        EXPECT_EQ(f.GetFolder(), folder() + u"/sub") << "Enter on a folder of the list";
        confirm(f, folder() + u"/a.txt");
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(data.FileName, folder() + u"/a.txt") << "a name starting with / is absolute";
    EXPECT_EQ(std::count(notes.begin(), notes.end(), CDN_FOLDERCHANGE), 5);
}

// Confirming a name follows the OFN flags: each refusal or "No" shows its
// box and keeps the dialog open; an accepted name reaches the record.
TEST_F(FileDialogFormTest, TheFlagRulesOnConfirming) {
    struct Case {
        const char* name;
        bool save;
        DWORD flags;
        const char16_t* defExt;
        const char16_t* typed;
        int answer;  // queued for a question; 0 for none
        bool ok;
        const char* written;  // in the folder; "" for none
        const char* box;      // the text after the name; "" for none
        bool extensionDifferent;
    };
    const Case cases[] = {
        {"any name", false, 0, u"", u"missing.txt", 0, true, "missing.txt", "", false},
        {"file must exist", false, OFN_FILEMUSTEXIST, u"", u"missing.txt", 0, false, "",
         "\n找不到文件。\n请检查文件名是否正确。", false},
        {"path must exist", false, OFN_PATHMUSTEXIST, u"", u"nodir/x.txt", 0, false, "",
         "\n路径不存在。\n请检查路径是否正确。", false},
        {"create: no", false, OFN_CREATEPROMPT, u"", u"new.txt", IDNO, false, "",
         "\n该文件不存在。\n要创建该文件吗？", false},
        {"create: yes", false, OFN_CREATEPROMPT, u"", u"new.txt", IDYES, true, "new.txt",
         "\n该文件不存在。\n要创建该文件吗？", false},
        {"create: file exists", false, OFN_CREATEPROMPT, u"", u"a.txt", 0, true, "a.txt", "", false},
        {"overwrite: no", true, OFN_OVERWRITEPROMPT, u"", u"a.txt", IDNO, false, "",
         " 已存在。\n要替换它吗？", false},
        {"overwrite: yes", true, OFN_OVERWRITEPROMPT, u"", u"a.txt", IDYES, true, "a.txt",
         " 已存在。\n要替换它吗？", false},
        {"overwrite: new file", true, OFN_OVERWRITEPROMPT, u"", u"z.txt", 0, true, "z.txt", "", false},
        {"open never asks to overwrite", false, OFN_OVERWRITEPROMPT, u"", u"a.txt", 0, true, "a.txt", "",
         false},
        {"default extension", true, 0, u"txt", u"report", 0, true, "report.txt", "", false},
        {"other extension", true, 0, u"txt", u"c.dat", 0, true, "c.dat", "", true},
        {"default extension, case", false, OFN_FILEMUSTEXIST, u"txt", u"b.TXT", 0, true, "b.TXT", "", false},
        {"existing file without extension", false, OFN_FILEMUSTEXIST, u"txt", u"noext", 0, true, "noext", "",
         true},
        {"default extension on a missing file", false, OFN_FILEMUSTEXIST, u"txt", u"a", 0, true, "a.txt", "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxService::Reset();
        data.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | c.flags | OFN_EXTENSIONDIFFERENT;
        data.DefExt = c.defExt;
        data.FileName = u"start";
        if (c.answer) MessageBoxService::QueueAnswer(c.answer);
        const bool ok = run([&](TFileDialogForm& f) { confirm(f, c.typed); }, c.save);
        EXPECT_EQ(ok, c.ok);
        const WideString expected =
            *c.written ? folder() + u"/" + Utf8ToUtf16(c.written) : WideString(u"start");
        EXPECT_EQ(data.FileName, expected);
        if (*c.box) {
            ASSERT_EQ(MessageBoxService::Records().size(), 1u);
            const std::string shown = Utf16ToUtf8(folder()) + "/" + Utf16ToUtf8(c.typed) + c.box;
            EXPECT_EQ(boxTexts()[0], shown);
            EXPECT_EQ(MessageBoxService::Records()[0].Caption, c.save ? u"另存为" : u"打开");
        } else {
            EXPECT_TRUE(MessageBoxService::Records().empty());
        }
        if (ok) {
            EXPECT_EQ((data.Flags & OFN_EXTENSIONDIFFERENT) != 0, c.extensionDifferent);
        } else {
            EXPECT_NE(data.Flags & OFN_EXTENSIONDIFFERENT, 0u) << "Cancel leaves the flags";
        }
    }
}

// Multi-select: Ctrl+click gathers quoted names; the record gets the folder
// and the names (NUL-separated in the explorer style, spaces without it);
// one name alone is its full path.
TEST_F(FileDialogFormTest, MultiSelect) {
    struct Case {
        const char* name;
        DWORD style;
        std::vector<const char16_t*> clicks;
        std::string expected;  // "|" for NUL, "@" for the folder
    };
    const Case cases[] = {
        {"one name", OFN_EXPLORER, {u"a.txt"}, "@/a.txt"},
        {"three names", OFN_EXPLORER, {u"a.txt", u"b.TXT", u"c.dat"}, "@|a.txt|b.TXT|c.dat||"},
        {"old style", 0, {u"a.txt", u"c.dat"}, "@ a.txt c.dat"},
        {"a name taken out again", OFN_EXPLORER, {u"a.txt", u"c.dat", u"a.txt"}, "@/c.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data.Flags = c.style | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
        data.FilterIndex = 2;
        data.FileName.clear();
        const bool ok = run([&](TFileDialogForm& f) {
            for (const char16_t* name : c.clicks) clickItem(f, name, ssCtrl);
            TestInput::KeyPress(VK_RETURN);
        });
        ASSERT_TRUE(ok);
        std::string expected = c.expected;
        expected.replace(expected.find('@'), 1, dir.Path());
        EXPECT_EQ(data.FileName, nul(expected));
    }
    // Typed quoted names, one of them missing: refused as a whole.
    MessageBoxService::Reset();
    data.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
    data.FileName.clear();
    EXPECT_FALSE(run([&](TFileDialogForm& f) { confirm(f, u"\"a.txt\" \"gone.txt\""); }));
    EXPECT_EQ(MessageBoxService::Records().size(), 1u);
    EXPECT_EQ(data.FileName, u"");
}

// The hook's answer to CDN_FILEOK keeps the dialog open; the old style hears
// no CDN_ notifications; the read-only box sets OFN_READONLY.
TEST_F(FileDialogFormTest, TheHookMayRefuseAndTheReadOnlyBox) {
    refuseFileOk = true;
    EXPECT_FALSE(run([&](TFileDialogForm& f) {
        confirm(f, u"a.txt");
        EXPECT_EQ(f.GetModalResult(), mrNone) << "kept open";
    }));
    EXPECT_EQ(notes.back(), CDN_FILEOK);
    refuseFileOk = false;
    notes.clear();
    data.Flags = OFN_READONLY;  // old style, the box shown and ticked
    const bool ok = run([&](TFileDialogForm& f) {
        EXPECT_TRUE(f.chkReadOnly->GetVisible());
        EXPECT_TRUE(f.chkReadOnly->GetChecked());
        TestInput::Click(f.chkReadOnly->GetHandle(), TPoint{5, 8});
        confirm(f, u"a.txt");
    });
    ASSERT_TRUE(ok);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(data.Flags & OFN_READONLY, 0u);
}

// Where the dialog starts: the initial folder; else the folder of the given
// name (which fills the name edit); a missing folder gives the current one.
TEST_F(FileDialogFormTest, TheStartingFolder) {
    struct Case {
        const char* name;
        WideString initialDir, fileName;
        WideString folder, edit;
    };
    const WideString cwd = ExcludeTrailingPathDelimiter(ExpandFileName(u"."));
    const Case cases[] = {
        {"initial folder", folder() + u"/sub", u"x.txt", folder() + u"/sub", u"x.txt"},
        {"the name's folder", u"", folder() + u"/sub/inner.txt", folder() + u"/sub", u"inner.txt"},
        {"missing folder", folder() + u"/nowhere", u"", cwd, u""},
        {"trailing delimiter", folder() + u"/", u"", folder(), u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data.InitialDir = c.initialDir;
        data.FileName = c.fileName;
        run([&](TFileDialogForm& f) {
            EXPECT_EQ(f.GetFolder(), c.folder);
            EXPECT_EQ(f.edtFileName->GetText(), c.edit);
        });
    }
}

// With the record's Preview the selected picture shows beside the list,
// fitted into the box; a file the picture formats cannot read shows nothing.
TEST_F(FileDialogFormTest, PicturePreview) {
    const auto picture = [&](const std::string& Name, int W, int H) {
        TBitmap b;
        b.SetSize(W, H);
        b.Canvas()->GetBrush()->SetColor(clRed);
        b.Canvas()->FillRect(TRect{0, 0, W, H});
        b.SaveToFile(dir.File(Name));
    };
    picture("small.bmp", 100, 50);
    picture("wide.bmp", 600, 60);
    write("bad.bmp", "BM not a bitmap at all");
    write("cut.bmp", "BM\x36\x10\0\0");
    data.Filter = nul("Bitmaps (*.bmp)|*.bmp||");
    data.Preview = true;
    const bool ok = run([&](TFileDialogForm& f) {
        ASSERT_TRUE(f.pbxPreview);
        EXPECT_EQ(CheckLayout(&f, "out/test-forms/file-open-picture-dialog.png"), "");
        // The box's centre, in the coordinates of the form's window.
        const TRect box = f.pbxPreview->GetBoundsRect();
        TRect window;
        GetWindowRect(f.GetHandle(), window);
        const TPoint screen =
            f.pnlPreview->ClientToScreen(TPoint{(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2});
        const TPoint centre{screen.X - window.Left, screen.Y - window.Top};
        const auto centrePixel = [&] {
            TestInput::Pump();
            return RenderedPixel(f.GetHandle(), centre.X, centre.Y);
        };
        EXPECT_EQ(f.lblPictureSize->GetCaption(), u"(无)");
        clickItem(f, u"small.bmp");
        EXPECT_EQ(f.GetPreviewPicture()->GetWidth(), 100);
        EXPECT_EQ(f.lblPictureSize->GetCaption(), u"(100 x 50)");
        EXPECT_EQ(centrePixel(), ColorToPixel(clRed));
        // Wider than the box: shrunk to its width (172 x 17), centred.
        clickItem(f, u"wide.bmp");
        EXPECT_EQ(f.lblPictureSize->GetCaption(), u"(600 x 60)");
        EXPECT_EQ(centrePixel(), ColorToPixel(clRed));
        EXPECT_EQ(RenderedPixel(f.GetHandle(), centre.X, centre.Y - 12), ColorToPixel(clBtnFace));
        for (const char16_t* bad : {u"bad.bmp", u"cut.bmp"}) {
            clickItem(f, bad);
            EXPECT_EQ(f.GetPreviewPicture()->GetGraphic(), nullptr) << Utf16ToUtf8(bad);
            EXPECT_EQ(f.lblPictureSize->GetCaption(), u"(无)");
            EXPECT_EQ(centrePixel(), ColorToPixel(clBtnFace));
        }
        clickItem(f, u"small.bmp");
        TestInput::KeyPress(VK_RETURN);
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(data.FileName, folder() + u"/small.bmp");
}

// Help goes to the application's window as the registered help message.
TEST_F(FileDialogFormTest, Help) {
    data.Flags |= OFN_SHOWHELP;
    int helps = 0;
    const int key = Application->HookMainWindow([&](TMessage& m) {
        if (m.Msg == HelpMessage()) ++helps;
        return false;
    });
    run([&](TFileDialogForm& f) {
        EXPECT_TRUE(f.btnHelp->GetVisible());
        f.btnHelp->Click();
    });
    Application->UnhookMainWindow(key);
    EXPECT_EQ(helps, 1);
}

}  // namespace
}  // namespace kiv::test
