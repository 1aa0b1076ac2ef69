// TCustomKivGrid: cell formulas.  A formula body is compiled once per text
// (dataops/FormulaScanner: its pieces become the slots of an evaluator
// program) and calculated with the current values of the cells it reads.
//
//   ---- Where values come from ----  hidden, covered and group positions,
//                                     a cell's value, ranges and "Above"
//   ---- Evaluation ----              EvaluateFormula without recursion: the
//                                     formula cells a formula reads are
//                                     evaluated first from an explicit stack
//   ---- The formula-cell list ----   AddFormulaCell, DeleteFormulaCell
//   ---- References ----              GetFormulaCellList, Add/Delete-
//                                     FormulaCellList (the dependant index)
//   ---- Recalculation ----           UpdateFormulaFromCell (depth first on
//                                     an explicit stack), UpdateFormula
//   ---- Rows and columns moved ----  ResetFormula, and a sorted row's
//                                     own references (rewriteRowReferences)
//   ---- Names ----                   CellByName, ColumnByName
//
// A referenced cell reaches the evaluator as a value (a number at full
// precision, or a text), never as text spliced into the formula, so quotes,
// "&", ":" or "," inside a cell change nothing.
#include <algorithm>
#include <climits>
#include <vector>

#include "dataops/FormulaScanner.h"
#include "grid/KivGrid.h"
#include "grid/NumberText.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "model/Utils.h"
#include "platform/core/ScopedValue.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv {

// ---- Where values come from ----

namespace {

// A cell object as a key of the set of cells under evaluation.
TCellKey cellKeyOf(const TCellInfo* Cell) { return reinterpret_cast<std::uintptr_t>(Cell); }

bool isFormulaCell(const TCellInfo* Cell, const WideString& Text) {
    return IsFormulaText(Text) && Cell->GetCellType() != ctRichEdit;
}

// The cell's current text, without a copy where it is the stored one.
const WideString& textOf(const TCellInfo* Cell, WideString& Scratch) {
    if (const WideString* stored = Cell->PeekText()) return *stored;
    Scratch = Cell->GetText();
    return Scratch;
}

// What a position of the sheet contributes.
enum class Use { Nothing, Cell, Empty };

// Asks for a cell object's first two cache lines ahead of its use: a range
// walks its rows in order, but their cells lie anywhere in memory once rows
// have been sorted or grouped, and a footer over a long range would
// otherwise wait on memory at every cell.
void prefetchCell(const TCustomKivGrid& Grid, int Row, int Col) {
    if (const TCellInfo* cell = Grid.PeekCell(Row, Col)) {
        __builtin_prefetch(cell);
        __builtin_prefetch(reinterpret_cast<const char*>(cell) + 64);
    }
}

}  // namespace

bool TCustomKivGrid::countsHidden() const { return FGrouped || FIncludeHiddenData; }

// The position is inside the sheet and, unless hidden data counts, its row
// and column are shown.
bool TCustomKivGrid::positionShown(int Row, int Col) const {
    if (ErrorRowCol(Row, Col)) return false;
    if (countsHidden()) return true;
    if (FRowInfos[static_cast<std::size_t>(Row)].Height < 1) return false;
    const TKivColumn* column = GetColumns(Col);
    return column && column->GetWidth() >= 1;
}

namespace {

// A shown position: a cell covered by a merge and any position of a group
// header or footer row give nothing; a data row gives its cell's value, or
// the position's text when there is no cell object.
Use useOf(const TCustomKivGrid& Grid, int Row, int Col, TCellInfo*& Cell) {
    Cell = Grid.PeekCell(Row, Col);
    if (Grid.GetRowInfos()[static_cast<std::size_t>(Row)].RowType != 0) return Use::Nothing;
    if (!Cell) return Use::Empty;
    return Cell->GetNeedDraw() ? Use::Cell : Use::Nothing;
}

}  // namespace

// Walks a block row by row, left to right, cut at the sheet's edges and
// widened over merged areas when it spans several rows and columns; hidden
// rows and columns are left out unless hidden data counts.
void TCustomKivGrid::visitRange(const TFormulaPiece&, int Top, int Bottom, int Left, int Right,
                                const std::function<void(int Row, int Col, TCellInfo* Cell)>& Visit) {
    Top = std::max(Top, 0);
    Left = std::max(Left, 0);
    Bottom = std::min(Bottom, FRows - 1);
    Right = std::min(Right, FCols - 1);
    if (Top > Bottom || Left > Right) return;
    if (Top != Bottom && Left != Right) {
        const TGridRegion wide = InternalGetSelection(Top, Left, Bottom, Right);
        Top = std::max(std::min(wide.FirstRow, wide.LastRow), 0);
        Bottom = std::min(std::max(wide.FirstRow, wide.LastRow), FRows - 1);
        Left = std::max(std::min(wide.FirstCol, wide.LastCol), 0);
        Right = std::min(std::max(wide.FirstCol, wide.LastCol), FCols - 1);
    }
    constexpr int kAhead = 8;  // rows
    for (int r = Top; r <= Bottom; ++r)
        for (int c = Left; c <= Right; ++c) {
            if (r + kAhead <= Bottom) prefetchCell(*this, r + kAhead, c);
            if (!positionShown(r, c)) continue;
            TCellInfo* cell = nullptr;
            if (useOf(*this, r, c, cell) != Use::Nothing) Visit(r, c, cell);
        }
}

