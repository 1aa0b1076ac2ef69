// Rich-text cells: the RTF a cell keeps and the plain text read from it, the
// conversions to and from ctRichEdit (cell and column), controls and the
// clipboard, measured heights, the painted RTF probed by pixels, and the
// in-place rich editor (loads the RTF, commits RTF, Esc puts it back, line
// spacing, selection changes reported by the grid).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "grid/KivRichEdit.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

using Log = std::vector<std::string>;

// Entry 1 of the colour table is pure red, and only the run RED uses it (\cf1) in bold. The plain
// text is therefore "plain RED words": the painted RED run shows red pixels, and the runs around
// it show dark ones.
const char* const kBoldRed =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
    "\\f0\\fs20 plain {\\b\\cf1 RED} words}";

// Copies the whole stream from its start, whatever its position. It returns an empty string when
// the cell holds no stream, so a missing stream and an empty one compare the same here.
std::string rtfOf(const TCellInfo* Cell) {
    TMemoryStream* s = Cell->PeekRichText();
    if (!s) return std::string();
    return std::string(reinterpret_cast<const char*>(s->Memory()), static_cast<size_t>(s->GetSize()));
}

// Writing leaves the stream's position at its end, so it is set back to 0 before the cell reads
// it. The temporary stream lives only for this call.
void loadRtf(TCellInfo* Cell, const std::string& Rtf) {
    TMemoryStream s;
    s.Write(Rtf.data(), static_cast<Int64>(Rtf.size()));
    s.SetPosition(0);
    Cell->LoadRichTextFromStream(&s);
}

// TColor keeps red in the low byte, green in the next and blue in the third, so pure red is
// 0x0000FF. The loose limits (red above 180, the others below 90) also catch smoothed letter
// edges.
bool isRed(TColor c) {
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return r > 180 && g < 90 && b < 90;
}
// Dark means all three channels are below 90, which matches black text and its smoothed edges but
// not red or white.
bool isDark(TColor c) {
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return r < 90 && g < 90 && b < 90;
}

// The fixture is a form-hosted 6 x 6 Excel-style grid that edits in place and has
// kgoAutoNextRowCol turned off.
class RichCellsTest : public test::GridTest<> {
protected:
    RichCellsTest() : GridTest(test::GridHost::Form, 600, 400) {}
    void shapeGrid() override {
        grid->SetBounds(0, 0, 560, 360);
        grid->SetGridType(gtExcel);
        grid->SetRows(6);
        grid->SetCols(6);
        TKivGridOptions o = grid->GetOptions();
        grid->SetOptions(o.Include(kgoEditing).Exclude(kgoAutoNextRowCol));
    }
    // Column 1 is widened to 200 and row 1 raised to 40, so cell (1,1) fits its text for the pixel
    // probes. Focus is set and messages pumped before any test sends keys.
    void SetUp() override {
        GridTest::SetUp();
        grid->SetColWidth(1, 200);
        grid->SetRowHeight(1, 40);
        grid->SetFocus();
        TestInput::Pump();
    }
    // The type is set before the RTF is loaded, so the load reaches a cell that is already rich.
    TCellInfo* richCell(const std::string& Rtf = kBoldRed) {
        TCellInfo* cell = grid->Cells(1, 1);
        cell->SetCellType(ctRichEdit);
        loadRtf(cell, Rtf);
        return cell;
    }
    // Sums the in-use flags of a pool's editors. A result of 0 means every editor borrowed for
    // reading, measuring or painting was given back.
    int poolInUse(TObjList* Pool) {
        int n = 0;
        for (int i = 0; i < Pool->GetCount(); ++i) n += static_cast<TBaseRichEdit*>(Pool->Get(i))->GetInUse();
        return n;
    }
    // Each handler appends "Name(row,col)" in the order the grid fires it, and tests compare the
    // whole sequence. The captured name is a string literal, so it outlives the handlers.
    void listen() {
        auto add = [this](const char* name) {
            return [this, name](TObject*, int r, int c) {
                log.push_back(std::string(name) + "(" + std::to_string(r) + "," + std::to_string(c) + ")");
            };
        };
        grid->OnChange = add("Change");
        grid->OnUpdateData = add("UpdateData");
        grid->OnAfterEdit = add("AfterEdit");
    }
    Log log;
};

