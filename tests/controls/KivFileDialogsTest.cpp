// The open and save wrappers answered by the dialogs of our own: names and
// Files after a multi-select, OnCanClose, the name while the dialog is
// shown; and what the picture wrappers ask for.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "controls/KivDialogs.h"
#include "platform/controls/ColorDialogForm.h"
#include "platform/controls/FileDialogForm.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Graphic.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {
namespace {

// Fixture: every test starts with DialogService reset and three empty files (one.txt, two.txt,
// three.txt) in a fresh TempDir. A file that fails to open is skipped without error.
class KivFileDialogsTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // Reset before the files are made, so nothing set by an earlier test answers this test's
        // dialogs.
        DialogService::Reset();
        for (const char* name : {"one.txt", "two.txt", "three.txt"})
            if (FILE* f = std::fopen(dir.NativeFile(name).c_str(), "wb")) std::fclose(f);
    }
    void TearDown() override {
        // Reset again before the base teardown, so no handler that captured this test's locals is
        // left registered.
        DialogService::Reset();
        WindowsTest::TearDown();
    }
    // Once Dialog shows our form, Script acts on it as the user.
    static void script(TKivOpenDialog& Dialog, std::function<void(TFileDialogForm&)> Script) {
        // OnShow captures Dialog by reference, so the dialog must outlive its Execute. The handler
        // swaps the form's WindowProc and posts itself a message; Script then runs from the form's
        // own modal loop, after the form is showing. Every other message goes on to WndProc.
        Dialog.OnShow = [&Dialog, Script](TObject*) {
            auto* form = dynamic_cast<TFileDialogForm*>(TWinControl::FindControl(Dialog.GetHandle()));
            ASSERT_TRUE(form);
            form->WindowProc = [form, Script](TMessage& m) {
                if (m.Msg == WM_USER + 7) {
                    Script(*form);
                    // If Script leaves the form open, it is cancelled, so Execute always returns
                    // instead of waiting for input.
                    if (form->GetModalResult() == mrNone) form->SetModalResult(mrCancel);
                    return;
                }
                form->WndProc(m);
            };
            // Posted, not sent: the message is handled only once OnShow has returned and the modal
            // loop is pumping.
            PostMessage(form->GetHandle(), WM_USER + 7, 0, 0);
        };
    }
    static void clickItem(TFileDialogForm& f, const WideString& Text, TShiftState Shift = 0) {
        // Clicks 5 pixels in from the item's left edge, halfway down its row.
        const TRect r = f.lstFiles->ItemRect(f.lstFiles->GetItems()->IndexOf(Text));
        TestInput::Click(f.lstFiles->GetHandle(), TPoint{r.Left + 5, (r.Top + r.Bottom) / 2}, mbLeft, Shift);
        // Moves the manual clock 600 ms on after each click, before the next input arrives.
        TestInput::AdvanceTime(600);
    }
    TempDir dir;
};

// The first Enter, with one file selected, is refused by OnCanClose and the dialog stays open. Two
// Ctrl-clicks then add to the selection, and the second Enter is accepted.
TEST_F(KivFileDialogsTest, MultiSelectThroughOurForm) {
    InstallCommonDialogForms();
    TKivOpenDialog open(nullptr);
    open.SetInitialDir(Utf8ToUtf16(dir.Path() + "/"));
    open.SetFilter(u"Text (*.txt)|*.txt|All|*");
    open.SetOptions({ofAllowMultiSelect, ofFileMustExist, ofHideReadOnly});
    int asked = 0;
    open.OnCanClose = [&](TObject*, bool& CanClose) {
        ++asked;
        // The first call sees 1 file (two.txt); the second sees 3.
        EXPECT_EQ(open.GetFiles()->GetCount(), asked == 1 ? 1 : 3);
        CanClose = asked > 1;  // the first choice is refused
    };
    WideString shownName;
    open.OnSelectionChange = [&](TObject*) { shownName = open.GetFileName(); };
    script(open, [&](TFileDialogForm& f) {
        clickItem(f, u"two.txt");
        EXPECT_EQ(shownName, dir.File("two.txt")) << "the name while the dialog is shown";
        TestInput::KeyPress(VK_RETURN);
        EXPECT_EQ(f.GetModalResult(), mrNone) << "refused: the dialog stays";
        clickItem(f, u"one.txt", ssCtrl);
        clickItem(f, u"three.txt", ssCtrl);
        TestInput::KeyPress(VK_RETURN);
    });
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(open.GetFiles()->GetCount(), 3);
    // Files keeps click order (two, one, three), not the list's order.
    EXPECT_EQ(open.GetFiles()->Get(0), dir.File("two.txt"));
    EXPECT_EQ(open.GetFiles()->Get(1), dir.File("one.txt"));
    EXPECT_EQ(open.GetFiles()->Get(2), dir.File("three.txt"));
    // FileName is the first file chosen.
    EXPECT_EQ(open.GetFileName(), dir.File("two.txt"));
    EXPECT_EQ(open.GetHandle(), nullptr);

    // Cancelled: the names stay as they were.
    script(open, [](TFileDialogForm& f) { clickItem(f, u"one.txt"); });
    // The click on one.txt in the cancelled run changes neither FileName nor Files.
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(open.GetFileName(), dir.File("two.txt"));
}