// The rows "Above" stands for in the column of a cell at Row: from the first
// row below the title rows (from row 0 for a title row) to the row above.
// False in row 0, where it stands for the number 0.
bool TCustomKivGrid::abovePlace(const TFormulaPiece&, int Row, int, int& Top, int& Bottom) const {
    if (Row <= 0) return false;
    Top = Row <= FTitleRows ? 0 : FTitleRows;
    Bottom = Row - 1;
    return true;
}

// Calls Visit for every position whose value a formula at (Row, Col) reads,
// with its slot: ranges and "Above" first when RangesFirst (the order in
// which referenced formulas are evaluated), then single labels; labels of
// positions that give the empty-cell marker are left out.
void TCustomKivGrid::visitSlots(
    const TCompiledFormula& Formula, int Row, int Col, bool RangesFirst,
    const std::function<void(int Slot, int Row, int Col, TCellInfo* Cell)>& Visit) {
    const TFormulaPieceList& pieces = Formula.Scan.Pieces;
    const int dr = Row - Formula.BaseRow, dc = Col - Formula.BaseCol;
    for (int pass = RangesFirst ? 0 : 1; pass < 2; ++pass) {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const TFormulaPiece& piece = pieces[i];
            const int slot = static_cast<int>(i);
            const auto visit = [&](int r, int c, TCellInfo* cell) { Visit(slot, r, c, cell); };
            switch (piece.Kind) {
                case TFormulaPieceKind::Range:
                    if (pass == 0)
                        visitRange(piece, piece.Top + dr, piece.Bottom + dr, piece.Left + dc, piece.Right + dc,
                                   visit);
                    break;
                case TFormulaPieceKind::Above: {
                    int top = 0, bottom = 0;
                    if (pass == 0 && piece.Bounded && abovePlace(piece, Row, Col, top, bottom))
                        visitRange(piece, top, bottom, Col, Col, visit);
                    break;
                }
                case TFormulaPieceKind::Label: {
                    const int r = piece.Row + dr, c = piece.Col + dc;
                    if (pass == 1 && positionShown(r, c)) {
                        TCellInfo* cell = nullptr;
                        if (useOf(*this, r, c, cell) != Use::Nothing) visit(r, c, cell);
                    }
                    break;
                }
                case TFormulaPieceKind::Quoted:
                    break;
            }
        }
        if (!RangesFirst) break;
    }
}

