// The flat edit's own frame (flat at rest, sunken when hovered or focused or
// with Flat false, disabled colours, height from the font, printing), the
// flat combo's border, button glyph and list placing, the list height, and
// the font combo's list of families (each once, with its type bits), its
// reset at a font change and its choice of the first family for a text that
// names none, its rows sized by the glyph or the text, and the first family
// highlighted when it drops down with a family near the top chosen.
#include <gtest/gtest.h>

#include <functional>

#include "controls/KivFlatControls.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/FontFamilies.h"
#include "platform/windows/Forms.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

// These are the font families the combo boxes are fed. Arial appears twice with different
// charsets, so the five entries must fold into four items. Symbol is the only entry with a symbol
// charset.
std::vector<TFontFamilyInfo> Families() {
    TFontFamilyInfo raster{u"Courier", RASTER_FONTTYPE, true, {ANSI_CHARSET}, {}, {}};
    raster.Sizes.push_back(TFontFamilySize{});
    // The raster entry's one size is 13 pixels high. The loop below gives each TrueType entry one
    // size of 16.
    raster.Sizes.back().Metrics.tmHeight = 13;
    TFontFamilyInfo arial{u"Arial", TRUETYPE_FONTTYPE, false, {ANSI_CHARSET}, {}, {}};
    TFontFamilyInfo again{u"Arial", TRUETYPE_FONTTYPE, false, {GB2312_CHARSET}, {}, {}};
    TFontFamilyInfo symbol{u"Symbol", TRUETYPE_FONTTYPE, false, {SYMBOL_CHARSET}, {}, {}};
    TFontFamilyInfo chinese{u"宋体", TRUETYPE_FONTTYPE, false, {GB2312_CHARSET}, {}, {}};
    // The loop works through pointers to the locals. The return then copies them, added sizes
    // included.
    for (TFontFamilyInfo* f : {&arial, &again, &symbol, &chinese}) {
        f->Sizes.push_back(TFontFamilySize{});
        f->Sizes.back().Metrics.tmHeight = 16;
    }
    return {raster, arial, again, symbol, chinese};
}

class FlatControlsTest : public test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // Each combo made in these tests draws its families from Families. TearDown sets an empty
        // source again.
        SetFontFamilySource(Families);
    }
    void TearDown() override {
        SetFontFamilySource({});
        WindowsTest::TearDown();
    }
};

// Px converts a colour, system colours such as clBtnFace included, into the same pixel form that
// RenderedPixel returns, so each comparison is like with like.
std::uint32_t Px(TColor c) { return ColorToPixel(c); }

int TextHeight(TFont* font) {
    // The font is selected into a 1 by 1 image canvas. The height tests compare each control
    // against this text height.
    TImageCanvas measure(1, 1);
    measure.SetFont(font);
    // RequiredState is called before the metrics are read, so they come from the font just set.
    measure.RequiredState();
    TEXTMETRIC tm;
    GetTextMetrics(&measure, tm);
    return tm.tmHeight;
}

class FlatEditTest : public FlatControlsTest {
protected:
    // Focus goes to a plain TEdit, so the flat edit starts neither focused nor hovered, which is
    // the at-rest state. Both edits are owned by the form and freed with it.
    void SetUp() override {
        FlatControlsTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 100, 300, 200);
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(10, 100, 80, 21);
        edit = new TKivFlatEdit(form.get());
        edit->SetParent(form.get());
        // The edit is 80 by 19. The pixel checks use 0..79 and 0..18 as its outer edge.
        edit->SetBounds(10, 10, 80, 19);
        form->Show();
        other->SetFocus();
        Pump();
    }
    // Coordinates are within the edit's whole window, frame included.
    std::uint32_t At(int x, int y) { return RenderedPixel(edit->GetHandle(), x, y); }

    std::unique_ptr<TForm> form;
    TEdit* other = nullptr;
    TKivFlatEdit* edit = nullptr;
};