// ---- Text and conversions ----

TEST_F(RichCellsTest, TheTextOfARichCellIsThePlainTextOfItsRtf) {
    TCellInfo* cell = richCell();
    EXPECT_EQ(cell->GetText(), u"plain RED words");
    // Reading the plain text borrows a scratch editor from the edit pool, and it must be back in
    // the pool afterwards.
    EXPECT_EQ(poolInUse(grid->GetRichEditPool()), 0) << "the scratch editor went back";
    // A text set on a rich cell becomes RTF in the cell's font.
    cell->GetFont()->SetStyle(fsBold);
    cell->SetText(u"new text");
    EXPECT_EQ(cell->GetText(), u"new text");
    EXPECT_NE(rtfOf(cell).find("\\b"), std::string::npos) << rtfOf(cell);
}

TEST_F(RichCellsTest, SetRichTextTakesAnRtfDocumentOrAPlainText) {
    struct Case {
        const char* name;
        WideString input;
        WideString plain;
    };
    // Input starting with {\rtf is parsed, so its braces form groups. Other input is kept as
    // literal text, braces included. Even empty input leaves a stream that starts with {\rtf.
    const Case cases[] = {
        {"document", u"{\\rtf1 one {\\i two}}", u"one two"},
        {"plain", u"just {text}", u"just {text}"},
        {"empty", u"", u""},
    };
    for (const Case& c : cases) {
        // All three cases reuse cell (2,2), and each overwrites the one before it.
        TCellInfo* cell = grid->Cells(2, 2);
        cell->SetCellType(ctRichEdit);
        cell->SetRichText(c.input);
        ASSERT_NE(cell->PeekRichText(), nullptr) << c.name;
        EXPECT_EQ(rtfOf(cell).rfind("{\\rtf", 0), 0u) << c.name;
        EXPECT_EQ(cell->GetText(), c.plain) << c.name;
    }
}

TEST_F(RichCellsTest, TypeChangesConvertBothWays) {
    struct Case {
        const char* name;
        bool viaColumn;
    };
    for (const Case& c : {Case{"cell", false}, Case{"column", true}}) {
        // Each case gets a new grid, so the column conversion does not find the cell already rich
        // from the cell case.
        freshGrid();
        TCellInfo* cell = grid->Cells(1, 3);
        cell->SetText(u"first\r\nsecond");
        cell->GetFont()->SetColor(clRed);
        auto setType = [&](TCellType t) {
            if (c.viaColumn)
                grid->GetColumns(3)->SetCellType(t);
            else
                cell->SetCellType(t);
        };
        setType(ctRichEdit);
        EXPECT_EQ(cell->GetCellType(), ctRichEdit) << c.name;
        EXPECT_EQ(cell->GetText(), u"first\r\nsecond") << c.name;
        // Turning a plain cell rich builds its RTF from the cell's font, so clRed appears as
        // 255,0,0 in the colour table.
        EXPECT_NE(rtfOf(cell).find("\\red255\\green0\\blue0"), std::string::npos)
            << c.name << ": the cell's font colour is the default colour";
        // Reshaped while rich, then back: the text follows the RTF, the RTF goes.
        cell->SetRichText(u"{\\rtf1 rich {\\b only}}");
        setType(ctEdit);
        EXPECT_EQ(cell->GetText(), u"rich only") << c.name;
        // Going back to ctEdit keeps the stream but empties it: its size is 0 and the pointer is
        // not null.
        ASSERT_NE(cell->PeekRichText(), nullptr);
        EXPECT_EQ(cell->PeekRichText()->GetSize(), 0) << c.name;
    }
}

