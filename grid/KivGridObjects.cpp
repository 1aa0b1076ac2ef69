// TCustomKivGrid: the objects placed on its cells.  Three lists: OLE
// containers (owned by the grid as components), user-control anchors (the
// controls stay the application's) and chart anchors (each chart wrapper
// reached through its window's back reference, freed with its anchor).
//
// Sections: helpers, OLE objects, user controls, charts, names, keeping in
// place (UpdateControlPos, Update*, EndUpdate*, ControlChange), controls
// arriving and leaving (CM_CONTROLCHANGE, Notification), clearing.
#include <algorithm>

#include "content/InnerControl.h"
#include "content/KivChart.h"
#include "editing/InplaceEditor.h"
#include "editing/InplaceMemo.h"
#include "grid/KivGrid.h"
#include "grid/KivRichEdit.h"
#include "model/CellInfo.h"
#include "model/Messages.h"
#include "platform/core/ScopedValue.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv {

// ---- Helpers ----

namespace {

// List items are kept as window-control pointers (the OLE list) or anchors,
// so that a dying control is found by its address alone.
TKivOleContainer* oleAt(const TObjList& list, int i) {
    // The list holds each container as a TWinControl pointer, the form it was added in, so the
    // read goes back through that type before narrowing; FindOleObject compares these raw entries
    // with a dying window's address.
    return static_cast<TKivOleContainer*>(static_cast<TWinControl*>(list.Get(i)));
}
TInnerControl* anchorAt(const TObjList& list, int i) { return static_cast<TInnerControl*>(list.Get(i)); }

// The wrapper is found through the anchor's window: only a TNewChart window carries the KivChart
// back reference set by InsertChart, so any other control, or a null anchor, gives null.
TKivChart* chartOf(const TInnerControl* anchor) {
    if (!anchor) return nullptr;
    auto* window = dynamic_cast<TNewChart*>(anchor->Control);
    return window ? window->KivChart : nullptr;
}

// A null control or one without a window handle counts as unfocused, so Focused is asked only of a
// live window.
bool hasFocus(TWinControl* control) { return control && control->HandleAllocated() && control->Focused(); }

// Strict comparisons: rectangles that merely share an edge do not meet, e.g. a.Right = 10 and
// b.Left = 10 give 10 < 10, false.
bool intersects(const TRect& a, const TRect& b) {
    return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) &&
           std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

}  // namespace

// The cell rectangle that objects are placed against; the Update* methods use the focus cell's one
// as the area to test for overlap.
TRect TCustomKivGrid::GetObjectAnchorRect(int Row, int Col) { return cellObjectRect(Row, Col); }

bool TCustomKivGrid::IsFocusable(TWinControl* AControl) const { return AControl && CanFocusControl(AControl); }

// Called as an object leaves, so focus does not stay on a window that is unlisted or about to go:
// the grid takes it back, but only when it can be focused itself.
void TCustomKivGrid::dropFocusTo(TWinControl* AControl) {
    if (hasFocus(AControl) && CanFocusControl(this)) SetFocus();
}

// A taken name: the message (unless this is the stream's scratch grid) and true.
bool TCustomKivGrid::refuseObjectName(const WideString& AName) {
    // Returns true when the name is taken; an empty name is never refused, and ValidateName
    // answers true for a name in use.
    if (AName.empty() || !ValidateName(this, AName)) return false;
    if (!FQuietObjectNames)
        MessageBox(Format(LoadResString(SDuplicateOleName), {AName}), LoadResString(SErrorCaption), 0x40);
    return true;
}

// ---- OLE objects ----

