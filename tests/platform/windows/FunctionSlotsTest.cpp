// Function slots and THookClass: a replacement sees every call of a slotted
// function, reaches the function it replaced, and is removed cleanly.
#include <gtest/gtest.h>

#include "WindowsTestUtil.h"
#include "platform/windows/FunctionSlots.h"

namespace kiv::test {
namespace {

THookClass<TGetScrollInfoFn>* gHook = nullptr;
int gCalls = 0;

// Reports nPos + 1000 for every bar, after asking the function it replaced.
bool ShiftedGetScrollInfo(HWND hwnd, int bar, SCROLLINFO& info) {
    ++gCalls;
    // The replacement reaches the function it replaced only through gHook, so a test must set
    // gHook to the live hook before anything calls GetScrollInfo.
    const bool ok = gHook->Original()(hwnd, bar, info);
    info.nPos += 1000;
    return ok;
}

bool OuterGetScrollInfo(HWND hwnd, int, SCROLLINFO& info) {
    // Nothing is forwarded, so while this replacement is on top, Pos() gives -1 whatever hooks lie
    // beneath it.
    info.nPos = -1;
    return hwnd != nullptr;
}

class FunctionSlotsTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        gCalls = 0;
        Wnd = CreateWindowEx(0, u"Recorder", u"", WS_OVERLAPPED | WS_VSCROLL, 0, 0, 100, 100, nullptr,
                             nullptr, nullptr, nullptr);
        SCROLLINFO si;
        // The bar gets a range of 0 to 99, a page of 10 and a position of 7, so the plain function
        // reports 7 and the highest reachable position is 99 - 10 + 1 = 90.
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMax = 99;
        si.nPage = 10;
        si.nPos = 7;
        SetScrollInfo(Wnd, SB_VERT, si, false);
    }
    int Pos() {
        SCROLLINFO si;
        si.fMask = SIF_POS;
        GetScrollInfo(Wnd, SB_VERT, si);
        return si.nPos;
    }
    HWND Wnd = nullptr;
};

TEST_F(FunctionSlotsTest, HookSeesEveryCallUntilRestoredAndWritesOnce) {
    const unsigned writes = GetScrollInfoSlot.Writes();
    {
        THookClass<TGetScrollInfoFn> hook(GetScrollInfoSlot, ShiftedGetScrollInfo);
        gHook = &hook;
        EXPECT_TRUE(hook.GetHooked());
        // 7 from the plain function plus the 1000 the replacement adds.
        EXPECT_EQ(Pos(), 1007);  // the replacement ran and called the plain function
        EXPECT_EQ(gCalls, 1);
        // Restore and Change are each called twice so that the repeats are shown to write nothing:
        // only the first of each counts toward the three writes below.
        hook.Restore();
        hook.Restore();
        EXPECT_FALSE(hook.GetHooked());
        EXPECT_EQ(Pos(), 7);
        hook.Change();
        hook.Change();
        EXPECT_EQ(Pos(), 1007);
        EXPECT_EQ(GetScrollInfoSlot.Writes() - writes, 3u);  // install, one restore, one change
    }
    gHook = nullptr;
    EXPECT_EQ(GetScrollInfoSlot.Get(), GetScrollInfoSlot.Plain());  // destruction restored
    EXPECT_EQ(Pos(), 7);
}

TEST_F(FunctionSlotsTest, StackedHooksComeOffInReverseOrder) {
    auto first = std::make_unique<THookClass<TGetScrollInfoFn>>(GetScrollInfoSlot, ShiftedGetScrollInfo);
    gHook = first.get();
    {
        THookClass<TGetScrollInfoFn> outer(GetScrollInfoSlot, OuterGetScrollInfo);
        // Installing a hook on a slot that already holds one makes the earlier replacement its
        // Original, so calls run outer, then ShiftedGetScrollInfo, then the plain function.
        EXPECT_EQ(outer.Original(), ShiftedGetScrollInfo);
        EXPECT_EQ(Pos(), -1);
        // The inner hook cannot take itself out from under the outer one.
        first->Restore();
        EXPECT_TRUE(first->GetHooked());
        EXPECT_EQ(Pos(), -1);
    }
    // Destroying outer puts ShiftedGetScrollInfo back in the slot, and it still forwards: 7 +
    // 1000.
    EXPECT_EQ(Pos(), 1007);
    first.reset();
    gHook = nullptr;
    EXPECT_EQ(Pos(), 7);
}

TEST_F(FunctionSlotsTest, EverySlottedFunctionGoesThroughItsSlot) {
    // The lambdas capture nothing so they can stand as function pointers, which is why the counter
    // they share is static and reset by hand.
    static int seen = 0;
    seen = 0;
    THookClass<TSetScrollPosFn> setPos(SetScrollPosSlot, [](HWND, int, int, bool) { return ++seen; });
    THookClass<TSetWindowPosFn> setWindowPos(SetWindowPosSlot,
                                             [](HWND, HWND, int, int, int, int, UINT) { return ++seen > 0; });
    THookClass<TShowWindowFn> show(ShowWindowSlot, [](HWND, int) { return ++seen > 0; });
    THookClass<TSetScrollInfoFn> setInfo(SetScrollInfoSlot,
                                         [](HWND, int, const SCROLLINFO&, bool) { return ++seen; });
    SetScrollPos(Wnd, SB_VERT, 3, false);
    SetWindowPos(Wnd, nullptr, 1, 1, 1, 1, 0);
    ShowWindow(Wnd, SW_SHOW);
    SetScrollInfo(Wnd, SB_VERT, SCROLLINFO{}, false);
    EXPECT_EQ(seen, 4);
    // None of the four replacements forwards, so the SetScrollPos to 3 and the SetScrollInfo never
    // reach the bar.
    EXPECT_EQ(Pos(), 7);  // nothing reached the plain functions
}

TEST_F(FunctionSlotsTest, FlatScrollBarFunctionsActAsThePlainOnes) {
    EXPECT_EQ(FlatSB_GetScrollPos(Wnd, SB_VERT), 7);
    // The call returns the previous position, 7, and the 500 it asks for is held to 90.
    EXPECT_EQ(FlatSB_SetScrollPos(Wnd, SB_VERT, 500, false), 7);
    EXPECT_EQ(FlatSB_GetScrollPos(Wnd, SB_VERT), 90);  // clamped to max - page + 1
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = 12;
    FlatSB_SetScrollInfo(Wnd, SB_VERT, si, false);
    si.fMask = SIF_ALL;
    ASSERT_TRUE(FlatSB_GetScrollInfo(Wnd, SB_VERT, si));
    EXPECT_EQ(si.nPos, 12);
    EXPECT_EQ(si.nMax, 99);
}

}  // namespace
}  // namespace kiv::test