TEST_F(RichCellsTest, ControlsAndStreamsCarryTheRtf) {
    TCellInfo* cell = richCell();
    // A separate editor outside the grid's pools, parented to the grid.
    TKivRichEdit other(nullptr);
    other.SetParent(grid.get());
    cell->SaveRichTextToRichEdit(&other);
    EXPECT_EQ(other.GetText(), u"plain RED words");
    // Italicises characters 0 to 5, "plain", so an \i in the cell's RTF shows that the control's
    // formatting was taken.
    other.SetSelection(0, 5, false);
    other.GetSelAttributes()->SetStyle(fsItalic);
    listen();
    cell->AssignRich(&other);
    EXPECT_TRUE(log.empty()) << "AssignRich is silent";
    EXPECT_NE(rtfOf(cell).find("\\i"), std::string::npos);
    // Unlike AssignRich, this load fires Change and then UpdateData for the cell.
    cell->LoadRichTextFromRichEdit(&other);
    EXPECT_EQ(log, (Log{"Change(1,1)", "UpdateData(1,1)"}));
    // A plain cell keeps what it is given without events.
    log.clear();
    // Cell (2,1) was never made rich, yet it stores the same RTF bytes and fires nothing.
    TCellInfo* plain = grid->Cells(2, 1);
    plain->LoadRichTextFromRichEdit(&other);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(rtfOf(plain), rtfOf(cell));
    // No RTF empties the control.
    TCellInfo* empty = grid->Cells(3, 3);
    // Cell (3,3) has no RTF, so assigning it clears the control. The two null calls after it must
    // simply return.
    empty->AssignToRich(&other);
    EXPECT_EQ(other.GetText(), u"");
    cell->AssignRich(nullptr);
    cell->AssignToRich(nullptr);
}

TEST_F(RichCellsTest, PasteTakesRichContentIntoARichCell) {
    TKivRichEdit source(nullptr);
    source.SetParent(grid.get());
    source.SetText(u"{\\rtf1 {\\b bold} tail}");
    source.SetSelection(0, -1, false);
    // WM_COPY puts the selected rich content on the clipboard, so the paste below can take
    // formatting and not just text.
    SendMessage(source.GetHandle(), WM_COPY, 0, 0);
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetCellType(ctRichEdit);
    cell->PasteFromClipboard();
    EXPECT_EQ(cell->GetText(), u"bold tail");
    EXPECT_NE(rtfOf(cell).find("\\b"), std::string::npos);
    // Plain text on the clipboard: a rich cell takes it as RTF, a text cell as text.
    Clipboard().SetAsText(u"from clipboard");
    cell->PasteFromClipboard();
    EXPECT_EQ(cell->GetText(), u"from clipboard");
    // Cell (2,2) is a text cell, so it takes the clipboard's text and gains no RTF stream.
    TCellInfo* text = grid->Cells(2, 2);
    text->PasteFromClipboard();
    EXPECT_EQ(text->GetText(), u"from clipboard");
    EXPECT_EQ(text->PeekRichText(), nullptr);
    // An empty clipboard leaves the RTF as it was.
    Clipboard().Clear();
    cell->PasteFromClipboard();
    EXPECT_EQ(cell->GetText(), u"from clipboard");
}

// ---- Heights ----

TEST_F(RichCellsTest, HeightFollowsTheLaidOutRtf) {
    // All heights are measured at width 200. Four paragraphs must come out more than 30 pixels
    // taller than one.
    TCellInfo* one = richCell("{\\rtf1 one}");
    const int single = grid->MeasureRichText(1, 1, 200);
    loadRtf(one, "{\\rtf1 one\\par two\\par three\\par four}");
    const int four = grid->MeasureRichText(1, 1, 200);
    EXPECT_GT(four, single + 30) << single << " " << four;
    // \fs72 gives letters 36 points high (sizes are in half-points), so the single line must grow
    // by more than 20 pixels.
    loadRtf(one, "{\\rtf1\\fs72 big}");
    EXPECT_GT(grid->MeasureRichText(1, 1, 200), single + 20);
    EXPECT_EQ(poolInUse(grid->GetRichMeasurePool()), 0);
    // Automatic height of the row.
    one->SetAutoHeight(true);
    loadRtf(one, "{\\rtf1 one\\par two\\par three\\par four}");
    // The automatic row height is the measured RTF height, raised to the grid's default row height
    // when it is smaller.
    EXPECT_EQ(grid->GetRowAutoHeight(1, 1, one->GetText()), std::max(four, grid->GetDefaultRowHeight()));
}