TKivOleContainer* TCustomKivGrid::insertOle(int ARow, int ACol, TPoint Offset, const WideString& AName,
                                            bool ShowDialog) {
    // The name is checked before anything is made, so a refused name creates no container.
    if (refuseObjectName(AName)) return nullptr;
    // Held in a unique_ptr until listed, so a cancelled dialog frees the container, which is not
    // in FOleObjects yet and needs no unlisting.
    auto made = std::make_unique<TKivOleContainer>(this);
    if (!AName.empty()) made->SetName(AName);
    made->Grid = this;
    made->Row = ARow;
    made->Col = ACol;
    made->OffsetX = Offset.X;
    made->OffsetY = Offset.Y;
    // Kept hidden while it is parented and placed; it is shown only once the object is accepted.
    made->SetVisible(false);
    {
        // With FObjectInserting raised, the control-change message that parenting brings does not
        // take the container for a user control; the scope restores the flag afterwards.
        TScopedValue inserting(FObjectInserting, true);
        made->SetParent(this);
    }
    made->SetCtl3D(false);
    // Placed only after Row, Col, offsets and parent are set, since the position is worked out
    // from them.
    made->SetPosition();
    // There is no insert-object dialog here: it answers cancelled, and the
    // container goes.
    if (ShowDialog && !made->InsertObjectDialog()) return nullptr;
    made->SetVisible(true);
    TKivOleContainer* container = made.release();
    // Listed as a TWinControl pointer, matching oleAt and FindOleObject.
    FOleObjects->Add(static_cast<TWinControl*>(container));
    return container;
}

TKivOleContainer* TCustomKivGrid::InsertOleObject(int ARow, int ACol, const WideString& AName, bool ShowDialog) {
    // A zero offset puts the container at its cell's anchor point.
    return insertOle(ARow, ACol, TPoint{}, AName, ShowDialog);
}

TKivOleContainer* TCustomKivGrid::InsertOleObjectByPos(int X, int Y, const WideString& AName, bool ShowDialog) {
    int row = -1, col = -1;
    TPoint offset;
    // When no cell lies under (X, Y) the offset falls back to zero, and row and col go on as
    // CellAt left them, from a start of -1.
    if (!anchoring::CellAt(*this, TPoint{X, Y}, row, col, offset)) offset = TPoint{};
    return insertOle(row, col, offset, AName, ShowDialog);
}

TKivOleContainer* TCustomKivGrid::GetOleObject(int Index) const {
    // An index outside [0, count) gives null instead of reading the list.
    if (Index < 0 || Index >= FOleObjects->GetCount()) return nullptr;
    return oleAt(*FOleObjects, Index);
}

TKivOleContainer* TCustomKivGrid::GetOleObject(const WideString& Name) const {
    // Searched from the last entry, so when two names match without regard to case the most
    // recently inserted container is found.
    for (int i = FOleObjects->GetCount() - 1; i >= 0; --i)
        if (AnsiSameText(oleAt(*FOleObjects, i)->GetName(), Name)) return oleAt(*FOleObjects, i);
    return nullptr;
}

int TCustomKivGrid::GetOleObjectCount() const { return FOleObjects->GetCount(); }

void TCustomKivGrid::DeleteOleObject(int Index) {
    if (Index < 0 || Index >= FOleObjects->GetCount()) return;
    TKivOleContainer* container = oleAt(*FOleObjects, Index);
    // Unlisted before it is freed, so the control-change message and Notification raised by the
    // deletion find nothing to remove again.
    FOleObjects->Delete(Index);
    dropFocusTo(container);
    delete container;
}

void TCustomKivGrid::DeleteOleObject(const WideString& Name) {
    // Only the last matching container goes; earlier ones with the same name stay.
    for (int i = FOleObjects->GetCount() - 1; i >= 0; --i) {
        if (AnsiSameText(oleAt(*FOleObjects, i)->GetName(), Name)) {
            DeleteOleObject(i);
            return;
        }
    }
}

int TCustomKivGrid::FindOleObject(TWinControl* AControl) const {
    for (int i = FOleObjects->GetCount() - 1; i >= 0; --i)
        if (FOleObjects->Get(i) == AControl) return i;
    return -1;
}

TKivOleContainer* TCustomKivGrid::ActivedOleObject() const { return GetOleObject(ActivedOleObject2()); }

int TCustomKivGrid::ActivedOleObject2() const {
    // The first container in list order that holds focus wins; none gives -1, which the getter
    // turns into null.
    for (int i = 0; i < FOleObjects->GetCount(); ++i)
        if (hasFocus(oleAt(*FOleObjects, i))) return i;
    return -1;
}

// ---- User controls ----

