// TKivRichEdit's search, find and replace dialogs (driven through the dialog
// service), printing page by page, the right-button menu and the object
// operations of a control without OLE.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/KivRichEdit.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/core/Strings.h"
#include "platform/print/Printers.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/FileDialogs.h"
#include "platform/windows/Messages.h"
#include "platform/windows/TestInput.h"
#include "platform/windows/Window.h"
#include "tests/platform/controls/EditTestUtil.h"

namespace kiv::test {
namespace {

// Fixture for the find, replace, print, menu and object checks. Each check sets its own dialog and
// popup-menu handlers, so teardown clears both services.
class KivRichEditFindTest : public EditTestBase {
protected:
    void TearDown() override {
        // The handlers capture the running check's locals by reference. They are dropped before
        // the base teardown so that nothing can call into a finished check's stack.
        DialogService::Reset();
        PopupMenuService::Reset();
        EditTestBase::TearDown();
    }
    // Every rich edit here has the same 300 by 120 bounds at (10, 10). Screen and client positions
    // in the checks below are measured from it.
    TKivRichEdit* MakeRich(const WideString& text = u"") {
        return Make<TKivRichEdit>(10, 10, 300, 120, text);
    }
    // The user presses a button of the dialog the record shows: its owner
    // hears the action with the options the record holds.
    static void press(TFindReplaceData& Data, DWORD Action) {
        // Clears the four action bits and sets only the one given, so a record pressed several
        // times never carries two actions at once. Option bits such as FR_DOWN are kept as they
        // were.
        Data.Flags = (Data.Flags & ~(FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM)) | Action;
        // SendMessage is synchronous. The control has therefore searched, replaced or closed by
        // the time press returns, and the check can read the result at once.
        SendMessage(Data.Owner, FindReplaceMessage(), 0, reinterpret_cast<LPARAM>(&Data));
    }
};

// ---- Search ----

TEST_F(KivRichEditFindTest, FindTextTable) {
    TKivRichEdit* r = MakeRich(u"Find the find, FIND findings");
    struct Case {
        const char* name;
        const char16_t* search;
        int start, length;
        TRichSearchTypes options;
        int expected;
    };
    // Positions in the text: "Find" at 0, "find" at 9, "FIND" at 15 and "findings" at 20, 28
    // characters in all. "down from 1" skips 0 and finds 9. "match case" passes the lower-case
    // ones and finds 15. Start 1 with length 10 ends before "find" at 9 is complete, so the result
    // is -1. Length -12 is taken as its size, 12, which reaches 13 and finds 9. Searching back
    // from 28 meets "findings" at 20 first, and with whole word it stops at "FIND" at 15.
    const Case cases[] = {
        {"down from 0", u"find", 0, 100, 0, 0},
        {"down from 1", u"find", 1, 100, 0, 9},
        {"match case", u"FIND", 1, 100, stMatchCase, 15},
        {"whole word skips findings", u"find", 16, 100, stWholeWord, -1},
        {"inside the range only", u"find", 1, 10, 0, -1},
        {"negative length counts its size", u"find", 1, -12, 0, 9},
        {"backward from the end", u"find", 28, 0, stBackward, 20},
        {"backward whole word", u"find", 28, 0, stBackward | stWholeWord, 15},
        {"empty text finds nothing", u"", 0, 100, 0, -1},
        {"not there", u"zzz", 0, 100, 0, -1},
    };
    // The streamed case name tells which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(r->FindText(c.search, c.start, c.length, c.options), c.expected) << c.name;
    // The caret goes to 0 first, so the selection read back can only come from the search itself.
    r->SetSelection(0, 0, false);
    // stSetSelection makes the search move the selection onto the match, "the" at 5, as well as
    // return its position.
    EXPECT_EQ(r->FindText(u"the", 0, 100, stSetSelection), 5);
    EXPECT_EQ(r->GetSelStart(), 5);
    EXPECT_EQ(r->GetSelLength(), 3);
}

TEST_F(KivRichEditFindTest, FindEditTextSearchesFromTheSelection) {
    // "ab" occurs at 0, 3 and 6 in an 8-character text, so each row below has one clear next match
    // or none.
    TKivRichEdit* r = MakeRich(u"ab ab ab");
    TFindDialog dialog(nullptr);
    dialog.SetFindText(u"ab");
    int notFound = 0;
    // The handler counts the failures and checks that the text reported is the dialog's find text.
    r->OnTextNotFound = [&](TObject*, const WideString& text) {
        EXPECT_EQ(text, u"ab");
        ++notFound;
    };
    struct Case {
        const char* name;
        TFindOptions options;
        int selStart, selEnd;
        int found;  // -1: not found
    };
    // Searching down starts after the selection: from 0..2 the next match is 3, from a caret at 4
    // it is 6, and at 8 there is none. Without frDown the search goes up from the selection's
    // start: from 6..8 it finds 3, and from 0 it finds nothing.
    const Case cases[] = {
        {"down past the selection", {frDown}, 0, 2, 3},
        {"down from a caret", {frDown}, 4, 4, 6},
        {"down at the end", {frDown}, 8, 8, -1},
        {"up before the selection", {}, 6, 8, 3},
        {"up from the start", {}, 0, 0, -1},
    };
    for (const Case& c : cases) {
        dialog.SetOptions(c.options);
        r->SetSelection(c.selStart, c.selEnd, false);
        // The counter is reset for each row, so one row's not-found event cannot count for the
        // next.
        notFound = 0;
        const bool found = r->FindEditText(&dialog, false, true);
        EXPECT_EQ(found, c.found >= 0) << c.name;
        if (c.found >= 0) {
            EXPECT_EQ(r->GetSelStart(), c.found) << c.name;
        }
        // A miss must raise exactly one OnTextNotFound, and a hit must raise none.
        EXPECT_EQ(notFound, c.found >= 0 ? 0 : 1) << c.name;
    }
    // The last dialog used in a search is remembered by the control.
    EXPECT_EQ(r->GetLastFindDialog(), &dialog);
    TFindDialog empty(nullptr);
    empty.SetFindText(u"");
    // A search with an empty find text does not replace the remembered dialog. The assertion after
    // it checks this.
    r->FindEditText(&empty, false, false);
    EXPECT_EQ(r->GetLastFindDialog(), &dialog) << "an empty find text is not remembered";
}

// ---- Dialogs ----

TEST_F(KivRichEditFindTest, DialogsAreMadeOnFirstUseAndShareTheFindText) {
    TKivRichEdit* r = MakeRich(u"one two one");
    std::vector<TFindReplaceData*> shown;
    // The Find handler runs each time the find dialog is shown. It checks the text put into the
    // dialog record, then presses Find once, so showing the dialog already searches.
    DialogService::SetHandler(TCommonDialogKind::Find, [&](TDialogRequest& q) {
        auto* d = static_cast<TFindReplaceData*>(q.Data);
        shown.push_back(d);
        EXPECT_EQ(d->FindWhat, u"one");
        press(*d, FR_FINDNEXT);  // the user presses Find once
        return true;
    });
    DialogService::SetHandler(TCommonDialogKind::Replace, [&](TDialogRequest& q) {
        shown.push_back(static_cast<TFindReplaceData*>(q.Data));
        return true;
    });
    // No dialog has searched yet, so there is nothing to repeat.
    EXPECT_FALSE(r->GetCanFindNext());
    r->SetSelection(0, 0, false);
    // The caret at 0 and one press of Find select the first "one", at 0 with length 3.
    TFindDialog* find = r->FindDialog(u"one");
    EXPECT_TRUE(find->HasWindow()) << "modeless: it stays open";
    EXPECT_EQ(r->GetSelStart(), 0);
    EXPECT_EQ(r->GetSelLength(), 3);
    EXPECT_TRUE(r->GetCanFindNext());
    // FindNext repeats the last search downward and reaches the second "one" at 8. The call after
    // it finds nothing more below.
    EXPECT_TRUE(r->FindNext());
    EXPECT_EQ(r->GetSelStart(), 8);
    EXPECT_FALSE(r->FindNext());
    // An empty text passed on a second call keeps the dialog's "one". The same object is shown
    // again, and the Find handler presses Find once more.
    EXPECT_EQ(r->FindDialog(u""), find) << "made once";
    // An empty find text for the replace dialog is filled in from the find dialog, while the
    // replace text is taken as given.
    TReplaceDialog* replace = r->ReplaceDialog(u"", u"three");
    EXPECT_EQ(replace->GetFindText(), u"one") << "taken from the find dialog";
    EXPECT_EQ(replace->GetReplaceText(), u"three");
    // Three showings: the find dialog twice and the replace dialog once.
    EXPECT_EQ(shown.size(), 3u);
    TFindDialog* closed = nullptr;
    // OnCloseFindDialog receives the replace dialog too, since it is passed as a TFindDialog.
    r->OnCloseFindDialog = [&](TObject*, TFindDialog* d) { closed = d; };
    replace->CloseDialog();
    EXPECT_EQ(closed, replace);
    EXPECT_FALSE(replace->HasWindow());
}

TEST_F(KivRichEditFindTest, ReplaceAllTable) {
    struct Case {
        const char* name;
        const char16_t* text;
        const char16_t* find;
        const char16_t* with;
        bool down;
        const char16_t* result;
        int notFound, changes, selectionChanges;
    };
    // "three matches" turns every "a" into "bb" yet counts one OnChange and one selection change
    // for the whole Replace All. The "replacement holds the text" rows check that the search goes
    // on past each inserted text. If it searched inside it, "aa" → "ba" would keep finding the new
    // "a" and never end. An empty find text reports one not-found and changes nothing.
    const Case cases[] = {
        {"no match", u"abc abc", u"x", u"y", true, u"abc abc", 1, 0, 0},
        {"three matches", u"a-a-a", u"a", u"bb", true, u"bb-bb-bb", 0, 1, 1},
        {"upwards", u"a-a-a", u"a", u"bb", false, u"bb-bb-bb", 0, 1, 1},
        {"replacement holds the text, down", u"aa", u"a", u"ba", true, u"baba", 0, 1, 1},
        {"replacement holds the text, up", u"aa", u"a", u"ab", false, u"abab", 0, 1, 1},
        {"empty find text stops at once", u"abc", u"", u"z", true, u"abc", 1, 0, 0},
    };
    for (const Case& c : cases) {
        TKivRichEdit* r = MakeRich(c.text);
        int notFound = 0, changes = 0, selectionChanges = 0;
        r->OnTextNotFound = [&](TObject*, const WideString&) { ++notFound; };
        r->OnChange = [&](TObject*) { ++changes; };
        r->OnSelectionChange = [&](TObject*) { ++selectionChanges; };
        // The dialog record's flags are rebuilt. Only the direction varies between rows, before
        // Replace All is pressed.
        DialogService::SetHandler(TCommonDialogKind::Replace, [&](TDialogRequest& q) {
            auto* d = static_cast<TFindReplaceData*>(q.Data);
            d->FindWhat = c.find;
            d->Flags = FR_ENABLEHOOK | (c.down ? FR_DOWN : 0);
            press(*d, FR_REPLACEALL);
            return true;
        });
        const int end = static_cast<int>(std::u16string_view(c.text).size());
        // The caret goes to the start when searching down and to the end when searching up, so
        // every match lies in the search direction.
        r->SetSelection(c.down ? 0 : end, c.down ? 0 : end, false);
        // The counters are reset after the setup selection, so only events raised by the Replace
        // All are counted.
        changes = selectionChanges = 0;
        r->ReplaceDialog(u"", c.with);
        EXPECT_EQ(r->GetText(), c.result) << c.name;
        EXPECT_EQ(notFound, c.notFound) << c.name;
        EXPECT_EQ(changes, c.changes) << c.name;
        EXPECT_EQ(selectionChanges, c.selectionChanges) << c.name;
        // OnSelectionChange must be set again once Replace All is over. The next selection change
        // must then reach it, and the line after checks that it fires once more.
        ASSERT_TRUE(r->OnSelectionChange) << c.name << ": the handler is back";
        r->SetSelection(0, 1, false);
        EXPECT_EQ(selectionChanges, c.selectionChanges + 1) << c.name;
        delete r;
    }
}

TEST_F(KivRichEditFindTest, ReplaceReplacesTheNextMatch) {
    TKivRichEdit* r = MakeRich(u"cat cat");
    DialogService::SetHandler(TCommonDialogKind::Replace, [&](TDialogRequest& q) {
        auto* d = static_cast<TFindReplaceData*>(q.Data);
        EXPECT_EQ(d->ReplaceWith, u"dog");
        press(*d, FR_REPLACE);
        return true;
    });
    // The caret at 1 lies inside the first "cat", so the next match downward is the one at 4. The
    // text becomes "cat dog".
    r->SetSelection(1, 1, false);
    r->ReplaceDialog(u"cat", u"dog");
    EXPECT_EQ(r->GetText(), u"cat dog");
}

TEST_F(KivRichEditFindTest, AdjustFindDialogPositionTable) {
    TKivRichEdit* r = MakeRich(u"0123456789");
    TFindDialog dialog(nullptr);
    // The handler only reports success. Execute then gives the dialog a window, which the
    // positioning code needs: a closed dialog is left alone.
    DialogService::SetHandler(TCommonDialogKind::Find, [](TDialogRequest&) { return true; });
    dialog.Execute();
    // The text's reference point is character 2, the start of the selection. Each row's dialog
    // rectangle is laid out from where that character appears on screen.
    r->SetSelection(2, 5, false);
    struct Case {
        const char* name;
        int textTop;      // the control's top on a form as tall as the screen
        TRect dialog;     // relative to the text's top-left
        int expectedTop;  // relative to the text's top; INT_MIN: unchanged
    };
    const int unchanged = INT_MIN;
    // The dialog is 130 pixels tall (-5 to 125). In the first row it covers the text, and there is
    // room above, so its top moves to -150: its bottom ends 20 above the text. At a text top of
    // 100 that does not fit, so the dialog goes 40 below the text's top. A dialog 1125 tall fits
    // neither above nor below on a 1080-pixel screen and stays put. A dialog starting 60 below
    // does not cover the text and stays put.
    const Case cases[] = {
        {"over the text, room above: 20 above", 400, {-10, -5, 340, 125}, -20 - 130},
        {"no room above: 40 below", 100, {-10, -5, 340, 125}, 40},
        {"no room either way (1080 screen)", 1000, {-10, -1000, 340, 125}, unchanged},
        {"clear of the text", 400, {-10, 60, 340, 190}, unchanged},
    };
    // A form as tall as the screen lets the control move down to 1000 and still show its text.
    form->SetBounds(0, 0, 400, 1080);
    for (const Case& c : cases) {
        // The control moves down the tall form so that its text lands near textTop.
        r->SetTop(c.textTop);
        const TPoint at = r->ClientToScreen(r->GetCharPos(2));
        const TRect d{at.X + c.dialog.Left, at.Y + c.dialog.Top, at.X + c.dialog.Right,
                      at.Y + c.dialog.Bottom};
        dialog.SetBounds(d);
        r->AdjustFindDialogPosition(&dialog);
        if (c.expectedTop == unchanged) {
            EXPECT_EQ(dialog.GetBounds(), d) << c.name;
        } else {
            EXPECT_EQ(dialog.GetBounds().Top, at.Y + c.expectedTop) << c.name << " text at " << at.Y;
        }
        // In every row only the vertical position may change. The left edge and the height stay.
        EXPECT_EQ(dialog.GetBounds().Left, d.Left) << c.name;
        EXPECT_EQ(dialog.GetBounds().Height(), d.Height()) << c.name;
    }
    // After closing, positioning must leave the bounds alone, even though the dialog still covers
    // the text.
    dialog.CloseDialog();
    const TRect before = dialog.GetBounds();
    r->AdjustFindDialogPosition(&dialog);
    EXPECT_EQ(dialog.GetBounds(), before) << "a closed dialog is left alone";
}

// ---- Printing ----

class RichPrintTest : public KivRichEditFindTest {
protected:
    void SetUp() override {
        KivRichEditFindTest::SetUp();
        // Few pixels per page keep the page images small.
        Printer()->SetPrinterList({TPrinterInfo{u"Pages", TPrinterKind::pkImages, 72, 0, 0}});
    }
    void TearDown() override {
        // The printer list was replaced in SetUp, so it is put back for the checks that follow.
        Printer()->ResetPrinterList();
        KivRichEditFindTest::TearDown();
    }
};

TEST_F(RichPrintTest, RenderRectangleTable) {
    struct Case {
        const char* name;
        TRect page;
        int width, height, dpiX, dpiY;
        TRect expected;
    };
    // The page rectangle is in pixels and is turned into twips, 1440 per inch: 100 × 1440 / 600 =
    // 240 and 700 × 1440 / 600 = 1680. An empty rectangle uses the whole page instead: 4800 × 1440
    // / 600 = 11520. The divisions truncate: 1 × 1440 / 600 = 2.4 → 2, and 7 × 1440 / 300 = 33.6 →
    // 33.
    const Case cases[] = {
        {"page rect at 600 dpi", {100, 100, 500, 700}, 4800, 6600, 600, 600, {240, 240, 1200, 1680}},
        {"empty: the whole page", {}, 4800, 6600, 600, 600, {0, 0, 11520, 15840}},
        {"integer division", {1, 1, 7, 7}, 0, 0, 600, 300, {2, 4, 16, 33}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TKivCustomRichEdit::PrintRenderRect(c.page, c.width, c.height, c.dpiX, c.dpiY), c.expected)
            << c.name;
}

TEST_F(RichPrintTest, PrintsPageByPage) {
    struct Case {
        const char* name;
        WideString text;
        TRect pageRect;
        int minPages, maxPages;
    };
    WideString many;
    // 60 lines of one text, each ending in CRLF, make a document many times taller than the
    // 100-pixel area.
    for (int i = 0; i < 60; ++i) many.append(u"line of text\r\n");
    const Case cases[] = {
        {"empty control: one page", u"", {}, 1, 1},
        {"one line", u"hello", {}, 1, 1},
        {"many lines in a small area", many, {0, 0, 300, 100}, 6, 60},
        {"a line taller than the page", u"{\\rtf1\\fs400 BIG}", {0, 0, 2000, 20}, 1, 1},
        {"two such lines", u"{\\rtf1\\fs400 BIG\\line BIG}", {0, 0, 2000, 20}, 2, 2},
    };
    for (const Case& c : cases) {
        TKivRichEdit* r = MakeRich(c.text);
        r->SetPageRect(c.pageRect);
        r->Print(u"Caption");
        // Printing has to be ended, with the job title and the map mode back to MM_TEXT, for every
        // case, including the empty one.
        EXPECT_FALSE(Printer()->GetPrinting()) << c.name;
        EXPECT_EQ(Printer()->GetTitle(), u"Caption") << c.name;
        const int pages = static_cast<int>(Printer()->Pages().size());
        EXPECT_GE(pages, c.minPages) << c.name;
        EXPECT_LE(pages, c.maxPages) << c.name;
        EXPECT_EQ(GetMapMode(Printer()->GetHandle()), MM_TEXT) << c.name;
        delete r;
    }
}

#ifdef KIV_RICHCOPY
// Runs the command named by KIV_RICHCOPY on an RTF file. The result must start with the "%PDF"
// signature. A missing input must give a non-zero exit and write no output.
TEST_F(RichPrintTest, RichcopyPrintsIntoAPdf) {
    const std::string dir = Utf16ToUtf8(GetTempDir());
    const std::string in = dir + "kiv-richcopy-in.rtf", out = dir + "kiv-richcopy-out.pdf";
    {
        TFileStream file(Utf8ToUtf16(in), fmCreate);
        const std::string rtf = "{\\rtf1 plain {\\b bold}\\par second}";
        file.WriteBuffer(rtf.data(), static_cast<Int64>(rtf.size()));
    }
    // A file left by an earlier run is removed, so the checks below see only this run's output.
    DeleteFile(Utf8ToUtf16(out));
    ASSERT_EQ(std::system((std::string(KIV_RICHCOPY) + " '" + in + "' '" + out + "'").c_str()), 0);
    TMemoryStream pdf;
    pdf.LoadFromFile(Utf8ToUtf16(out));
    ASSERT_GT(pdf.GetSize(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pdf.Memory()), 4), "%PDF");
    // The output is removed before the failing run, so the existence check after it holds only if
    // that run wrote nothing.
    DeleteFile(Utf8ToUtf16(out));
    const std::string missing = dir + "kiv-richcopy-missing.rtf";
    EXPECT_NE(
        std::system((std::string(KIV_RICHCOPY) + " '" + missing + "' '" + out + "' 2>/dev/null").c_str()), 0);
    EXPECT_FALSE(FileExists(Utf8ToUtf16(out))) << "a failed copy writes nothing";
    DeleteFile(Utf8ToUtf16(in));
}
#endif

// ---- Menus ----

TEST_F(KivRichEditFindTest, PopupMenuItemsInOrder) {
    TKivRichEdit* r = MakeRich(u"text");
    TMenuItem* items = r->GetRichPopupMenu()->GetItems();
    struct Item {
        const char16_t* caption;
        int tag;
    };
    // Separators carry the caption "-" and tag 0. The other items are tagged 0 to 10 in menu
    // order, and the other checks find items by these tags.
    const Item expected[] = {
        {u"撤销(&U)", 0},
        {u"-", 0},
        {u"剪切(&T)", 1},
        {u"复制(&C)", 2},
        {u"粘贴(&P)", 3},
        {u"删除(&D)", 4},
        {u"-", 0},
        {u"全选(&A)", 5},
        {u"-", 0},
        {u"上标(&R)", 6},
        {u"下标(&W)", 7},
        {u"-", 0},
        {u"从文件装载(&L)...", 8},
        {u"保存到文件(&S)...", 9},
        {u"插入对象(&O)...", 10},
    };
    ASSERT_EQ(items->GetCount(), 15);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(items->GetItems(i)->GetCaption(), expected[i].caption) << i;
        EXPECT_EQ(items->GetItems(i)->GetTag(), expected[i].tag) << i;
    }
}

// Each row's enabled array is indexed by item tag. Separators are skipped because they also carry
// tag 0.
TEST_F(KivRichEditFindTest, PopupInitEnableTable) {
    struct Case {
        const char* name;
        const char16_t* text;
        int selStart, selEnd;
        bool clipboardText;
        // Enabled state by tag 0..10.
        bool enabled[11];
    };
    // An empty control enables only load (8) and insert object (10). A selection enables cut,
    // copy, delete, select all, superscript, subscript and save. Paste (3) turns on only in the
    // row with clipboard text. Undo (0) stays off in every row because nothing has been done yet.
    const Case cases[] = {
        {"empty control",
         u"",
         0,
         0,
         false,
         {false, false, false, false, false, false, false, false, true, false, true}},
        {"a selection",
         u"hello",
         1,
         3,
         false,
         {false, true, true, false, true, true, true, true, true, true, true}},
        {"clipboard with text",
         u"hello",
         2,
         2,
         true,
         {false, false, false, true, false, true, false, false, true, true, true}},
    };
    for (const Case& c : cases) {
        // The clipboard is cleared for every row, so the paste state depends on that row's
        // clipboardText alone.
        Clipboard().Clear();
        if (c.clipboardText) Clipboard().SetAsText(u"pasted");
        TKivRichEdit* r = MakeRich(c.text);
        r->SetSelection(c.selStart, c.selEnd, false);
        TPopupRichMenu* menu = r->GetRichPopupMenu();
        // The enabled states are set only when Init runs, so it must come before they are read.
        menu->Init();
        for (int i = 0; i < menu->GetItems()->GetCount(); ++i) {
            TMenuItem* item = menu->GetItems()->GetItems(i);
            if (item->IsLine()) continue;
            EXPECT_EQ(item->GetEnabled(), c.enabled[item->GetTag()]) << c.name << " tag " << item->GetTag();
        }
        delete r;
    }
}

TEST_F(KivRichEditFindTest, PopupActions) {
    TKivRichEdit* r = MakeRich(u"hello world");
    TPopupRichMenu* menu = r->GetRichPopupMenu();
    // Finds a non-separator item by its tag and clicks it. An unknown tag fails the check.
    auto click = [&](int tag) {
        for (int i = 0; i < menu->GetItems()->GetCount(); ++i)
            if (TMenuItem* item = menu->GetItems()->GetItems(i); !item->IsLine() && item->GetTag() == tag)
                return item->Click();
        FAIL() << "no item " << tag;
    };
    r->SetSelection(0, 6, false);
    // Delete removes "hello " (0..6) and leaves "world". The undo after it brings back the whole
    // text.
    click(4);
    EXPECT_EQ(r->GetText(), u"world");
    click(0);
    EXPECT_EQ(r->GetText(), u"hello world") << "undo";
    click(5);
    EXPECT_EQ(r->GetSelLength(), 11) << "select all";
    // Superscript and subscript are applied to "hello". The second replaces the first rather than
    // adding to it.
    r->SetSelection(0, 5, false);
    click(6);
    EXPECT_EQ(r->GetSelAttributes()->GetSubscriptStyle(), TSubscriptStyle::ssSuperscript);
    click(7);
    EXPECT_EQ(r->GetSelAttributes()->GetSubscriptStyle(), TSubscriptStyle::ssSubscript);
    click(2);
    EXPECT_EQ(Clipboard().GetAsText(), u"hello");
    // Save and load through the dialog service.
    const WideString file = GetTempDir() + u"kiv-rich-popup.rtf";
    DialogService::SetHandler(TCommonDialogKind::Save, [&](TDialogRequest& q) {
        static_cast<TFileDialogData*>(q.Data)->FileName = file;
        return true;
    });
    DialogService::SetHandler(TCommonDialogKind::Open, [&](TDialogRequest& q) {
        static_cast<TFileDialogData*>(q.Data)->FileName = file;
        return true;
    });
    // The save writes "hello world" to the file the Save handler names. Loading after the text was
    // changed must bring the saved text back.
    click(9);
    r->SetText(u"other");
    click(8);
    EXPECT_EQ(r->GetText(), u"hello world");
    DeleteFile(file);
    // Insert object: nothing happens without OLE.
    click(10);
    EXPECT_EQ(r->GetText(), u"hello world");
}

TEST_F(KivRichEditFindTest, RightButtonPopsTheMenuUpAtTheScreenPoint) {
    TKivRichEdit* r = MakeRich(u"");
    bool initialised = false;
    // The chooser runs while the menu is up and returns no item, so nothing is clicked. Item 2
    // being disabled with no selection shows that Init ran before the menu was shown.
    PopupMenuService::SetChooser([&](TPopupMenu* menu, TPoint) {
        initialised = !menu->GetItems()->GetItems(2)->GetEnabled();  // cut: nothing selected
        return nullptr;
    });
    TestInput::Click(r->GetHandle(), TPoint{20, 15}, mbRight);
    ASSERT_EQ(PopupMenuService::Records().size(), 1u);
    EXPECT_EQ(PopupMenuService::Records()[0].Menu, r->GetRichPopupMenu());
    // The menu opens at the click's point, converted from client to screen coordinates.
    EXPECT_EQ(PopupMenuService::Records()[0].Point, r->ClientToScreen(TPoint{20, 15}));
    EXPECT_TRUE(initialised);
}

// ---- Objects ----

TEST_F(KivRichEditFindTest, ObjectOperationsWithoutOle) {
    TKivRichEdit* r = MakeRich(u"text");
    r->SetSelection(0, 2, false);
    // Without OLE the three object dialogs each return false and leave the text and selection as
    // they were.
    EXPECT_FALSE(r->InsertObjectDialog());
    EXPECT_FALSE(r->PasteSpecialDialog());
    EXPECT_FALSE(r->ObjectPropertiesDialog());
    r->CloseObjects();
    r->UpdateHostNames();
    EXPECT_EQ(r->GetText(), u"text");
    EXPECT_EQ(r->GetSelLength(), 2);
    EXPECT_EQ(SendMessage(r->GetHandle(), EM_GETOLEINTERFACE, 0, 0), 0);
    EXPECT_EQ(r->GetPopupMenu(), nullptr);
    TPopupMenu own(nullptr);
    // With no verb menu, the popup menu set on the control is the one read back.
    r->SetPopupMenu(&own);
    EXPECT_EQ(r->GetPopupMenu(), &own) << "no verb menu: the control's own";
    r->SetPopupMenu(nullptr);
    EXPECT_TRUE(r->GetAutoVerbMenu());
    EXPECT_TRUE(r->GetAllowInPlace());
    r->SetTitle(u"Doc");
    r->SetAutoVerbMenu(false);
    r->SetAllowInPlace(false);
    EXPECT_EQ(r->GetTitle(), u"Doc");
    EXPECT_FALSE(r->GetAutoVerbMenu());
    EXPECT_FALSE(r->GetAllowInPlace());
    const HWND before = r->GetHandle();
    // Turning objects off makes the window again. The text must survive the new window.
    r->SetAllowObjects(false);
    EXPECT_FALSE(r->GetAllowObjects());
    EXPECT_NE(r->GetHandle(), before) << "the window was made again";
    EXPECT_EQ(r->GetText(), u"text");
}

}  // namespace
}  // namespace kiv::test