// Gathers the slot values of a formula at (Row, Col) (Row -1: an expression
// of no cell).  A referenced formula cell gives its stored value; any other
// cell its text read as a number (commas dropped), else the text itself.
// False when "Above" cannot become a range there: the formula is then 0.
bool TCustomKivGrid::fillSlots(const TCompiledFormula& Formula, int Row, int Col, bool CheckReads,
                               TSlotFill& Fill) {
    Fill.Values.clear();
    Fill.Unready = false;
    Fill.Offsets.clear();
    Fill.Markers.clear();
    Fill.AllNumeric = true;
    Fill.HasText = false;
    Fill.EmptyArguments = false;
    const TFormulaPieceList& pieces = Formula.Scan.Pieces;
    const int dr = Row - Formula.BaseRow, dc = Col - Formula.BaseCol;
    std::size_t quoted = 0;
    // Room for every position of the ranges at once: a footer over a long
    // range then fills its values without moving them as they grow.  Capped,
    // as the positions may turn out hidden.
    std::size_t expected = pieces.size();
    for (const TFormulaPiece& piece : pieces) {
        if (piece.Kind != TFormulaPieceKind::Range) continue;
        const Int64 rows = Int64{std::min(piece.Bottom + dr, FRows - 1)} - std::max(piece.Top + dr, 0) + 1;
        const Int64 cols = Int64{std::min(piece.Right + dc, FCols - 1)} - std::max(piece.Left + dc, 0) + 1;
        if (rows > 0 && cols > 0) expected += static_cast<std::size_t>(rows * cols);
    }
    Fill.Values.reserve(std::min<std::size_t>(expected, std::size_t{1} << 18));
    Fill.Offsets.reserve(pieces.size() + 1);
    WideString scratch;
    const auto push = [this, &Fill, &scratch, CheckReads](int r, int c, TCellInfo* cell) {
        if (!cell) scratch = GetCellText(r, c);
        const WideString& text = cell ? textOf(cell, scratch) : scratch;
        if (cell && isFormulaCell(cell, text)) {
            if (CheckReads && (FEvaluatingSet.count(cellKeyOf(cell)) ||
                               !FEvaluatedCells->count(CellKey(cell->GetRow(), cell->GetCol()))))
                Fill.Unready = true;
            Fill.Values.push_back(cell->GetFormulaValue());
            if (Fill.Values.back().IsString()) Fill.HasText = true;
            return;
        }
        if (text.empty()) {
            Fill.Markers.push_back(Fill.Values.size());
            Fill.Values.emplace_back();
            return;
        }
        Extended number = 0;
        const bool read = text.find(u',') == WideString::npos ? ReadNumberText(text, number)
                                                              : TryStrToFloat(StripCommas(text), number);
        if (read) {
            Fill.Values.emplace_back(number);
        } else {
            Fill.Values.emplace_back(text);
            Fill.AllNumeric = false;
            Fill.HasText = true;
        }
    };
    const auto pushRange = [&](const TFormulaPiece& piece, int top, int bottom, int left, int right) {
        const std::size_t before = Fill.Values.size();
        visitRange(piece, top, bottom, left, right, push);
        if (piece.Alone && Fill.Values.size() == before) Fill.EmptyArguments = true;
    };
    for (const TFormulaPiece& piece : pieces) {
        Fill.Offsets.push_back(static_cast<int>(Fill.Values.size()));
        switch (piece.Kind) {
            case TFormulaPieceKind::Quoted:
                Fill.Values.emplace_back(Formula.Quoted[quoted++]);
                break;
            case TFormulaPieceKind::Label: {
                TCellInfo* cell = nullptr;
                const int r = piece.Row + dr, c = piece.Col + dc;
                if (positionShown(r, c) && useOf(*this, r, c, cell) != Use::Nothing)
                    push(r, c, cell);
                else
                    push(-1, -1, nullptr);  // the empty-cell marker
                break;
            }
            case TFormulaPieceKind::Range:
                pushRange(piece, piece.Top + dr, piece.Bottom + dr, piece.Left + dc, piece.Right + dc);
                break;
            case TFormulaPieceKind::Above: {
                int top = 0, bottom = 0;
                if (Row < 0 || !abovePlace(piece, Row, Col, top, bottom)) {
                    Fill.Values.emplace_back(0);
                } else {
                    if (!piece.Bounded) return false;
                    pushRange(piece, top, bottom, Col, Col);
                }
                break;
            }
        }
    }
    Fill.Offsets.push_back(static_cast<int>(Fill.Values.size()));
    for (const std::size_t at : Fill.Markers) Fill.Values[at] = Fill.AllNumeric ? Variant(0) : Variant(u"");
    return true;
}

std::shared_ptr<const TCompiledFormula> TCustomKivGrid::compiledFor(TCellInfo* Cell, const WideString& Text) {
    // The cell's own compiled form belongs to its stored text; any other
    // text (an open editor's, a field's, an old text) is looked up by shape.
    const bool stored = &Text == &Cell->GetStoredText();
    if (stored)
        if (std::shared_ptr<const TCompiledFormula> kept = Cell->GetCompiledFormula()) return kept;
    std::shared_ptr<const TCompiledFormula> compiled = FProgramCache.Compile(
        std::u16string_view(Text).substr(1), Cell->GetRow(), Cell->GetCol(), FExpression);
    if (stored) Cell->SetCompiledFormula(compiled);
    return compiled;
}

// ---- Evaluation ----

void TCellInfo::EvaluateFormula() { FGrid->EvaluateCellFormula(this); }