TEST_F(FlatEditTest, TheFrameIsThreePixelsOfItsOwn) {
    EXPECT_EQ(edit->GetHeight(), 19);
    EXPECT_EQ(edit->GetBorderStyle(), bsNone);
    const TRect c = edit->GetClientRect();
    // The frame takes 3 pixels on each side: 80 - 6 = 74 wide and 19 - 6 = 13 high. The client
    // origin therefore sits at the form's (10+3, 10+3).
    EXPECT_EQ(c.Width(), 80 - 6);
    EXPECT_EQ(c.Height(), 19 - 6);
    EXPECT_EQ(edit->ClientToScreen(TPoint{0, 0}), form->ClientToScreen(TPoint{13, 13}));
}

TEST_F(FlatEditTest, FlatAtRestSunkenWhenHoveredFocusedOrNotFlat) {
    // make drives the edit into one state. sunken chooses which frame pixels are expected.
    struct Case {
        const char* name;
        std::function<void(TKivFlatEdit*)> make;
        bool sunken;
    };
    const Case cases[] = {
        {"at rest", [](TKivFlatEdit*) {}, false},
        {"hovered", [](TKivFlatEdit* e) { e->Perform(CM_MOUSEENTER, 0, 0); }, true},
        {"hovered and left",
         [](TKivFlatEdit* e) {
             e->Perform(CM_MOUSEENTER, 0, 0);
             e->Perform(CM_MOUSELEAVE, 0, 0);
         },
         false},
        {"focused", [](TKivFlatEdit* e) { e->SetFocus(); }, true},
        {"not flat", [](TKivFlatEdit* e) { e->SetFlat(false); }, true},
        {"not flat, left",
         [](TKivFlatEdit* e) {
             e->SetFlat(false);
             e->Perform(CM_MOUSEENTER, 0, 0);
             e->Perform(CM_MOUSELEAVE, 0, 0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(edit);
        // Drawn at once, without waiting for the loop.
        if (c.sunken) {
            EXPECT_EQ(At(0, 0), Px(clBtnShadow));
            EXPECT_EQ(At(79, 18), Px(clBtnHighlight));
            EXPECT_EQ(At(1, 1), Px(clBtnFace));
            EXPECT_EQ(At(78, 17), Px(cl3DLight));
        } else {
            EXPECT_EQ(At(0, 0), Px(clBtnFace));
            EXPECT_EQ(At(79, 18), Px(clBtnFace));
            EXPECT_EQ(At(1, 1), Px(clBtnFace));
        }
        EXPECT_EQ(At(2, 2), Px(clWindow));
        // Back to rest for the next row.
        edit->SetFlat(true);
        edit->Perform(CM_MOUSELEAVE, 0, 0);
        other->SetFocus();
        Pump();
    }
}

TEST_F(FlatEditTest, DisabledIsButtonFace) {
    // Disabling switches the colour property to button face, and enabling switches it back to
    // window. Pixel (5,5) lies inside the client area, so it shows the fill after a Pump.
    edit->SetEnabled(false);
    EXPECT_EQ(edit->GetColor(), clBtnFace);
    Pump();
    EXPECT_EQ(At(0, 0), Px(clBtnFace));
    EXPECT_EQ(At(5, 5), Px(clBtnFace));
    edit->SetEnabled(true);
    Pump();
    EXPECT_EQ(edit->GetColor(), clWindow);
    EXPECT_EQ(At(5, 5), Px(clWindow));
}

TEST_F(FlatEditTest, HeightFollowsTheFont) {
    for (int size : {8, 12, 20}) {
        edit->GetFont()->SetSize(size);
        // The expected height is the text height plus 3 frame pixels per side. A text height of 16
        // gives 22. It is checked right after SetSize, without pumping.
        EXPECT_EQ(edit->GetHeight(), TextHeight(edit->GetFont()) + 6) << size;
    }
}

TEST_F(FlatEditTest, PrintDrawsTheFrameAndTheClientInside) {
    TBitmap picture;
    // The bitmap is filled red first, so any pixel the print leaves untouched stays red.
    picture.SetSize(80, 19);
    TCanvas* dc = picture.Canvas();
    dc->GetBrush()->SetColor(clRed);
    dc->FillRect(Rect(0, 0, 80, 19));
    // The bitmap's canvas is passed where a device context is expected.
    SendMessage(edit->GetHandle(), WM_PRINT, reinterpret_cast<WPARAM>(dc),
                PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    EXPECT_EQ(dc->GetPixel(0, 0), ColorToRGB(clBtnFace));
    EXPECT_EQ(dc->GetPixel(2, 2), clWhite);
    EXPECT_EQ(dc->GetPixel(3, 3), clWhite);    // the client, erased
    // The client spans 3..76 across and 3..15 down, the 74 by 13 area of the frame test.
    EXPECT_EQ(dc->GetPixel(76, 15), clWhite);  // its last pixel
    // Hidden and checked: nothing.
    edit->SetVisible(false);
    dc->GetBrush()->SetColor(clRed);
    dc->FillRect(Rect(0, 0, 80, 19));
    SendMessage(edit->GetHandle(), WM_PRINT, reinterpret_cast<WPARAM>(dc),
                PRF_CHECKVISIBLE | PRF_NONCLIENT | PRF_CLIENT);
    // With PRF_CHECKVISIBLE set on a hidden edit, nothing is drawn and the corner stays red.
    EXPECT_EQ(dc->GetPixel(0, 0), clRed);
}

class FlatComboTest : public FlatControlsTest {
protected:
    void SetUp() override {
        FlatControlsTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 100, 300, 200);
        // No width is set. The tests below rely on the combo coming out 100 wide.
        combo = new TKivFlatComboBox(&*form);
        combo->SetParent(form.get());
        combo->SetLeft(10);
        combo->SetTop(10);
        for (const char16_t* item : {u"one", u"two", u"three"}) combo->GetItems()->Add(item);
        form->Show();
        Pump();
    }
    std::uint32_t At(int x, int y) { return RenderedPixel(combo->GetHandle(), x, y); }

    std::unique_ptr<TForm> form;
    TKivFlatComboBox* combo = nullptr;
};

TEST_F(FlatComboTest, BorderFlatAtRestSunkenWhenHovered) {
    EXPECT_EQ(combo->GetWidth(), 100);
    EXPECT_EQ(At(0, 0), Px(clBtnFace));
    EXPECT_EQ(At(1, 1), Px(clBtnFace));
    combo->Perform(CM_MOUSEENTER, 0, 0);
    // The solid border is on only while the mouse is over the combo, and off again after it
    // leaves.
    EXPECT_TRUE(combo->GetSolidBorder());
    EXPECT_EQ(At(0, 0), Px(clBtnShadow));
    EXPECT_EQ(At(99, combo->GetHeight() - 1), Px(clBtnHighlight));
    combo->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(combo->GetSolidBorder());
    EXPECT_EQ(At(0, 0), Px(clBtnFace));
}

TEST_F(FlatComboTest, TheGlyphIsRowsOfFiveThreeAndOne) {
    const int h = combo->GetHeight();
    // Glyph origin: half the button width rounded to even (6), from the button's left.
    const int x = 6 + 100 - 11 - 4;
    // For example, a height of 22 gives Round(9.0) + 1 = 10.
    const int y = static_cast<int>(Round((h - 4) / 2.0L)) + 1;
    struct Row {
        int dy;
        int from, to;  // black pixels [from, to) relative to x
    };
    // Each row is checked from one pixel left of the glyph to one right of it. Row 0 is black at
    // dx 0..4, row 1 at 1..3 and row 2 at 2 only.
    for (const Row& r : {Row{0, 0, 5}, Row{1, 1, 4}, Row{2, 2, 3}}) {
        for (int dx = -1; dx <= 5; ++dx) {
            const bool black = dx >= r.from && dx < r.to;
            EXPECT_EQ(At(x + dx, y + r.dy) == Px(clBlack), black) << "row " << r.dy << " dx " << dx;
        }
    }
    // Below the single tip pixel the glyph ends, so row 3 is not black.
    EXPECT_NE(At(x + 2, y + 3), Px(clBlack));
}

TEST_F(FlatComboTest, TheListIsOneNarrowerAndDropsUpTwoPixelsHigher) {
    HWND list = combo->GetListControl()->GetHandle();
    combo->SetDroppedDown(true);
    TRect field, r;
    GetWindowRect(combo->GetHandle(), field);
    GetWindowRect(list, r);
    EXPECT_FALSE(combo->GetDroppedUp());
    // Dropped below, the list starts at the field's left and bottom and is 99 wide, one less than
    // the 100-pixel combo.
    EXPECT_EQ(r, Bounds(field.Left, field.Bottom, 99, combo->GetListHeight()));
    combo->SetDroppedDown(false);
    // Near the bottom of the screen the list opens above, 2 pixels higher.
    form->SetTop(1080 - 60);
    Pump();
    combo->SetDroppedDown(true);
    GetWindowRect(combo->GetHandle(), field);
    GetWindowRect(list, r);
    EXPECT_TRUE(combo->GetDroppedUp());
    // Opened above, the list's bottom sits 2 pixels above the field's top.
    EXPECT_EQ(r, Bounds(field.Left, field.Top - combo->GetListHeight() - 2, 99, combo->GetListHeight()));
    combo->SetDroppedDown(false);
}

TEST_F(FlatComboTest, TheListHasARaisedFrameAndScrollsOnlyPastTheFirstPage) {
    HWND list = combo->GetListControl()->GetHandle();
    // The list has a client edge but no WS_BORDER.
    EXPECT_TRUE(GetWindowLong(list, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_FALSE(GetWindowLong(list, GWL_STYLE) & WS_BORDER);
    combo->SetDroppedDown(true);
    Pump();
    TRect r;
    GetWindowRect(list, r);
    // The bottom-right corner shows dark shadow on the outermost pixel and shadow one pixel in.
    // The top left at (1,1) is highlight, which gives a raised frame.
    EXPECT_EQ(RenderedPixel(list, r.Width() - 1, r.Height() - 1), Px(cl3DDkShadow));
    EXPECT_EQ(RenderedPixel(list, r.Width() - 2, r.Height() - 2), Px(clBtnShadow));
    EXPECT_EQ(RenderedPixel(list, 1, 1), Px(clBtnHighlight));
    combo->SetDroppedDown(false);
    // The chosen item within the first page: the list keeps its top.
    for (int i = 0; i < 20; ++i) combo->GetItems()->Add(u"more");
    combo->SetItemIndex(2);
    SendMessage(list, LB_SETTOPINDEX, 5, 0);
    // With item 2 chosen, the request for top index 5 is refused and the top stays 0.
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
    combo->SetItemIndex(12);
    SendMessage(list, LB_SETTOPINDEX, 5, 0);
    // With item 12 chosen, the same request is taken.
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 5);
}

TEST_F(FlatControlsTest, ListHeightFollowsItemsAndDropDownCount) {
    TForm form(nullptr);
    auto* combo = new TKivFlatComboBox(&form);
    combo->SetParent(&form);
    // Four pixels are added to the rows. The visible rows are the item count capped by
    // DropDownCount, with at least one.
    const int h = combo->GetItemHeight();
    // An empty list still has one row: h + 4.
    EXPECT_EQ(combo->GetListHeight(), h + 4);
    for (const char16_t* item : {u"a", u"b", u"c"}) combo->GetItems()->Add(item);
    combo->SetDropDownCount(8);
    EXPECT_EQ(combo->GetListHeight(), 3 * h + 4);
    combo->SetDropDownCount(2);
    EXPECT_EQ(combo->GetListHeight(), 2 * h + 4);
    combo->SetDropDownCount(0);
    // A DropDownCount of 0 also falls back to one row.
    EXPECT_EQ(combo->GetListHeight(), h + 4);
}

TEST_F(FlatControlsTest, FontListHoldsEachFamilyOnceWithItsTypeBits) {
    TForm form(nullptr);
    auto* fonts = new TKivFlatFontComboBox(&form);
    fonts->SetParent(&form);
    fonts->HandleNeeded();
    TStrings* items = fonts->GetItems();
    // Five source entries minus the duplicate Arial leave four items.
    ASSERT_EQ(items->GetCount(), 4);  // sorted, "Arial" once
    struct Case {
        WideString Name;
        std::intptr_t Data;
    };
    // Only Symbol lacks FontItemNotSymbol, which matches its being the only entry with the symbol
    // charset. The raster or TrueType bit comes from each family's type.
    const Case cases[] = {{u"Arial", TRUETYPE_FONTTYPE | FontItemNotSymbol},
                          {u"Courier", RASTER_FONTTYPE | FontItemNotSymbol},
                          {u"Symbol", TRUETYPE_FONTTYPE},
                          {u"宋体", TRUETYPE_FONTTYPE | FontItemNotSymbol}};
    for (const Case& c : cases) {
        const int at = items->IndexOf(c.Name);
        ASSERT_GE(at, 0) << Utf16ToUtf8(c.Name);
        EXPECT_EQ(fonts->GetItemData(at), c.Data) << Utf16ToUtf8(c.Name);
    }
    EXPECT_EQ(fonts->GetDropDownCount(), 12);
    EXPECT_TRUE(fonts->GetReadOnly());
    ASSERT_NE(fonts->GetTrueTypeGlyph(), nullptr);
    EXPECT_EQ(fonts->GetTrueTypeGlyph()->GetWidth(), 15);
    EXPECT_EQ(fonts->GetTrueTypeGlyph()->GetHeight(), 12);
}

TEST_F(FlatControlsTest, AFontChangeRefillsAndATextNamingNoFamilySelectsTheFirst) {
    TForm form(nullptr);
    auto* fonts = new TKivFlatFontComboBox(&form);
    fonts->SetParent(&form);
    fonts->HandleNeeded();
    fonts->SetItemIndex(fonts->GetItems()->IndexOf(u"Symbol"));
    // A new family arrives: the form passes the font change on, the list is
    // refilled and the chosen family stays chosen.
    SetFontFamilySource([] {
        auto list = Families();
        list.push_back(TFontFamilyInfo{u"Zapf", TRUETYPE_FONTTYPE, false, {ANSI_CHARSET}, {}, {}});
        list.back().Sizes.push_back(TFontFamilySize{});
        return list;
    });
    // Changing the source alone, with no Reset, gives the fifth item and keeps Symbol as the text.
    EXPECT_EQ(fonts->GetItems()->GetCount(), 5);
    EXPECT_EQ(fonts->GetText(), u"Symbol");
    // A stored text that names no family: the first family.
    fonts->SetText(u"Nowhere");
    fonts->Reset();
    // The text names no family, so Reset selects index 0. In the sorted list that is Arial, ahead
    // of Courier, Symbol and the CJK name.
    EXPECT_EQ(fonts->GetItemIndex(), 0);
    EXPECT_EQ(fonts->GetText(), u"Arial");
}

// Rows are as tall as the font's text, or the TrueType glyph + 1 when the
// glyph is at least as tall; a font change applies the rule again.
TEST_F(FlatControlsTest, FontComboItemHeightFollowsTheGlyphOrTheText) {
    TForm form(nullptr);
    auto* fonts = new TKivFlatFontComboBox(&form);
    fonts->SetParent(&form);
    fonts->HandleNeeded();
    // With a 12-pixel glyph, for example, a 10-pixel text gives rows of 13, while a 23-pixel text
    // gives rows of 23.
    const int glyph = fonts->GetTrueTypeGlyph()->GetHeight();
    bool glyphRule = false, textRule = false;
    // The sizes end back at a small one after 20, so a change from larger to smaller text must
    // apply the rule again.
    for (int size : {5, 8, 20, 6}) {
        fonts->GetFont()->SetSize(size);
        const int text = TextHeight(fonts->GetFont());
        const bool byGlyph = glyph >= text;
        (byGlyph ? glyphRule : textRule) = true;
        EXPECT_EQ(fonts->GetItemHeight(), byGlyph ? glyph + 1 : text) << "size " << size;
    }
    // The sizes chosen must hit both rules on this machine's fonts; otherwise the check above
    // proves only one.
    EXPECT_TRUE(glyphRule && textRule) << "both rules were exercised";
    // The plain flat combo follows the text alone.
    auto* plain = new TKivFlatComboBox(&form);
    plain->SetParent(&form);
    // At size 5, the plain combo uses the text height even where the font combo would use the
    // glyph.
    plain->GetFont()->SetSize(5);
    EXPECT_EQ(plain->GetItemHeight(), TextHeight(plain->GetFont()));
}

// Opening the list with a family among the first five chosen highlights the
// first family; further down the chosen one stays highlighted.
TEST_F(FlatControlsTest, FontComboDropsDownToTheFirstFamilyNearTheTop) {
    SetFontFamilySource([] {
        std::vector<TFontFamilyInfo> list;
        // The names are already in sorted order, so each family's index is its place in this list.
        for (const char16_t* name : {u"Alpha", u"Beta", u"Gamma", u"Delta", u"Epsilon", u"Zeta", u"Eta"}) {
            list.push_back(TFontFamilyInfo{name, TRUETYPE_FONTTYPE, false, {ANSI_CHARSET}, {}, {}});
            list.back().Sizes.push_back(TFontFamilySize{});
        }
        return list;
    });
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* fonts = new TKivFlatFontComboBox(&form);
    fonts->SetParent(&form);
    form.Show();
    TestInput::Pump();
    ASSERT_EQ(fonts->GetItems()->GetCount(), 7);
    struct Case {
        int chosen;
        int highlighted;
    };
    // -1 is no choice at all, which is also highlighted at index 0. Each case closes the list
    // before the next one opens it.
    for (const Case c : {Case{-1, 0}, Case{3, 0}, Case{4, 0}, Case{5, 5}, Case{6, 6}}) {
        fonts->SetItemIndex(c.chosen);
        fonts->SetDroppedDown(true);
        TestInput::Pump();
        EXPECT_EQ(fonts->GetListControl()->GetItemIndex(), c.highlighted) << "chosen " << c.chosen;
        fonts->SetDroppedDown(false);
        TestInput::Pump();
    }
}

// Loading and a font change keep a stored family chosen; a stored text that
// names no family chooses the first one.
TEST_F(FlatControlsTest, FontComboLoadedOrResetChoosesTheStoredFamilyOrTheFirst) {
    TForm form(nullptr);
    auto* fonts = new TKivFlatFontComboBox(&form);
    fonts->SetParent(&form);
    fonts->HandleNeeded();
    struct Case {
        const char* name;
        const char16_t* stored;
        bool load;
        const char16_t* chosen;
    };
    const Case cases[] = {{"loaded, a family", u"Symbol", true, u"Symbol"},
                          {"loaded, no family", u"Nowhere", true, u"Arial"},
                          {"reset, a family", u"Courier", false, u"Courier"},
                          {"reset, no family", u"", false, u"Arial"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the index first keeps an earlier case's choice from carrying over.
        fonts->SetItemIndex(-1);
        fonts->SetText(c.stored);
        if (c.load)
            fonts->Loaded();
        else
            fonts->Reset();
        EXPECT_EQ(fonts->GetText(), c.chosen);
        EXPECT_EQ(fonts->GetItemIndex(), fonts->GetItems()->IndexOf(c.chosen));
        // Neither Loaded nor Reset adds or drops items: the count stays 4.
        EXPECT_EQ(fonts->GetItems()->GetCount(), 4);
    }
}

}  // namespace
}  // namespace kiv
