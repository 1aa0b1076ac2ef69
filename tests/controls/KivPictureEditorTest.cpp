// The picture editor: the preview box's placing rule and its pixels, the
// buttons, loading (a file that cannot be read changes nothing), saving in
// the picture's own format, clearing, OK and Cancel.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "controls/KivPictureEditor.h"
#include "platform/controls/ColorDialogForm.h"
#include "platform/controls/FileDialogForm.h"
#include "platform/controls/LayoutCheck.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {
namespace {

// The whole W x H area is filled with clRed, so any red pixel in the preview comes from this
// picture.
std::unique_ptr<TBitmap> redBitmap(int W, int H) {
    auto b = std::make_unique<TBitmap>();
    b->SetSize(W, H);
    b->Canvas()->GetBrush()->SetColor(clRed);
    b->Canvas()->FillRect(TRect{0, 0, W, H});
    return b;
}

class KivPictureEditorTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // Handlers are cleared before and after each test, so an answer set by one test never
        // answers another test's dialogs.
        DialogService::Reset();
    }
    void TearDown() override {
        DialogService::Reset();
        WindowsTest::TearDown();
    }
    // Runs the editor; Script acts on the shown dialog as the user.  A
    // dialog the script leaves open is cancelled.
    bool run(TPictureEditor& Editor, std::function<void(TPictureEditorDlg&)> Script) {
        // OnShow posts WM_USER + 7, so the script runs from the modal dialog's own message loop
        // once it is shown. If the script sets no modal result, the dialog is cancelled so that
        // Execute returns instead of waiting.
        TPictureEditorDlg& d = *Editor.GetDialog();
        d.OnShow = [&](TObject*) { PostMessage(d.GetHandle(), WM_USER + 7, 0, 0); };
        d.WindowProc = [&](TMessage& m) {
            if (m.Msg == WM_USER + 7) {
                Script(d);
                if (d.GetModalResult() == mrNone) d.SetModalResult(mrCancel);
                return;
            }
            d.WndProc(m);
        };
        const bool ok = Editor.Execute();
        // The hook captures Script and d by reference, so it is replaced with plain WndProc before
        // run returns; later runs install their own hook.
        d.WindowProc = [&](TMessage& m) { d.WndProc(m); };
        return ok;
    }
    // The next open or save request answers Name; the record is kept in seen.
    void answerFile(TCommonDialogKind Kind, const WideString& Name) {
        // The handler copies the request into seen before writing Name, so tests can check the
        // title, flags, filter and default extension the dialog asked with. Returning true answers
        // as if the user accepted.
        DialogService::SetHandler(Kind, [this, Name](TDialogRequest& r) {
            auto* data = static_cast<TFileDialogData*>(r.Data);
            seen = *data;
            data->FileName = Name;
            return true;
        });
    }
    // A pixel of the paint box, in its own coordinates.
    static std::uint32_t boxPixel(TPictureEditorDlg& d, int X, int Y) {
        // Pending messages are pumped first so the preview is painted. The paint-box point is then
        // mapped from ImagePanel client coordinates to the screen, and from there to coordinates
        // relative to the window rectangle, which is what RenderedPixel reads.
        TestInput::Pump();
        TRect window;
        GetWindowRect(d.GetHandle(), window);
        const TPoint screen = d.ImagePanel->ClientToScreen(
            TPoint{d.ImagePaintBox->GetLeft() + X, d.ImagePaintBox->GetTop() + Y});
        return RenderedPixel(d.GetHandle(), screen.X - window.Left, screen.Y - window.Top);
    }
    TempDir dir;
    TFileDialogData seen;
};