void TCustomKivGrid::EvaluateCellFormula(TCellInfo* Root) {
    if (!Root) return;
    // One frame per formula under evaluation, in nesting order, with the
    // formula cells it reads in the order their values are needed.  A frame
    // is calculated once all of those are.  Frames above `base` are this
    // call's: a handler called while a formula is calculated may evaluate
    // on top of them.  Most formulas read no formula that still needs
    // evaluating (a footer over plain cells, a formula whose references this
    // pass has done): their values are gathered at once, and only a formula
    // that does read one walks its references to list them.
    const std::size_t base = FEvalFrames.size();
    WideString scratch;
    const auto begin = [this, &scratch](TCellInfo* cell) {
        const WideString& text = textOf(cell, scratch);
        if (!isFormulaCell(cell, text)) return;
        FEvaluatingCells->Add(cell);
        FEvaluatingSet.insert(cellKeyOf(cell));
        cell->SetFormulaValue(Variant(0));
        std::shared_ptr<const TCompiledFormula> formula = compiledFor(cell, text);
        const std::size_t firstRead = FEvalReads.size();
        FEvalFrames.push_back({cell, std::move(formula), firstRead, firstRead, 0, false});
    };
    // Lists the formula cells the top frame reads, ranges first.
    const auto listReads = [this](TEvalFrame& frame) {
        frame.Listed = true;
        visitSlots(*frame.Formula, frame.Cell->GetRow(), frame.Cell->GetCol(), true,
                   [this](int, int, int, TCellInfo* read) {
                       WideString readScratch;
                       if (read && isFormulaCell(read, textOf(read, readScratch))) FEvalReads.push_back(read);
                   });
        frame.EndRead = FEvalReads.size();
    };
    const auto end = [this] {
        const TEvalFrame& frame = FEvalFrames.back();
        FEvaluatingSet.erase(cellKeyOf(frame.Cell));
        FEvaluatingCells->Delete(FEvaluatingCells->GetCount() - 1);
        FEvalReads.resize(frame.FirstRead);
        FEvalFrames.pop_back();
    };
    // A slot fill of this nesting level.
    if (static_cast<int>(FSlotFills.size()) <= FSlotFillDepth)
        FSlotFills.push_back(std::make_unique<TSlotFill>());
    TSlotFill& fill = *FSlotFills[static_cast<std::size_t>(FSlotFillDepth)];
    ++FSlotFillDepth;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{FSlotFillDepth};

    try {
        begin(Root);
        while (FEvalFrames.size() > base) {
            TEvalFrame& top = FEvalFrames.back();
            if (top.FirstRead + top.Next < top.EndRead) {
                TCellInfo* read = FEvalReads[top.FirstRead + top.Next++];
                if (FEvaluatingSet.count(cellKeyOf(read))) throw Exception(LoadResString(SCircularReference));
                if (FEvaluatedCells->count(CellKey(read->GetRow(), read->GetCol()))) continue;
                begin(read);  // `top` is not used after this
                continue;
            }
            TCellInfo* cell = top.Cell;
            const std::shared_ptr<const TCompiledFormula> held = top.Formula;
            const TCompiledFormula& formula = *held;
            bool filled = false;
            if (!formula.Scan.EmptyCall && !formula.Scan.Malformed) {
                filled = fillSlots(formula, cell->GetRow(), cell->GetCol(), !top.Listed, fill);
                if (!top.Listed && (!filled || fill.Unready)) {
                    // The formula reads one still to evaluate (or cannot be
                    // calculated, and still evaluates what it reads first).
                    listReads(top);
                    continue;
                }
            }
            if (formula.Scan.EmptyCall) {
                cell->SetFormulaNumber(true);
            } else if (filled) {
                if (fill.EmptyArguments) {
                    cell->SetFormulaNumber(true);
                } else {
                    const TExpSlots slots{fill.Values, fill.Offsets};
                    cell->SetFormulaValue(FExpression->Run(*formula.Program, slots));
                    cell->SetFormulaNumber(!formula.HasQuoted && !fill.HasText);
                }
            }
            if (!FRecalculatingAll) UpdateCell(GetCanvas(), cell, 0, 0, false, false);
            end();
            // A referenced formula is done for this pass; the one asked for
            // is the caller's to record.
            if (FEvalFrames.size() > base) FEvaluatedCells->insert(CellKey(cell->GetRow(), cell->GetCol()));
        }
    } catch (...) {
        // The cells of the chain (a circular reference, an evaluator error)
        // keep the 0 they began with; the screen shows that value, not the
        // one they had before.
        std::vector<TCellInfo*> chain;
        while (FEvalFrames.size() > base) {
            chain.push_back(FEvalFrames.back().Cell);
            end();
        }
        if (!FRecalculatingAll)
            for (TCellInfo* cell : chain) UpdateCell(GetCanvas(), cell, 0, 0, false, false);
        throw;
    }
}

Variant TCustomKivGrid::Evaluate(const WideString& Expression) {
    const std::unique_ptr<TCompiledFormula> formula = CompileFormula(Expression, FExpression, &FProgramCache);
    // An expression of no cell stands at (-1, -1): its positions as written.
    formula->BaseRow = -1;
    formula->BaseCol = -1;
    if (formula->Scan.Malformed || formula->Scan.EmptyCall) return Variant(0);
    TSlotFill fill;
    fillSlots(*formula, -1, -1, false, fill);
    if (fill.EmptyArguments) return Variant(0);
    return FExpression->Run(*formula->Program, TExpSlots{fill.Values, fill.Offsets});
}

void TCustomKivGrid::DoEvaluate(TObject* Sender, const WideString& Eval, std::span<const Variant> Args,
                                int ArgCount, Variant& Value, bool& Done) {
    Done = false;
    if (OnEvaluate) OnEvaluate(Sender, Eval, Args, ArgCount, Value, Done);
}

// ---- The formula-cell list ----

void TCustomKivGrid::AddFormulaCell(TCellInfo* Cell) {
    if (!Cell || Cell->GetFormulaListIndex() >= 0) return;
    Cell->SetFormulaListIndex(FFormulaCells->Add(Cell));
}

void TCustomKivGrid::DeleteFormulaCell(TCellInfo* Cell) {
    if (!Cell) return;
    const int index = Cell->GetFormulaListIndex();
    if (index < 0 || index >= FFormulaCells->GetCount() || FFormulaCells->Get(index) != Cell) return;
    Cell->SetFormulaListIndex(-1);
    if (index == FFormulaCells->GetCount() - 1) {
        FFormulaCells->Delete(index);
        return;
    }
    // A nil slot keeps the others where they are; packing renumbers them.
    FFormulaCells->Put(index, nullptr);
    ++FFormulaCellHoles;
    if (FFormulaCellHoles > 64 && FFormulaCellHoles * 2 > FFormulaCells->GetCount()) packFormulaCells();
}