// "one" is typed with no extension. DefaultExt turns it into one.txt, which already exists, so the
// overwrite prompt appears exactly once and the queued IDYES accepts it.
TEST_F(KivFileDialogsTest, SaveWithOverwritePromptThroughOurForm) {
    InstallCommonDialogForms();
    TKivSaveDialog save(nullptr);
    save.SetInitialDir(Utf8ToUtf16(dir.Path()));
    save.SetDefaultExt(u"txt");
    save.SetOptions({ofOverwritePrompt, ofHideReadOnly});
    MessageBoxService::QueueAnswer(IDYES);
    script(save, [](TFileDialogForm& f) {
        f.edtFileName->SetText(u"one");
        TestInput::KeyPress(VK_RETURN);
    });
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.GetFileName(), dir.File("one.txt"));
    ASSERT_EQ(MessageBoxService::Records().size(), 1u);
    // The extension came from DefaultExt, so ofExtensionDifferent stays clear.
    EXPECT_FALSE(save.GetOptions().Contains(ofExtensionDifferent));
}

// Each picture dialog has GraphicFilter set and sends a request with Preview on. The handler
// copies the request, writes a name back and returns true, so Execute succeeds with that name.
TEST_F(KivFileDialogsTest, PictureDialogsAskForAPreview) {
    struct Case {
        const char* name;
        bool save;
        TCommonDialogKind kind;
    };
    const Case cases[] = {{"open", false, TCommonDialogKind::Open}, {"save", true, TCommonDialogKind::Save}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so the previous case's handler is gone.
        DialogService::Reset();
        TFileDialogData seen;
        DialogService::SetHandler(c.kind, [&](TDialogRequest& r) {
            // The data is copied before the name is written, so seen holds the request exactly as
            // it was sent.
            seen = *static_cast<TFileDialogData*>(r.Data);
            static_cast<TFileDialogData*>(r.Data)->FileName = u"/p/q.bmp";
            return true;
        });
        std::unique_ptr<TKivOpenDialog> dialog;
        if (c.save) {
            dialog = std::make_unique<TKivSavePictureDialog>(nullptr);
        } else {
            dialog = std::make_unique<TKivOpenPictureDialog>(nullptr);
        }
        EXPECT_EQ(dialog->GetFilter(), TPicture::GraphicFilter());
        ASSERT_TRUE(dialog->Execute());
        EXPECT_TRUE(seen.Preview);
        // The filter reaches the request in record form, through FilterToRecord.
        EXPECT_EQ(seen.Filter, FilterToRecord(TPicture::GraphicFilter()));
        EXPECT_EQ(dialog->GetFileName(), u"/p/q.bmp");
    }
    // The plain dialogs ask for none.
    TFileDialogData seen;
    DialogService::SetHandler(TCommonDialogKind::Open, [&](TDialogRequest& r) {
        seen = *static_cast<TFileDialogData*>(r.Data);
        // Returning false makes Execute fail; only the request's Preview flag is checked.
        return false;
    });
    TKivOpenDialog plain(nullptr);
    EXPECT_FALSE(plain.Execute());
    EXPECT_FALSE(seen.Preview);
}

}  // namespace
}  // namespace kiv::test