void TCustomKivGrid::InsertUserControl(TWinControl* AControl, int ARow, int ACol, bool AFixed) {
    if (!AControl) return;
    // An already listed control gets no second anchor: only its Fixed flag is updated and it is
    // moved.
    const int index = FindUserControl(AControl);
    if (index < 0) {
        auto anchor = std::make_unique<TInnerControl>(this, AControl, ARow, ACol);
        anchor->Fixed = AFixed;
        FUserControls->Add(anchor.release());
        return;
    }
    anchorAt(*FUserControls, index)->Fixed = AFixed;
    // An invalid row or column moves the control to (0, 0); otherwise it goes to the cell anchor's
    // top-left, and moveAnchored then works the row and column out again from that pixel position.
    const TRect r = ErrorRowCol(ARow, ACol) ? TRect{} : GetObjectAnchorRect(ARow, ACol);
    SetUserControlPos(AControl, r.Left, r.Top);
}

void TCustomKivGrid::InsertUserControlByPos(TWinControl* AControl, int X, int Y, bool AFixed) {
    if (!AControl) return;
    const int index = FindUserControl(AControl);
    if (index < 0) {
        auto anchor = std::make_unique<TInnerControl>(this, AControl, TPoint{X, Y});
        anchor->Fixed = AFixed;
        FUserControls->Add(anchor.release());
        return;
    }
    anchorAt(*FUserControls, index)->Fixed = AFixed;
    // As above, the control is moved and re-anchored from the pixel position.
    SetUserControlPos(AControl, X, Y);
}

// The anchor's control to (X, Y), keeping its size, then anchored there.
void TCustomKivGrid::moveAnchored(TInnerControl* Anchor, int X, int Y) {
    RestoreFocus();
    {
        // Updating is raised only around SetBounds; the anchor's row, column and offsets are set
        // explicitly below.
        TScopedValue updating(Anchor->Updating, true);
        Anchor->Control->SetBounds(X, Y, Anchor->Control->GetWidth(), Anchor->Control->GetHeight());
    }
    TPoint offset;
    // CellAt writes the row and column straight into the anchor; on a miss the anchor is left on
    // no cell (-1, -1) with its offsets unchanged.
    if (anchoring::CellAt(*this, TPoint{X, Y}, Anchor->Row, Anchor->Col, offset)) {
        Anchor->OffsetX = offset.X;
        Anchor->OffsetY = offset.Y;
    } else {
        Anchor->Row = Anchor->Col = -1;
    }
}

void TCustomKivGrid::SetUserControlPos(TWinControl* AControl, int X, int Y) {
    // Every anchor of this control is moved, not just the first one found.
    for (int i = 0; i < FUserControls->GetCount(); ++i)
        if (anchorAt(*FUserControls, i)->Control == AControl) moveAnchored(anchorAt(*FUserControls, i), X, Y);
}

void TCustomKivGrid::FixUserControl(TWinControl* AControl, bool AFixed) {
    const int index = FindUserControl(AControl);
    if (index >= 0) anchorAt(*FUserControls, index)->Fixed = AFixed;
}

void TCustomKivGrid::FixUserControl(int Index, bool AFixed) {
    if (TInnerControl* anchor = GetUserControlAnchor(Index)) anchor->Fixed = AFixed;
}

TWinControl* TCustomKivGrid::GetUserControl(int Index) const {
    TInnerControl* anchor = GetUserControlAnchor(Index);
    return anchor ? anchor->Control : nullptr;
}

TInnerControl* TCustomKivGrid::GetUserControlAnchor(int Index) const {
    if (Index < 0 || Index >= FUserControls->GetCount()) return nullptr;
    return anchorAt(*FUserControls, Index);
}

int TCustomKivGrid::GetUserControlCount() const { return FUserControls->GetCount(); }

// Searched from the last entry; returns -1 when the control has no anchor.
int TCustomKivGrid::FindUserControl(TWinControl* AControl) const {
    for (int i = FUserControls->GetCount() - 1; i >= 0; --i)
        if (anchorAt(*FUserControls, i)->Control == AControl) return i;
    return -1;
}

void TCustomKivGrid::RemoveUserControl(TWinControl* AControl) {
    const int index = FindUserControl(AControl);
    if (index < 0) return;
    // Only the anchor is freed; the control itself stays the application's.
    TInnerControl* anchor = anchorAt(*FUserControls, index);
    FUserControls->Delete(index);
    dropFocusTo(AControl);
    delete anchor;
}

TWinControl* TCustomKivGrid::ActivedUserControl() const { return GetUserControl(ActivedUserControl2()); }

int TCustomKivGrid::ActivedUserControl2() const {
    for (int i = 0; i < FUserControls->GetCount(); ++i)
        if (hasFocus(anchorAt(*FUserControls, i)->Control)) return i;
    return -1;
}