void TCustomKivGrid::packFormulaCells() {
    FFormulaCells->Pack();
    FFormulaCellHoles = 0;
    for (int i = 0; i < FFormulaCells->GetCount(); ++i)
        static_cast<TCellInfo*>(FFormulaCells->Get(i))->SetFormulaListIndex(i);
}

// ---- References ----

void TCustomKivGrid::GetFormulaCellList(TCellInfo* Cell, const WideString& Text, std::vector<TFormulaRef>& List,
                                        std::vector<TFormulaBlock>* Blocks) {
    if (!Cell || Cell->GetCellType() == ctRichEdit || !IsFormulaText(Text)) return;
    // The cell's compiled formula when Text is its stored text, else one of
    // the same shape (an old text being unregistered).
    const WideString& stored = Cell->GetStoredText();
    const std::shared_ptr<const TCompiledFormula> formula = compiledFor(Cell, Text == stored ? stored : Text);
    const TFormulaScan& scan = formula->Scan;
    if (scan.Malformed) return;
    const int row = Cell->GetRow(), col = Cell->GetCol();
    const int dr = row - formula->BaseRow, dc = col - formula->BaseCol;
    // Every position of a block, hidden or not, cut at the sheet's edges.
    const auto addBlock = [&](int top, int bottom, int left, int right) {
        top = std::max(top, 0);
        left = std::max(left, 0);
        bottom = std::min(bottom, FRows - 1);
        right = std::min(right, FCols - 1);
        if (top > bottom || left > right) return;
        if (top != bottom && left != right) {
            const TGridRegion wide = InternalGetSelection(top, left, bottom, right);
            top = std::max(std::min(wide.FirstRow, wide.LastRow), 0);
            bottom = std::min(std::max(wide.FirstRow, wide.LastRow), FRows - 1);
            left = std::max(std::min(wide.FirstCol, wide.LastCol), 0);
            right = std::min(std::max(wide.FirstCol, wide.LastCol), FCols - 1);
        }
        if (Blocks) {
            Blocks->push_back({top, bottom, left, right});
            return;
        }
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c) List.push_back({r, c, 0});
    };
    for (const TFormulaPiece& piece : scan.Pieces) {
        if (piece.Kind == TFormulaPieceKind::Range) {
            addBlock(piece.Top + dr, piece.Bottom + dr, piece.Left + dc, piece.Right + dc);
        } else if (piece.Kind == TFormulaPieceKind::Above) {
            int top = 0, bottom = 0;
            if (!abovePlace(piece, row, col, top, bottom)) continue;
            if (!piece.Bounded) {  // as a malformed range: nothing at all
                if (Blocks) Blocks->clear();
                List.clear();
                return;
            }
            addBlock(top, bottom, col, col);
        }
    }
    for (const TFormulaPiece& piece : scan.Pieces)
        if (piece.Kind == TFormulaPieceKind::Label) List.push_back({piece.Row + dr, piece.Col + dc, 0});
}

void TCustomKivGrid::AddFormulaCellList(int Row, int Col, const WideString& Text) {
    if (ErrorRowCol(Row, Col)) return;
    std::vector<TFormulaRef>& refs = FRefScratch;
    std::vector<TFormulaBlock>& blocks = FBlockScratch;
    refs.clear();
    blocks.clear();
    TCellInfo* cell = PeekCell(Row, Col);
    GetFormulaCellList(cell, Text, refs, &blocks);
    if (refs.empty() && blocks.empty()) return;
    const TFormulaRef self{Row, Col, FFormulaRefs->NextSeq()};
    cell->SetFormulaSeq(self.Seq);
    for (const TFormulaBlock& block : blocks) FFormulaRefs->AddBlock(block, self);
    for (const TFormulaRef& ref : refs) {
        TFormulaRefList& dependants = FFormulaRefs->Get(CellKey(ref.Row, ref.Col));
        // A formula registers all its references in one call and the text
        // protocol unregisters before it registers again, so the cell can
        // only be listed already as the last entry (a cell read twice).
        if (dependants.empty() || dependants.back() != self) dependants.push_back(self);
    }
}