// ---- Painting ----

TEST_F(RichCellsTest, PaintShowsTheFormattedRuns) {
    TCellInfo* cell = richCell();
    cell->SetBackColor(clWhite);
    TCanvas* canvas = grid->GetCanvas();
    // Blue is set here only to show that painting leaves a different font colour behind; the check
    // after the paint expects black.
    canvas->GetFont()->SetColor(clBlue);
    const int mapMode = 8;  // any mode other than MM_TEXT is remembered
    SetMapMode(canvas, mapMode);
    grid->DrawCell(canvas, cell, 0, 0, false, false);
    EXPECT_EQ(GetMapMode(canvas), mapMode) << "the map mode comes back";
    // The map mode is put back to MM_TEXT before the pixel reads, which use the cell rectangle's
    // coordinates.
    SetMapMode(canvas, MM_TEXT);
    const TRect r = grid->GetCellRect(1, 1);
    // Both lefts start at the right edge, so any matching pixel lowers them. A colour that is
    // never found leaves its left at r.Right.
    int red = 0, dark = 0, redLeft = r.Right, darkLeft = r.Right;
    for (int y = r.Top + 1; y < r.Bottom; ++y)
        for (int x = r.Left + 1; x < r.Right; ++x) {
            const TColor p = canvas->GetPixel(x, y);
            if (isRed(p)) ++red, redLeft = std::min(redLeft, x);
            if (isDark(p)) ++dark, darkLeft = std::min(darkLeft, x);
        }
    EXPECT_GT(red, 10) << "the bold red run";
    EXPECT_GT(dark, 10) << "the plain runs";
    // In kBoldRed the dark "plain" comes before the red "RED", so the first dark column lies left
    // of the first red one.
    EXPECT_LT(darkLeft, redLeft) << "'plain' comes before 'RED'";
    EXPECT_GE(darkLeft, r.Left + cell->GetTextLMargin()) << "inside the text margins";
    EXPECT_EQ(canvas->GetFont()->GetColor(), clBlack);
    EXPECT_EQ(poolInUse(grid->GetRichEditPool()), 0);
    // Nothing is drawn outside the cell.
    const TRect below = grid->GetCellRect(2, 1);
    // Samples every third pixel three rows into cell (2,1). Any red there would mean the RTF was
    // painted past row 1's bottom.
    for (int x = below.Left + 1; x < below.Right; x += 3)
        EXPECT_FALSE(isRed(canvas->GetPixel(x, below.Top + 3)));
}

TEST_F(RichCellsTest, RepaintsDrawTheKeptLayoutUntilTheTextChanges) {
    // A rich cell was read into an editor and laid out again at every paint
    // (a 20,000-letter paragraph took 2.4 s at each).  A repaint of an
    // unchanged cell reads nothing now; a change shows at the next paint.
    TCellInfo* cell = richCell();
    cell->SetBackColor(clWhite);
    TCanvas* canvas = grid->GetCanvas();
    const TRect r = grid->GetCellRect(1, 1);
    const auto count = [&](bool (*is)(TColor)) {
        int n = 0;
        for (int y = r.Top + 1; y < r.Bottom; ++y)
            for (int x = r.Left + 1; x < r.Right; ++x) n += is(canvas->GetPixel(x, y));
        return n;
    };
    // Collects the document revision of each pooled editor. An unchanged vector after the second
    // paint means no pooled editor loaded the cell again.
    const auto revisions = [&] {
        std::vector<std::uint64_t> v;
        TObjList* pool = grid->GetRichEditPool();
        for (int i = 0; i < pool->GetCount(); ++i)
            v.push_back(static_cast<TBaseRichEdit*>(pool->Get(i))->Document().Revision());
        return v;
    };
    grid->DrawCell(canvas, cell, 0, 0, false, false);
    EXPECT_GT(count(isRed), 10);
    const std::vector<std::uint64_t> before = revisions();
    grid->DrawCell(canvas, cell, 0, 0, false, false);
    EXPECT_EQ(revisions(), before) << "no editor read the unchanged cell";
    EXPECT_GT(count(isRed), 10) << "and it shows as before";

    // A new stream without red must replace the kept layout at the next paint. So must
    // SetRichText, further on.
    loadRtf(cell, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 dark words only}");
    grid->DrawCell(canvas, cell, 0, 0, false, false);
    EXPECT_EQ(count(isRed), 0) << "the old text is gone";
    EXPECT_GT(count(isDark), 10) << "the new text shows";
    cell->SetRichText(u"{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1 RED AGAIN}");
    grid->DrawCell(canvas, cell, 0, 0, false, false);
    EXPECT_GT(count(isRed), 10) << "as does a text set in place";
}