// A picture that fits the 221 x 221 box keeps its size and is centred: 100 x 50 gives left (221 -
// 100) / 2 = 60 and top (221 - 50) / 2 = 85. A larger picture is scaled to fit and placed at the
// top-left: 442 x 200 is halved to 221 x 100. For 222 x 10, scaling by 221/222 still leaves the
// height at 10. No picture gives an empty rect.
TEST(PictureEditorPreview, PreviewRect) {
    struct Case {
        const char* name;
        int w, h;
        TRect expected;
    };
    const TRect box{0, 0, 221, 221};
    const Case cases[] = {
        {"fits: unscaled and centred", 100, 50, TRect{60, 85, 160, 135}},
        {"wide: from the top-left corner", 442, 200, TRect{0, 0, 221, 100}},
        {"tall: from the top-left corner", 200, 442, TRect{0, 0, 100, 221}},
        {"exactly the box", 221, 221, TRect{0, 0, 221, 221}},
        {"square and larger", 300, 300, TRect{0, 0, 221, 221}},
        {"one pixel too wide", 222, 10, TRect{0, 0, 221, 10}},
        {"no picture", 0, 0, TRect{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TPictureEditorDlg::PreviewRect(box, c.w, c.h), c.expected);
    }
    // A box offset by 5 shifts the centred result by 5 on both axes.
    EXPECT_EQ(TPictureEditorDlg::PreviewRect(TRect{5, 5, 226, 226}, 100, 50), (TRect{65, 90, 165, 140}));
}

// The preview in its 221 x 221 box, as drawn.
TEST_F(KivPictureEditorTest, PreviewPixels) {
    struct Case {
        const char* name;
        int w, h;
        TPoint inside, outside;
    };
    // Each pair sits on an edge of the drawn picture: for 100 x 50 centred, column 60 is the first
    // red column and column 59 is still background.
    const Case cases[] = {
        {"100 x 50 centred", 100, 50, TPoint{60, 85}, TPoint{59, 85}},
        {"442 x 200 at 221 x 100", 442, 200, TPoint{220, 99}, TPoint{220, 101}},
        {"200 x 442 at 100 x 221", 200, 442, TPoint{99, 220}, TPoint{101, 220}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPictureEditor editor(nullptr);
        TPicture picture;
        picture.TakeGraphic(redBitmap(c.w, c.h));
        editor.SetPicture(&picture);
        run(editor, [&](TPictureEditorDlg& d) {
            EXPECT_EQ(d.ImagePaintBox->GetClientRect(), (TRect{0, 0, 221, 221}));
            EXPECT_EQ(boxPixel(d, c.inside.X, c.inside.Y), ColorToPixel(clRed));
            EXPECT_EQ(boxPixel(d, c.outside.X, c.outside.Y), ColorToPixel(clWindow));
        });
    }
}

TEST_F(KivPictureEditorTest, TheDialogAndItsButtons) {
    TPictureEditor editor(nullptr);
    run(editor, [&](TPictureEditorDlg& d) {
        EXPECT_EQ(d.GetCaption(), u"图像编辑器");
        EXPECT_EQ(d.Load->GetCaption(), u"打开...");
        EXPECT_EQ(d.Save->GetCaption(), u"保存...");
        EXPECT_EQ(d.Clear->GetCaption(), u"清除");
        EXPECT_EQ(d.OKButton->GetCaption(), u"确定");
        EXPECT_EQ(d.CancelButton->GetCaption(), u"取消");
        EXPECT_EQ(d.GetFont()->GetName(), u"宋体");
        EXPECT_EQ(d.GetFont()->GetCharset(), GB2312_CHARSET);
        EXPECT_EQ(d.FindComponent(u"ImagePaintBox"), d.ImagePaintBox);
        // With no picture, saving and clearing are disabled.
        EXPECT_FALSE(d.Save->GetEnabled()) << "an empty picture";
        EXPECT_FALSE(d.Clear->GetEnabled());
        // The layout check returns an empty string when it finds nothing to report.
        EXPECT_EQ(CheckLayout(&d, "out/test-forms/picture-editor.png"), "");
    });
}

// Loading through the open picture dialog; a file the formats cannot read
// raises and leaves the working copy and the dialog as they were.
TEST_F(KivPictureEditorTest, LoadingAndAnUnreadableFile) {
    const WideString good = dir.File("good.bmp");
    // A readable 30 x 20 bitmap, next to three short files that start like a bitmap but are not
    // valid images, under a .bmp, a .jpg and an unknown extension.
    redBitmap(30, 20)->SaveToFile(good);
    for (const char* name : {"bad.bmp", "cut.jpg", "bad.xyz"}) {
        if (FILE* f = std::fopen(dir.NativeFile(name).c_str(), "wb")) {
            std::fputs("BM\x10", f);
            std::fclose(f);
        }
    }
    TPictureEditor editor(nullptr);
    const bool ok = run(editor, [&](TPictureEditorDlg& d) {
        // The answer must be in place before the click, because the open request is made and
        // answered inside Load's click.
        answerFile(TCommonDialogKind::Open, good);
        d.Load->Click();
        EXPECT_EQ(seen.Title, u"打开图像");
        EXPECT_TRUE(seen.Preview);
        // Only these three bits are required; other flags may also be set.
        EXPECT_EQ(seen.Flags & (OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_FILEMUSTEXIST),
                  OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_FILEMUSTEXIST);
        EXPECT_EQ(seen.Filter, FilterToRecord(TPicture::GraphicFilter()));
        EXPECT_EQ(seen.DefExt, GraphicFileFormats(nullptr).DefaultExt);
        EXPECT_EQ(d.GetPic()->GetWidth(), 30);
        EXPECT_TRUE(d.Save->GetEnabled());
        EXPECT_TRUE(d.Clear->GetEnabled());
        for (const char* name : {"bad.bmp", "cut.jpg", "bad.xyz"}) {
            SCOPED_TRACE(name);
            answerFile(TCommonDialogKind::Open, dir.File(name));
            // Calling LoadClick directly lets the exception reach the test. Through a real click,
            // as below, it is reported in a message box instead.
            EXPECT_THROW(d.LoadClick(d.Load), Exception);
            EXPECT_EQ(d.GetPic()->GetWidth(), 30) << "the working copy as it was";
            EXPECT_TRUE(d.Save->GetEnabled());
            EXPECT_EQ(d.GetModalResult(), mrNone) << "the dialog stays open";
            // The centre of the box is still red, so the preview was not redrawn from the failed
            // file.
            EXPECT_EQ(boxPixel(d, 110, 110), ColorToPixel(clRed));
        }
        // Clicked by the user: the error is reported and the dialog stays.
        MessageBoxService::Reset();
        // Message boxes were reset just above, so exactly one record must come from this click.
        answerFile(TCommonDialogKind::Open, dir.File("bad.bmp"));
        TestInput::Click(d.Load->GetHandle(), TPoint{10, 10});
        ASSERT_EQ(MessageBoxService::Records().size(), 1u);
        EXPECT_EQ(MessageBoxService::Records()[0].Flags, UINT(MB_OK | MB_ICONSTOP));
        EXPECT_EQ(d.GetModalResult(), mrNone);
        EXPECT_TRUE(d.GetVisible());
        EXPECT_EQ(d.GetPic()->GetWidth(), 30);
        // A cancelled open dialog changes nothing either.
        DialogService::SetHandler(TCommonDialogKind::Open, [](TDialogRequest&) { return false; });
        d.Load->Click();
        EXPECT_EQ(d.GetPic()->GetWidth(), 30);
        // OK makes Execute return true and passes the working copy back to the editor, which the
        // checks after run read.
        d.OKButton->Click();
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(editor.GetPicture()->GetWidth(), 30);
    EXPECT_EQ(editor.GetPicture()->GetHeight(), 20);
}

// Saving offers the picture's own format and writes it.
TEST_F(KivPictureEditorTest, SavingInThePicturesFormat) {
    TPictureEditor editor(nullptr);
    TPicture picture;
    picture.TakeGraphic(redBitmap(12, 7));
    editor.SetPicture(&picture);
    const WideString target = dir.File("saved.bmp");
    run(editor, [&](TPictureEditorDlg& d) {
        // The save dialog asks with the picture's own extension as its default.
        answerFile(TCommonDialogKind::Save, target);
        d.Save->Click();
        EXPECT_EQ(seen.Title, u"保存图像为");
        EXPECT_EQ(seen.DefExt, u"bmp");
        EXPECT_TRUE(seen.Preview);
        // Every filter pattern offered is the bitmap's own, and no other format is listed.
        for (const auto& [description, pattern] : FilterPairs(seen.Filter))
            EXPECT_EQ(pattern, u"*.bmp") << "only the bitmap's own format";
        // A file that cannot be written: reported, and the dialog stays.
        answerFile(TCommonDialogKind::Save, dir.File("no/such/folder/x.bmp"));
        TestInput::Click(d.Save->GetHandle(), TPoint{10, 10});
        EXPECT_EQ(MessageBoxService::Records().size(), 1u);
        EXPECT_EQ(d.GetModalResult(), mrNone);
    });
    TPicture back;
    // The first save, before the failing one, wrote the file that is read back here.
    back.LoadFromFile(target);
    EXPECT_EQ(back.GetWidth(), 12);
    EXPECT_EQ(back.GetHeight(), 7);
}

// The save dialog as a person sees it takes a new name: typed into the
// shown form and confirmed with Enter, the picture is written there.  The
// open dialog still wants a file that is there.
TEST_F(KivPictureEditorTest, SaveTakesANewNameTypedIntoTheShownDialog) {
    // The shown file dialogs are real forms here, not answered through a handler.
    InstallCommonDialogForms();
    TPictureEditor editor(nullptr);
    TPicture picture;
    picture.TakeGraphic(redBitmap(12, 7));
    editor.SetPicture(&picture);
    const WideString target = dir.File("from-editor.bmp");
    TPictureEditorDlg& dialog = *editor.GetDialog();
    bool typed = false;
    // The save dialog's form is found through its window handle, and its WindowProc is hooked. The
    // typing is posted as WM_USER + 8 so that it runs once the form is up and modal.
    dialog.SaveDialog->OnShow = [&](TObject*) {
        auto* form = dynamic_cast<TFileDialogForm*>(TWinControl::FindControl(dialog.SaveDialog->GetHandle()));
        ASSERT_TRUE(form);
        form->WindowProc = [form, &typed, &target](TMessage& m) {
            if (m.Msg == WM_USER + 8) {
                typed = true;
                form->edtFileName->SetFocus();
                TestInput::TypeText(target);
                TestInput::KeyPress(VK_RETURN);
                // If Enter does not close the form, it is cancelled so the test does not hang.
                if (form->GetModalResult() == mrNone) form->SetModalResult(mrCancel);
                return;
            }
            form->WndProc(m);
        };
        PostMessage(form->GetHandle(), WM_USER + 8, 0, 0);
    };
    run(editor, [&](TPictureEditorDlg& d) { TestInput::Click(d.Save->GetHandle(), TPoint{10, 10}); });
    EXPECT_TRUE(typed);
    // The streamed message is only built when the check fails, so front() is reached only when a
    // record exists.
    EXPECT_TRUE(MessageBoxService::Records().empty())
        << Utf16ToUtf8(MessageBoxService::Records().front().Text);
    ASSERT_TRUE(FileExists(target)) << "the new name was refused";
    TPicture back;
    back.LoadFromFile(target);
    EXPECT_EQ(back.GetWidth(), 12);
    EXPECT_TRUE(dialog.OpenDialog->GetOptions().Contains(ofFileMustExist));
}

// Clearing then OK empties the picture; clearing then Cancel keeps it; each
// run starts from the editor's picture.
TEST_F(KivPictureEditorTest, ClearWithOkAndWithCancel) {
    struct Case {
        const char* name;
        bool ok;
        int width;
    };
    // Both cases run on one editor in this order: Cancel first, so the picture is still there for
    // the OK case.
    const Case cases[] = {{"Cancel keeps the picture", false, 40}, {"OK empties it", true, 0}};
    TPictureEditor editor(nullptr);
    TPicture picture;
    picture.TakeGraphic(redBitmap(40, 30));
    editor.SetPicture(&picture);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool ok = run(editor, [&](TPictureEditorDlg& d) {
            EXPECT_EQ(d.GetPic()->GetWidth(), 40) << "each run starts from the editor's picture";
            EXPECT_TRUE(d.Clear->GetEnabled());
            d.Clear->Click();
            EXPECT_EQ(d.GetPic()->GetGraphic(), nullptr);
            EXPECT_FALSE(d.Save->GetEnabled());
            EXPECT_FALSE(d.Clear->GetEnabled());
            EXPECT_EQ(boxPixel(d, 110, 110), ColorToPixel(clWindow));
            // The key goes to the focused dialog: Enter acts as OK and Escape as Cancel.
            TestInput::KeyPress(c.ok ? VK_RETURN : VK_ESCAPE);
        });
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(editor.GetPicture()->GetWidth(), c.width);
    }
    // The editor's picture was emptied by OK, yet the local picture keeps its width.
    EXPECT_EQ(picture.GetWidth(), 40) << "SetPicture copied it";
}

}  // namespace
}  // namespace kiv::test