void TCustomKivGrid::DeleteFormulaCellList(int Row, int Col, const WideString& Text, bool Purge) {
    if (ErrorRowCol(Row, Col)) return;
    std::vector<TFormulaRef> refs;
    std::vector<TFormulaBlock> blocks;
    // The cells as they stand: this runs while a cell is freed, its slot
    // already empty, and a formula cell always has its object, so no covered
    // cell is made here.
    TCellInfo* cell = FCellList->Get(Row * FCols + Col);
    GetFormulaCellList(cell, Text, refs, &blocks);
    // The cell's registration, so that its entries are found directly.
    const TFormulaRef self{Row, Col, cell ? cell->GetFormulaSeq() : 0};
    // Whether the formula now in Other still reads the cell (Ref), or
    // the rows [Top, Bottom] of column Ref.Col as a block.
    const auto stillReads = [this](const TFormulaRef& Other, const TFormulaRef& Ref, const TFormulaBlock* Rows) {
        TCellInfo* other =
            ErrorRowCol(Other.Row, Other.Col) ? nullptr : FCellList->Get(Other.Row * FCols + Other.Col);
        if (!other) return false;
        std::vector<TFormulaRef> otherRefs;
        std::vector<TFormulaBlock> otherBlocks;
        GetFormulaCellList(other, other->GetText(), otherRefs, &otherBlocks);
        if (Rows)
            return std::any_of(otherBlocks.begin(), otherBlocks.end(), [&](const TFormulaBlock& b) {
                return b.Top == Rows->Top && b.Bottom == Rows->Bottom && b.Left <= Ref.Col && Ref.Col <= b.Right;
            });
        return std::find(otherRefs.begin(), otherRefs.end(), Ref) != otherRefs.end() ||
               std::any_of(otherBlocks.begin(), otherBlocks.end(), [&](const TFormulaBlock& b) {
                   return b.Top <= Ref.Row && Ref.Row <= b.Bottom && b.Left <= Ref.Col && Ref.Col <= b.Right;
               });
    };
    for (const TFormulaBlock& block : blocks) {
        FFormulaRefs->RemoveBlock(block, self);
        if (!Purge) continue;
        // Readers of the same block that no longer read it go too.
        for (int c = block.Left; c <= block.Right; ++c) {
            std::vector<TFormulaRef> stale;
            FFormulaRefs->VisitBlocks(block.Top, c, [&](TFormulaRef reader, std::int32_t top, std::int32_t bottom) {
                if (top == block.Top && bottom == block.Bottom && !(reader == self)) stale.push_back(reader);
            });
            for (const TFormulaRef& reader : stale) {
                const TFormulaBlock rows{block.Top, block.Bottom, c, c};
                if (!stillReads(reader, TFormulaRef{block.Top, c, 0}, &rows))
                    FFormulaRefs->RemoveBlock(rows, reader);
            }
        }
    }
    for (const TFormulaRef& ref : refs) {
        TFormulaRefList* found = FFormulaRefs->Find(CellKey(ref.Row, ref.Col));
        if (!found) continue;
        TFormulaRefList& dependants = *found;
        if (!Purge) {
            const std::size_t at = dependants.Find(self);
            if (at < dependants.size()) dependants.Punch(at);
        } else {
            for (std::size_t i = dependants.size(); i-- > 0;) {
                const TFormulaRef entry = dependants[i];
                if (TFormulaRefList::Hole(entry)) continue;
                // A dependant that no longer reads the cell goes too.
                if (entry == self || !stillReads(entry, ref, nullptr)) dependants.Punch(i);
            }
        }
        dependants.Settle();
    }
}

// ---- Recalculation ----

void TCustomKivGrid::ClearRecalcNames() { FEvaluatedCells->clear(); }

void TCustomKivGrid::UpdateFormulaFromCell(int Row, int Col) {
    // Depth first on an explicit stack: a frame per cell whose dependants are
    // being walked (from the last to the first), so a chain of any length
    // costs no machine stack.  A dependant already evaluated in this pass (as
    // a reference of another formula) is not evaluated again, but its own
    // dependants are still walked, once: they read a changed value too.
    // A frame's dependants are taken when it is entered, on a stack of
    // their own: readers[First, First + Next) are still to be walked.
    struct Frame {
        TCellKey Key;
        int Row;
        int Col;
        std::size_t First;
        std::size_t Next;
    };
    std::vector<Frame> frames;
    std::vector<TFormulaRef> readers;
    TCellKeySet walked;
    const auto enter = [this, &frames, &readers, &walked](int r, int c) {
        const TCellKey key = CellKey(r, c);
        if (FUpdatingCells->count(key)) return;  // its dependants are being recalculated
        const std::size_t first = readers.size();
        FFormulaRefs->Readers(r, c, readers);
        if (readers.size() == first || !walked.insert(key)) {
            readers.resize(first);
            return;
        }
        FUpdatingCells->insert(key);
        frames.push_back({key, r, c, first, readers.size() - first});
    };
    try {
        enter(Row, Col);
        while (!frames.empty()) {
            Frame& top = frames.back();
            if (top.Next == 0) {
                FUpdatingCells->erase(top.Key);
                readers.resize(top.First);
                frames.pop_back();
                continue;
            }
            const TFormulaRef entry = readers[top.First + --top.Next];
            if (ErrorRowCol(entry.Row, entry.Col)) continue;
            TCellInfo* cell = PeekCell(entry.Row, entry.Col);
            if (!cell || !isFormulaCell(cell, cell->GetText())) {
                // Stale: the reader is no formula any more.
                if (TFormulaRefList* listed = FFormulaRefs->Find(top.Key)) {
                    for (std::size_t i = listed->size(); i-- > 0;)
                        if ((*listed)[i] == entry) listed->Punch(i);
                    listed->Settle();
                }
                FFormulaRefs->RemoveBlockReader(top.Row, top.Col, entry);
                continue;
            }
            const TCellKey key = CellKey(entry.Row, entry.Col);
            if (!FEvaluatedCells->count(key)) {
                cell->EvaluateFormula();
                FEvaluatedCells->insert(key);
            }
            enter(entry.Row, entry.Col);  // `top` is not used after this
        }
    } catch (...) {
        for (const Frame& frame : frames) FUpdatingCells->erase(frame.Key);
        throw;
    }
}