// ---- The in-place editor ----

TEST_F(RichCellsTest, BaseEditorIsTheRichEditControl) {
    // The measure pool hands out TKivRichEdit and the edit pool hands out TInplaceRichEdit. Each
    // editor is released back after use.
    TBaseRichEdit* measure = grid->GetRichEdt(grid->GetRichMeasurePool(), 3);
    EXPECT_NE(dynamic_cast<TKivRichEdit*>(measure), nullptr);
    measure->SetWidth(100);
    measure->SetText(u"a");
    const int one = grid->GetRTFHeight(measure);
    measure->SetText(u"a\r\nb\r\nc");
    // GetRTFHeight grows with the number of lines: three lines measure taller than one.
    EXPECT_GT(grid->GetRTFHeight(measure), one);
    grid->ReleaseRichEdt(measure);
    TBaseRichEdit* painter = grid->GetRichEdt(grid->GetRichEditPool(), 5);
    EXPECT_NE(dynamic_cast<TInplaceRichEdit*>(painter), nullptr);
    grid->ReleaseRichEdt(painter);
}

TEST_F(RichCellsTest, EditorLoadsAndCommitsRtf) {
    TCellInfo* cell = richCell();
    grid->SetFocusCell(1, 1);
    TestInput::KeyPress(VK_F2);
    ASSERT_TRUE(grid->GetEditorMode());
    EXPECT_EQ(grid->GetEditControlType(), ectRichEdit);
    TInplaceRichEdit* editor = grid->GetRichEdit();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetText(), u"plain RED words");
    // Offset 7 falls between R and E in "plain RED words", inside the bold run, so bold here
    // proves the RTF was loaded and not just the text.
    editor->SetSelection(7, 7, false);
    EXPECT_TRUE(editor->GetSelAttributes()->GetStyle() & fsBold) << "the RTF was loaded";
    EXPECT_EQ(GetFocus(), editor->GetHandle());
    EXPECT_EQ(cell->GetText(), u"plain RED words");
    listen();
    editor->SetSelection(0, 0, false);
    TestInput::TypeText(u"X");
    // Typing reports only Change while the editor is open. UpdateData and AfterEdit come when
    // HideEditor commits.
    EXPECT_EQ(log, Log{"Change(1,1)"}) << "a live update";
    EXPECT_EQ(cell->GetText(), u"Xplain RED words") << "the open editor's text";
    log.clear();
    grid->HideEditor();
    EXPECT_EQ(log, (Log{"UpdateData(1,1)", "AfterEdit(1,1)"}));
    EXPECT_EQ(cell->GetText(), u"Xplain RED words");
    EXPECT_NE(rtfOf(cell).find("\\b"), std::string::npos) << "the formatting stays";
    EXPECT_FALSE(editor->IsShown());
}