void TCustomKivGrid::AddControl(TWinControl* AControl) {
    // Chart windows are refused here: they are listed in FCharts by InsertChart, never as user
    // controls. Any other control is anchored where it stands, not fixed.
    if (!AControl || dynamic_cast<TNewChart*>(AControl)) return;
    InsertUserControlByPos(AControl, AControl->GetLeft(), AControl->GetTop(), false);
}

// ---- Charts ----

TKivChart* TCustomKivGrid::InsertChart(const WideString& AName, int ARow, int ACol, bool AFixed) {
    // A taken name returns null before the wrapper is built.
    if (refuseObjectName(AName)) return nullptr;
    auto chart = std::make_unique<TKivChart>();
    // The back reference lets chartOf reach this wrapper from the anchor's window.
    chart->GetChart()->KivChart = chart.get();
    if (!AName.empty()) chart->GetChart()->SetName(AName);
    auto anchor = std::make_unique<TInnerControl>(this, chart->GetChart(), ARow, ACol);
    anchor->Fixed = AFixed;
    FCharts->Add(anchor.release());
    // The caller gets the wrapper, but DeleteChart and ClearChart free it along with its anchor.
    return chart.release();
}

TKivChart* TCustomKivGrid::InsertChartByPos(const WideString& AName, int X, int Y, bool AFixed) {
    // Same as InsertChart, except the anchor is built from a pixel position instead of a cell.
    if (refuseObjectName(AName)) return nullptr;
    auto chart = std::make_unique<TKivChart>();
    chart->GetChart()->KivChart = chart.get();
    if (!AName.empty()) chart->GetChart()->SetName(AName);
    auto anchor = std::make_unique<TInnerControl>(this, chart->GetChart(), TPoint{X, Y});
    anchor->Fixed = AFixed;
    FCharts->Add(anchor.release());
    return chart.release();
}

TInnerControl* TCustomKivGrid::GetChartAnchor(int Index) const {
    if (Index < 0 || Index >= FCharts->GetCount()) return nullptr;
    return anchorAt(*FCharts, Index);
}

// Null for an index out of range or an anchor whose window is not a chart.
TKivChart* TCustomKivGrid::GetChart(int Index) const { return chartOf(GetChartAnchor(Index)); }

TKivChart* TCustomKivGrid::GetChart(const WideString& Name) const { return GetChart(FindChart(Name)); }

int TCustomKivGrid::GetKivChartCount() const { return FCharts->GetCount(); }

int TCustomKivGrid::FindChart(TKivChart* AChart) const {
    for (int i = FCharts->GetCount() - 1; i >= 0; --i)
        if (AChart && chartOf(anchorAt(*FCharts, i)) == AChart) return i;
    return -1;
}

int TCustomKivGrid::FindChart(const WideString& Name) const {
    // Searched first to last, unlike the OLE name lookup, so with duplicate names the earliest
    // chart is found; null slots are skipped.
    for (int i = 0; i < FCharts->GetCount(); ++i) {
        const TInnerControl* anchor = anchorAt(*FCharts, i);
        if (anchor && AnsiSameText(anchor->Control->GetName(), Name)) return i;
    }
    return -1;
}

// Matches on the window address only, so it works for a window that is being destroyed.
int TCustomKivGrid::FindKivChart(TWinControl* AControl) const {
    for (int i = FCharts->GetCount() - 1; i >= 0; --i) {
        const TInnerControl* anchor = anchorAt(*FCharts, i);
        if (anchor && anchor->Control == AControl) return i;
    }
    return -1;
}

void TCustomKivGrid::SetChartPos(TKivChart* AChart, int X, int Y) {
    for (int i = 0; i < FCharts->GetCount(); ++i)
        if (AChart && chartOf(anchorAt(*FCharts, i)) == AChart) moveAnchored(anchorAt(*FCharts, i), X, Y);
}

void TCustomKivGrid::SetChartPos(const WideString& Name, int X, int Y) {
    // Every chart with a matching name is moved, not just the first.
    for (int i = 0; i < FCharts->GetCount(); ++i) {
        TInnerControl* anchor = anchorAt(*FCharts, i);
        if (anchor && AnsiSameText(anchor->Control->GetName(), Name)) moveAnchored(anchor, X, Y);
    }
}