void TCustomKivGrid::UpdateFormula(bool Force) {
    if (FUpdateCount > 0) return;
    if (!Force && !FOptions.Contains(kgoAutoCalFormula)) return;
    FEvaluatedCells->clear();
    FEvaluatedCells->reserve(static_cast<std::size_t>(FFormulaCells->GetCount()));
    // The formulas repaint once, together, instead of cell by cell.
    TScopedValue recalculatingAll(FRecalculatingAll, true);
    bool evaluated = false;
    for (int i = FFormulaCells->GetCount() - 1; i >= 0; --i) {
        if (i >= FFormulaCells->GetCount()) continue;  // an event emptied part of the list
        auto* cell = static_cast<TCellInfo*>(FFormulaCells->Get(i));
        if (!cell) continue;  // packed below
        WideString scratch;
        const WideString& text = textOf(cell, scratch);
        if (!isFormulaCell(cell, text)) {
            DeleteFormulaCell(cell);
            DeleteFormulaCellList(cell->GetRow(), cell->GetCol(), text, false);
            continue;
        }
        const TCellKey key = CellKey(cell->GetRow(), cell->GetCol());
        if (FEvaluatedCells->count(key)) continue;
        // A formula that fails keeps its value 0 and stays registered, so a
        // later change of what it reads recalculates it.
        evaluated = true;
        try {
            cell->EvaluateFormula();
            FEvaluatedCells->insert(key);
        } catch (const Exception&) {
        }
    }
    if (FFormulaCellHoles > 0) packFormulaCells();
    FEvaluatedCells->clear();
    if (evaluated) Invalidate();
}

void TCustomKivGrid::RefreshFormula() { UpdateFormula(true); }

// ---- Rows and columns moved ----

namespace {

// Where row (column) Pos goes when Count rows (columns) from Index are
// deleted: the start of a range moves to the first row after the gap, its
// end to the last row before it; a single reference into the gap is lost.
int afterDelete(int Pos, int Index, int Count, bool Start) {
    if (Pos < Index) return Pos;
    if (Pos >= Index + Count) return Pos - Count;
    return Start ? Index : Index - 1;
}

int afterInsert(int Pos, int Index, int Count) {
    if (Pos < Index) return Pos;
    const Int64 moved = static_cast<Int64>(Pos) + Count;
    return moved > INT_MAX - 1 ? -1 : static_cast<int>(moved);
}

}  // namespace

WideString TCustomKivGrid::rewriteReferences(const WideString& Body, int Index, int Count, int Kind,
                                             bool ClampRows) const {
    const TFormulaScan scan = ScanFormula(Body);
    const int lastRow = FRows - FFooterRows - 1;
    // The adjusted position of one label; false when it is lost.
    const auto move = [&](int& row, int& col, bool start) {
        if (ClampRows) {
            if (FRefillOldFooterTop >= 0 && row >= FRefillOldFooterTop)
                row += FRows - FFooterRows - FRefillOldFooterTop;
            else if (row > lastRow)
                row = lastRow;
            return row >= 0;
        }
        switch (Kind) {
            case 1:
                row = afterInsert(row, Index, Count);
                return row >= 0;
            case 2:
                col = afterInsert(col, Index, Count);
                return col >= 0;
            case 3:
                row = afterDelete(row, Index, Count, start);
                return row >= 0;
            case 4:
                col = afterDelete(col, Index, Count, start);
                return col >= 0;
            default:
                return true;
        }
    };
    const auto inGap = [&](int pos) { return pos >= Index && pos < Index + Count; };

    WideString result;
    result.reserve(Body.size() + 8);
    std::size_t at = 0;
    const auto copyTo = [&](std::size_t to) {
        result.append(Body, at, to - at);
        at = to;
    };
    for (const TFormulaPiece& piece : scan.Pieces) {
        if (piece.Kind == TFormulaPieceKind::Label) {
            copyTo(piece.Start);
            int row = piece.Row, col = piece.Col;
            const bool lost = !ClampRows && ((Kind == 3 && inGap(row)) || (Kind == 4 && inGap(col)));
            if (row < 0) {
                result.append(Body, piece.Start, piece.Length);  // row 0 written: no cell to follow
            } else if (lost || !move(row, col, true)) {
                result += InvalidReferenceText;
            } else {
                result += GetCellLabel(row, col);
            }
            at = piece.Start + piece.Length;
        } else if (piece.Kind == TFormulaPieceKind::Range) {
            copyTo(piece.Start);
            // The part at the block's start keeps the start, the others follow
            // the end; a block that loses all its rows (columns) is lost.
            WideString range;
            bool lost = false;
            std::size_t partAt = piece.Start;
            for (int k = 0; k < piece.PartCount; ++k) {
                const TFormulaLabel& part = scan.Parts[static_cast<std::size_t>(piece.FirstPart + k)];
                range.append(Body, partAt, part.Start - partAt);
                int row = part.Row, col = part.Col;
                const bool start = Kind == 4 ? col == piece.Left : row == piece.Top;
                if (row < 0) {
                    range.append(Body, part.Start, part.Length);
                } else if (!move(row, col, start)) {
                    lost = true;
                } else {
                    range += GetCellLabel(row, col);
                }
                partAt = part.Start + part.Length;
            }
            range.append(Body, partAt, piece.Start + piece.Length - partAt);
            if (!ClampRows && (Kind == 3 || Kind == 4)) {
                // Every row (column) of the block deleted: the ends crossed.
                const bool rows = Kind == 3;
                const int first = rows ? piece.Top : piece.Left, last = rows ? piece.Bottom : piece.Right;
                if (first >= Index && last < Index + Count) lost = true;
            }
            result += lost ? WideString(InvalidReferenceText) : range;
            at = piece.Start + piece.Length;
        }
    }
    copyTo(Body.size());
    return result;
}