TEST_F(RichCellsTest, EnterAndArrowsStayInsideTheEditor) {
    TCellInfo* cell = richCell("{\\rtf1 ab}");
    grid->SetFocusCell(1, 1);
    TestInput::KeyPress(VK_F2);
    ASSERT_TRUE(grid->GetEditorMode());
    // Enter inserts a line break in the editor and does not leave it.
    TestInput::KeyPress(VK_RETURN);
    TestInput::TypeText(u"c");
    EXPECT_TRUE(grid->GetEditorMode()) << "Enter types a line break";
    EXPECT_EQ(grid->GetRichEdit()->GetText(), u"ab\r\nc");
    TestInput::KeyPress(VK_UP);
    TestInput::KeyPress(VK_DOWN);
    EXPECT_TRUE(grid->GetEditorMode());
    EXPECT_EQ(grid->GetRealRow(), 1) << "Up and Down stay inside";
    // Tab commits the text and moves to column 2.
    TestInput::KeyPress(VK_TAB);
    EXPECT_EQ(grid->GetRealCol(), 2) << "Tab goes to the grid";
    EXPECT_EQ(cell->GetText(), u"ab\r\nc");
}

TEST_F(RichCellsTest, EscPutsTheRtfBack) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetCellType(ctRichEdit);
    // The ASCII bytes of kBoldRed are widened one by one into a WideString.
    cell->SetRichText(WideString(kBoldRed, kBoldRed + std::char_traits<char>::length(kBoldRed)));
    const std::string before = rtfOf(cell);
    grid->SetFocusCell(1, 1);
    // Typing on a focused cell opens the editor and adds the letter after the existing text.
    TestInput::TypeText(u"Z");
    ASSERT_TRUE(grid->GetEditorMode());
    EXPECT_EQ(grid->GetRichEdit()->GetText(), u"plain RED wordsZ") << "typing keeps the text";
    listen();
    TestInput::KeyPress(VK_ESCAPE);
    EXPECT_FALSE(grid->GetEditorMode());
    EXPECT_EQ(cell->GetText(), u"plain RED words");
    EXPECT_EQ(rtfOf(cell), before);
    // Esc restores the RTF byte for byte. The restore fires Change, which is dropped so the check
    // covers only end events.
    std::erase(log, "Change(1,1)");  // the restore itself is a live change
    EXPECT_TRUE(log.empty()) << "nothing changed: no end events " << ::testing::PrintToString(log);
    // An unchanged cell without RTF commits without end events too.
    log.clear();
    // Opening and closing an empty rich cell without typing fires no event at all.
    TCellInfo* empty = grid->Cells(2, 1);
    empty->SetCellType(ctRichEdit);
    grid->SetFocusCell(2, 1);
    TestInput::KeyPress(VK_F2);
    ASSERT_TRUE(grid->GetEditorMode());
    grid->HideEditor();
    EXPECT_EQ(log, Log{}) << ::testing::PrintToString(log);
}

TEST_F(RichCellsTest, NewContentReachesTheOpenEditorAndEscKeepsIt) {
    struct Case {
        const char* name;
        bool viaStream;
    };
    // Content loaded while the editor is open shows in it, and Esc then restores that new content,
    // not what the cell held when the editor opened.
    for (const Case& c : {Case{"stream", true}, Case{"text", false}}) {
        freshGrid();
        grid->SetFocus();
        TCellInfo* cell = richCell();
        grid->SetFocusCell(1, 1);
        TestInput::KeyPress(VK_F2);
        ASSERT_NE(grid->GetRichEdit(), nullptr) << c.name;
        if (c.viaStream)
            loadRtf(cell, "{\\rtf1 loaded {\\i later}}");
        else
            cell->SetText(u"loaded later");
        EXPECT_EQ(grid->GetRichEdit()->GetText(), u"loaded later") << c.name;
        TestInput::TypeText(u"x");
        TestInput::KeyPress(VK_ESCAPE);
        EXPECT_EQ(cell->GetText(), u"loaded later") << c.name << ": Esc puts back the new content";
    }
}