void TCustomKivGrid::SetChartPos(int Index, int X, int Y) {
    if (TInnerControl* anchor = GetChartAnchor(Index)) moveAnchored(anchor, X, Y);
}

void TCustomKivGrid::FixChart(TKivChart* AChart, bool AFixed) {
    // An unknown chart gives -1, which GetChartAnchor turns into null, so nothing changes.
    if (TInnerControl* anchor = GetChartAnchor(FindChart(AChart))) anchor->Fixed = AFixed;
}

void TCustomKivGrid::FixChart(int Index, bool AFixed) {
    if (TInnerControl* anchor = GetChartAnchor(Index)) anchor->Fixed = AFixed;
}

void TCustomKivGrid::FixChart(const WideString& Name, bool AFixed) {
    if (TInnerControl* anchor = GetChartAnchor(FindChart(Name))) anchor->Fixed = AFixed;
}

void TCustomKivGrid::DeleteChart(int Index) {
    TInnerControl* anchor = GetChartAnchor(Index);
    if (!anchor) return;
    // The wrapper is read through the anchor before the anchor is freed.
    TKivChart* chart = chartOf(anchor);
    // Unlisted first, so the messages raised as the chart window goes do not find the anchor and
    // free it a second time.
    FCharts->Delete(Index);
    dropFocusTo(anchor->Control);
    delete anchor;
    // The wrapper goes last; the anchor that referred to its window is already freed.
    delete chart;
}

void TCustomKivGrid::DeleteChart(const WideString& Name) {
    // Only the last chart whose name matches is deleted.
    for (int i = FCharts->GetCount() - 1; i >= 0; --i) {
        const TInnerControl* anchor = anchorAt(*FCharts, i);
        if (anchor && AnsiSameText(anchor->Control->GetName(), Name)) {
            DeleteChart(i);
            return;
        }
    }
}

void TCustomKivGrid::DeleteChart(TKivChart* AChart) { DeleteChart(FindChart(AChart)); }

TKivChart* TCustomKivGrid::ActivedChart() const { return GetChart(ActivedChart2()); }

int TCustomKivGrid::ActivedChart2() const {
    for (int i = 0; i < FCharts->GetCount(); ++i) {
        const TInnerControl* anchor = anchorAt(*FCharts, i);
        if (anchor && hasFocus(anchor->Control)) return i;
    }
    return -1;
}

// ---- Names ----

// Mended: names compare without regard to case over the whole of Unicode
// (an 8-bit comparison lets names outside the code page collide), and the
// objects on this grid count too, charts included, whose windows belong to
// no owner.
bool TCustomKivGrid::ValidateName(TComponent* AComponent, const WideString& AName) const {
    // Returns true when the name is in use; an empty name never is. The component and each of its
    // owners in turn are checked for an owned component with that name, then this grid's OLE
    // containers, then its charts.
    if (AName.empty()) return false;
    for (TComponent* c = AComponent; c; c = c->GetOwner())
        for (int i = 0; i < c->GetComponentCount(); ++i)
            if (AnsiSameText(c->GetComponents(i)->GetName(), AName)) return true;
    if (GetOleObject(AName)) return true;
    return FindChart(AName) >= 0;
}

// ---- Keeping in place ----

void TCustomKivGrid::UpdateControlPos() {
    // Nothing is moved while the component is loading or being read.
    if (GetComponentState() & (csLoading | csReading)) return;
    // Only FOleObjects is tested; the user-control and chart lists are taken to exist whenever it
    // does.
    if (!FOleObjects) return;
    for (int i = 0; i < FOleObjects->GetCount(); ++i)
        if (oleAt(*FOleObjects, i)->GetParent()) oleAt(*FOleObjects, i)->SetPosition();
    for (int i = 0; i < FUserControls->GetCount(); ++i)
        if (anchorAt(*FUserControls, i)->Control->GetParent()) anchorAt(*FUserControls, i)->SetPosition();
    for (int i = 0; i < FCharts->GetCount(); ++i) {
        TInnerControl* anchor = anchorAt(*FCharts, i);
        if (anchor && anchor->Control->GetParent()) anchor->SetPosition();
    }
}