void TCustomKivGrid::ResetFormula(int Index, int Count, int Kind, bool ClampRows, bool Recalc) {
    bool recalc = false;
    for (int i = FFormulaCells->GetCount() - 1; i >= 0; --i) {
        auto* cell = static_cast<TCellInfo*>(FFormulaCells->Get(i));
        if (!cell || cell->GetCellType() == ctRichEdit) continue;
        WideString text;
        try {
            text = cell->GetText();
        } catch (const Exception&) {
            DeleteFormulaCell(cell);
            continue;
        }
        if (!IsFormulaText(text)) continue;
        const WideString body = text.substr(1);
        if (body.find(u"Above") != WideString::npos) recalc = true;
        // Any insertion or deletion changes what a formula reads: a range
        // grown or shrunk by the rows inside it, a reference moved to
        // follow its cell.  Its shown value must be its new text's.
        if (!ClampRows && Kind >= 1 && Kind <= 4) recalc = true;
        const WideString rewritten = WideString(1, u'=').append(rewriteReferences(body, Index, Count, Kind, ClampRows));
        if (rewritten != text) cell->SetStoredText(rewritten);
    }
    // The cells have moved, so every key of the dependant index is stale.
    rebuildFormulaRefs();
    if (recalc && Recalc) UpdateFormula(false);
}

void TCustomKivGrid::rebuildFormulaRefs() {
    FFormulaRefs->clear();
    if (FFormulaCellHoles > 0) packFormulaCells();
    for (int i = 0; i < FFormulaCells->GetCount(); ++i) {
        auto* cell = static_cast<TCellInfo*>(FFormulaCells->Get(i));
        AddFormulaCellList(cell->GetRow(), cell->GetCol(), cell->GetStoredText());
    }
}

// A sorted row takes its own references along: "=B5*C5" moving from row 5
// to row 2 reads row 2.  References to other rows, and ranges reaching
// beyond the moved row, keep naming the cells they named.
WideString TCustomKivGrid::rewriteRowReferences(const WideString& Body, int From, int To) const {
    const TFormulaScan scan = ScanFormula(Body);
    WideString result;
    result.reserve(Body.size() + 4);
    std::size_t at = 0;
    const auto relabel = [&](const TFormulaLabel& label) {
        result.append(Body, at, label.Start - at);
        result += GetCellLabel(To, label.Col);
        at = label.Start + label.Length;
    };
    for (const TFormulaPiece& piece : scan.Pieces) {
        if (piece.Kind == TFormulaPieceKind::Label && piece.Row == From) {
            relabel(TFormulaLabel{piece.Start, piece.Length, piece.Row, piece.Col});
        } else if (piece.Kind == TFormulaPieceKind::Range && piece.Top == From && piece.Bottom == From) {
            for (int k = 0; k < piece.PartCount; ++k)
                relabel(scan.Parts[static_cast<std::size_t>(piece.FirstPart + k)]);
        }
    }
    result.append(Body, at, Body.size() - at);
    return result;
}

// ---- Names ----

TCellInfo* TCustomKivGrid::CellByName(const WideString& Name) const {
    void* cell = nullptr;
    return FCellNames->Find(WideUpperCase(Name), cell) ? static_cast<TCellInfo*>(cell) : nullptr;
}

TKivColumn* TCustomKivGrid::ColumnByName(const WideString& Name) const {
    void* column = nullptr;
    return FColumnNames->Find(AnsiUpperCase(Name), column) ? static_cast<TKivColumn*>(column) : nullptr;
}

}  // namespace kiv