TEST_F(RichCellsTest, LineSpacingReachesTheOpenEditor) {
    grid->SetRTFLineSpace(5);
    richCell();
    grid->SetFocusCell(1, 1);
    TestInput::KeyPress(VK_F2);
    TInplaceRichEdit* editor = grid->GetRichEdit();
    ASSERT_NE(editor, nullptr);
    // Reads only the line-spacing fields of the editor's paragraph format.
    auto spacing = [editor] {
        PARAFORMAT2 format;
        format.dwMask = PFM_LINESPACING;
        SendMessage(editor->GetHandle(), EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
        return std::pair<int, int>(format.bLineSpacingRule, format.dyLineSpacing);
    };
    EXPECT_EQ(spacing(), (std::pair<int, int>(3, 283))) << "placed with the grid's spacing";
    editor->SetSelection(3, 3, false);
    grid->SetRTFLineSpace(10);
    EXPECT_EQ(spacing(), (std::pair<int, int>(3, 567)));
    // A spacing of 0 gives rule 0, single spacing. The caret set at 3 with no selection survives
    // every change.
    grid->SetRTFLineSpace(0);
    EXPECT_EQ(spacing().first, 0) << "no spacing: single";
    EXPECT_EQ(editor->GetSelStart(), 3) << "the caret stays";
    EXPECT_EQ(editor->GetSelLength(), 0);
}

TEST_F(RichCellsTest, AdaptersTakeAndLetGoOfTheEditor) {
    struct Adapter : IRichEditAdapter {
        Log* out;
        const char* name;
        Adapter(Log* Out, const char* Name) : out(Out), name(Name) {}
        void AttachRichEdit(TInplaceRichEdit*) override { out->push_back(std::string("attach ") + name); }
        void DetachRichEdit(TInplaceRichEdit*) override { out->push_back(std::string("detach ") + name); }
    };
    {
        TInplaceRichEdit editor(nullptr);
        editor.SetRichEditAdapter(std::make_shared<Adapter>(&log, "a"));
        editor.SetRichEditAdapter(std::make_shared<Adapter>(&log, "b"));
    }
    EXPECT_EQ(log, (Log{"attach a", "detach a", "attach b", "detach b"}));
}

TEST_F(RichCellsTest, SelectionChangesReachTheGridsEvent) {
    richCell();
    int changes = 0;
    grid->OnRichEditSelectionChange = [&](TObject* Sender) {
        // The grid's event gets the grid as sender, not the editor.
        EXPECT_EQ(Sender, grid.get());
        ++changes;
    };
    grid->SetFocusCell(1, 1);
    TestInput::KeyPress(VK_F2);
    ASSERT_NE(grid->GetRichEdit(), nullptr);
    changes = 0;
    grid->GetRichEdit()->SetSelection(1, 4, false);
    EXPECT_GE(changes, 1);
    // After HideEditor, selection changes are no longer passed on to the grid's event.
    grid->HideEditor();
    changes = 0;
    grid->GetRichEditor()->SetSelection(0, 2, false);
    EXPECT_EQ(changes, 0) << "a closed editor reports nothing";
}

TEST_F(RichCellsTest, TheOpenRichEditorCopiesAndPastesThroughTheGrid) {
    richCell();
    grid->SetFocusCell(1, 1);
    TestInput::KeyPress(VK_F2);
    TInplaceRichEdit* editor = grid->GetRichEdit();
    ASSERT_NE(editor, nullptr);
    editor->SetSelection(0, 5, false);
    // With the editor open and the grid's selection cleared, the grid copies the editor's
    // selection, "plain", and not cell contents.
    grid->ClearSelection();
    grid->CopyToClipBoard();
    EXPECT_EQ(Clipboard().GetAsText(), u"plain");
    Clipboard().SetAsText(u"pasted");
    editor->SetSelection(0, 5, false);
    // The paste replaces the selected "plain" with "pasted" and the editor stays open. Ten
    // characters then read "pasted" plus " RED".
    grid->PasteFromClipBoard(false);
    EXPECT_TRUE(grid->GetEditorMode());
    EXPECT_EQ(editor->GetTextRange(0, 10), u"pasted RED");
}

}  // namespace
}  // namespace kiv