namespace {

// Repaints each listed control whose bounds meet the focus cell.
template <typename ControlOf>
void refreshOverFocus(const TObjList& list, const TRect& focus, ControlOf controlOf) {
    for (int i = 0; i < list.GetCount(); ++i) {
        // The callback may return null (an emptied chart slot); such entries are skipped.
        TWinControl* control = controlOf(i);
        if (control && intersects(control->GetBoundsRect(), focus)) control->Invalidate();
    }
}

}  // namespace

void TCustomKivGrid::UpdateOle() {
    // Nothing is repainted when the current row or column is out of range.
    if (ErrorRowCol(GetRow(), GetCol())) return;
    refreshOverFocus(*FOleObjects, GetObjectAnchorRect(GetRow(), GetCol()),
                     [&](int i) -> TWinControl* { return oleAt(*FOleObjects, i); });
}

void TCustomKivGrid::UpdateUserControl() {
    if (ErrorRowCol(GetRow(), GetCol())) return;
    const TRect focus = GetObjectAnchorRect(GetRow(), GetCol());
    // User controls and charts both, over the same focus rectangle.
    refreshOverFocus(*FUserControls, focus, [&](int i) { return anchorAt(*FUserControls, i)->Control; });
    refreshOverFocus(*FCharts, focus, [&](int i) -> TWinControl* {
        const TInnerControl* anchor = anchorAt(*FCharts, i);
        return anchor ? anchor->Control : nullptr;
    });
}

void TCustomKivGrid::UpdateChart() {
    if (ErrorRowCol(GetRow(), GetCol())) return;
    refreshOverFocus(*FCharts, GetObjectAnchorRect(GetRow(), GetCol()), [&](int i) -> TWinControl* {
        const TInnerControl* anchor = anchorAt(*FCharts, i);
        return anchor ? anchor->Control : nullptr;
    });
}

namespace {

void redrawOn(TWinControl* control) {
    if (!control) return;
    // WM_SETREDRAW with a nonzero wParam turns redrawing back on; only a window that already has a
    // handle gets it, so none is created here. Invalidate then repaints what was missed.
    if (control->HandleAllocated()) SendMessage(control->GetHandle(), WM_SETREDRAW, 1, 0);
    control->Invalidate();
}

}  // namespace

void TCustomKivGrid::EndUpdateOle() {
    for (int i = 0; i < FOleObjects->GetCount(); ++i) redrawOn(oleAt(*FOleObjects, i));
}

void TCustomKivGrid::EndUpdateUserControl() {
    for (int i = 0; i < FUserControls->GetCount(); ++i) redrawOn(anchorAt(*FUserControls, i)->Control);
}

void TCustomKivGrid::EndUpdateChart() {
    for (int i = 0; i < FCharts->GetCount(); ++i)
        if (const TInnerControl* anchor = anchorAt(*FCharts, i)) redrawOn(anchor->Control);
}

void TCustomKivGrid::ControlChange() {
    // Raised after any control arrives, so a newly parented control does not cover the title
    // panels.
    if (FRowTitlePanel) FRowTitlePanel->BringToFront();
    if (FColTitlePanel) FColTitlePanel->BringToFront();
}

// ---- Controls arriving and leaving ----

void TCustomKivGrid::CMControlChange(TMessage& Message) {
    // Inherited handling runs first, whatever happens below.
    TCustomControl::Dispatch(Message);
    // Ignored while the grid is being destroyed or is in design mode, and before the object lists
    // exist.
    if (FDestroying || (GetComponentState() & csDesigning) || !FOleObjects) return;
    auto* control = reinterpret_cast<TControl*>(Message.WParam);
    // WParam carries the control; a nonzero LParam means it is arriving, zero that it is leaving.
    const bool inserting = Message.LParam != 0;
    auto* windowed = dynamic_cast<TWinControl*>(control);
    if (inserting) {
        // The grid's own windows (title panels, editors, pick lists, rich
        // edits it measures with) are never user controls: every one of them
        // is owned by the grid.
        const bool ours = control->GetOwner() == this || control == FRowTitlePanel || control == FColTitlePanel ||
                          (FEditor && control == static_cast<TControl*>(FEditor)) ||
                          (FRichEditor && control == static_cast<TControl*>(FRichEditor)) ||
                          (FMemoEditor && control == static_cast<TControl*>(FMemoEditor)) ||
                          (FRichEditPool && FRichEditPool->IndexOf(control) >= 0) ||
                          (FRichMeasurePool && FRichMeasurePool->IndexOf(control) >= 0);
        // A container being parented by insertOle (FObjectInserting raised) and a control without
        // a window are left alone; AddControl also turns away chart windows.
        if (!FObjectInserting && windowed && !ours) AddControl(windowed);
        // The title panels come forward after every arrival, adopted or not.
        ControlChange();
        return;
    }
    if (!windowed) return;
    dropFocusTo(windowed);
    // Charts are looked for first, then user controls, then OLE containers; only the anchor is
    // freed, never the leaving control.
    if (const int i = FindKivChart(windowed); i >= 0) {
        TInnerControl* anchor = anchorAt(*FCharts, i);
        FCharts->Delete(i);
        delete anchor;
    } else if (const int u = FindUserControl(windowed); u >= 0) {
        TInnerControl* anchor = anchorAt(*FUserControls, u);
        FUserControls->Delete(u);
        delete anchor;
    } else if (const int o = FindOleObject(windowed); o >= 0) {
        FOleObjects->Delete(o);  // already dying: not freed here
    }
}

// The object branch of Notification: true when the component was an object.
bool TCustomKivGrid::objectRemoved(TComponent* AComponent) {
    // Returns false when the lists do not exist yet or the grid itself is going, so Notification
    // goes on to its other branches.
    if (!FOleObjects || FDestroying) return false;
    auto* windowed = dynamic_cast<TWinControl*>(AComponent);
    if (!windowed) return false;
    // The bounds are read before the object is unlisted, so the area it covered can be repainted
    // afterwards.
    TRect covered;
    bool found = false;
    // OLE containers are looked for first here, the reverse of the order in CMControlChange.
    if (const int o = FindOleObject(windowed); o >= 0) {
        covered = windowed->GetBoundsRect();
        FOleObjects->Delete(o);
        found = true;
    } else if (const int u = FindUserControl(windowed); u >= 0) {
        covered = windowed->GetBoundsRect();
        TInnerControl* anchor = anchorAt(*FUserControls, u);
        FUserControls->Delete(u);
        delete anchor;
        found = true;
    } else if (const int c = FindKivChart(windowed); c >= 0) {
        covered = windowed->GetBoundsRect();
        TInnerControl* anchor = anchorAt(*FCharts, c);
        FCharts->Delete(c);
        delete anchor;
        found = true;
    }
    if (!found) return false;
    dropFocusTo(windowed);
    // Only with a window handle; false leaves the background unerased.
    if (HandleAllocated()) InvalidateRect(GetHandle(), &covered, false);
    return true;
}

// ---- Clearing ----

void TCustomKivGrid::ClearOleObject() {
    // Each freed container leaves the list through the control-change
    // message; last first keeps the remaining indexes valid.
    for (int i = FOleObjects->GetCount() - 1; i >= 0; --i) {
        // A freed container may shrink the list through the message, so an index past the end is
        // skipped.
        if (i >= FOleObjects->GetCount()) continue;
        TKivOleContainer* container = oleAt(*FOleObjects, i);
        delete container;
        // If the message did not unlist it, the same slot is removed here, checked by address so a
        // different entry is never dropped.
        if (i < FOleObjects->GetCount() && FOleObjects->Get(i) == static_cast<TWinControl*>(container))
            FOleObjects->Delete(i);
    }
    FOleObjects->Clear();
}

void TCustomKivGrid::ClearUserControl() {
    // Frees anchors only; the controls remain the application's.
    for (int i = 0; i < FUserControls->GetCount(); ++i) delete anchorAt(*FUserControls, i);
    FUserControls->Clear();
}

void TCustomKivGrid::ClearChart() {
    for (int i = FCharts->GetCount() - 1; i >= 0; --i) {
        TInnerControl* anchor = anchorAt(*FCharts, i);
        // The wrapper is taken from the anchor before the anchor is freed.
        TKivChart* chart = chartOf(anchor);
        delete anchor;
        // The slot is emptied first, so the dying chart window's
        // control-change message does not find it.
        FCharts->Put(i, nullptr);
        delete chart;
    }
    FCharts->Clear();
}

void TCustomKivGrid::releaseOleObjects() {
    // Each container forgets the grid and the list is emptied, but none is freed here.
    for (int i = 0; i < FOleObjects->GetCount(); ++i) oleAt(*FOleObjects, i)->Grid = nullptr;
    FOleObjects->Clear();
}

}  // namespace kiv
