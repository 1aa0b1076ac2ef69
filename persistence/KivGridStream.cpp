// The grid stream: TCustomKivGrid::SaveToStream and LoadFromStream.
//
// Layout: int32 version (14), "KGRD", int32 B and block 1 (stored row and
// column counts, "RowD" row records, one column record per column, the 66
// grid properties), then records (int32 index, int32 size, content starting
// with its tag: "Cell"/"Cel_", "PrnD", "OleD", "ChtD"), then the trailer
// "Decrypt", or "Encrypt" when everything before it is compressed.
//
// Loading takes off the trailer and reads the rest once for each pass: a
// plain stream from the input a block at a time, a compressed one from a
// copy in memory, still packed, inflated as each pass reads it.
// The stream is applied once to a window-free scratch grid, so that any
// damage raises before this grid is touched; only then is it applied here.
// Every size and count is checked against the bytes present, and the sheet
// the header describes against the memory the process can get, before
// anything is allocated.
//
// Sections: helpers, saving, loading (entry, block 1, properties, records,
// finish).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "content/InnerControl.h"
#include "content/KivChart.h"
#include "grid/GridTypes.h"
#include "grid/KivGrid.h"
#include "grid/KivPageSource.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "model/StreamUtils.h"
#include "persistence/CellRecordParts.h"
#include "persistence/RecordIO.h"
#include "persistence/ZStreams.h"
#include "platform/core/ProcessMemory.h"
#include "platform/core/ScopedValue.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Dialogs.h"

namespace kiv {

// ---- Helpers ----

namespace {

constexpr std::int32_t kCurrentVersion = 14;
// The largest sheet a stream may describe (the row and column limits of the
// biggest spreadsheets, and a cap on their product): far beyond any real
// grid.  What such a sheet takes is checked against the memory the process
// can get besides (checkSheetFits).
constexpr std::int32_t kMaxRows = 1024 * 1024;
constexpr std::int32_t kMaxCols = 16 * 1024;
constexpr Int64 kMaxPositions = 16 * 1024 * 1024;
constexpr TColor kOldFocusColor = 0xCAB2A9;
// The largest height (width) of all rows (columns) together, so that the
// cumulative edges and the totals with margins stay within an int.
constexpr Int64 kMaxSheetPixels = Int64{1} << 30;

[[noreturn]] void damaged() { throw EReadError(LoadResString(SInvalidDataType)); }

// The least a sheet of Rows x Cols takes before any cell is made: a cell slot
// for each position, a row record (and the loader's row mark) for each row, a
// column object for each column.  A header asking for more than the process
// can get is refused before any of it is made.
void checkSheetFits(std::int32_t Rows, std::int32_t Cols) {
    const Int64 needed = static_cast<Int64>(Rows) * Cols * static_cast<Int64>(sizeof(void*)) +
                         static_cast<Int64>(Rows) * static_cast<Int64>(sizeof(TRowInfo) + 1) +
                         static_cast<Int64>(Cols) * static_cast<Int64>(sizeof(TKivColumn));
    const auto room = static_cast<Int64>(std::min<std::size_t>(ProcessMemoryRoom(), INT64_MAX));
    if (needed <= room) return;
    constexpr Int64 mb = 1 << 20;
    throw EOutOfMemory(IntToStr(Rows) + u" rows x " + IntToStr(Cols) + u" columns need " +
                       IntToStr((needed + mb - 1) / mb) + u" MB, more memory than the process can get (" +
                       IntToStr(room / mb) + u" MB): the grid is not loaded");
}

void need(bool ok) {
    if (!ok) damaged();
}

// The 56-byte row record, field by field with the padding zeroed and the
// record number 0.
void writeRowInfo(TRecordWriter& w, const TRowInfo& row) {
    w.Int32(row.Height);
    w.Int32(row.Bottom);
    w.Int32(row.SavedHeight);
    w.Bool(row.Visible);
    w.Uint8(0);
    w.Int16(0);
    w.Int32(0);
    w.Int32(row.RowType);
    w.Int32(row.Level);
    w.Int32(row.Expanded);
    w.Int32(row.GroupLine);
    w.Int32(0);
    w.F64(row.UnitHeight);
    w.F64(row.SavedUnitHeight);
}

// A row record of the given version's size: 16 bytes before version 6, 36
// up to version 11, 56 after.  The whole record must be there.
void readRowInfo(TRecordReader& r, int version, TRowInfo& row) {
    std::int32_t height{}, ignored{}, saved{}, value{};
    Byte visible{};
    need(r.Int32(height) && r.Int32(ignored) && r.Int32(saved) && r.Uint8(visible) && r.Skip(3));
    need(SanePixels(height) && SanePixels(saved));
    row.Height = std::max(height, 0);
    row.SavedHeight = std::max(saved, 0);
    row.Visible = visible != 0;
    if (version < 6) return;
    need(r.Int32(value));  // record number: never taken from a stream
    need(r.Int32(value));
    row.RowType = value;
    need(r.Int32(value));
    row.Level = value;
    need(r.Int32(value));
    row.Expanded = value;
    need(r.Int32(value));
    row.GroupLine = value;
    if (version <= 11) {
        row.UnitHeight = row.Height;
        row.SavedUnitHeight = row.SavedHeight;
        return;
    }
    double unit{}, savedUnit{};
    need(r.Skip(4) && r.F64(unit) && r.F64(savedUnit));
    need(SaneUnits(unit) && SaneUnits(savedUnit));
    row.UnitHeight = unit;
    row.SavedUnitHeight = savedUnit;
}

void writeBlockFont(TRecordWriter& w, const TFont& font) {
    w.Text(font.GetName());
    w.Int32(font.GetSize());
    w.Uint8(font.GetCharset());
    w.Int32(font.GetColor());
    const TFontStyles style = font.GetStyle();
    w.Bool((style & fsBold) != 0);
    w.Bool((style & fsItalic) != 0);
    w.Bool((style & fsUnderline) != 0);
    w.Bool((style & fsStrikeOut) != 0);
}

// Each piece of the font that is present is applied; answers false at the
// first missing one (the block has ended).
bool readBlockFont(TRecordReader& r, TFont& font) {
    WideString name;
    if (!r.Text(name)) return false;
    if (!name.empty()) font.SetName(name);
    std::int32_t size{}, color{};
    Byte charset{};
    if (!r.Int32(size)) return false;
    if (size < -16384 || size > 16384) damaged();
    font.SetSize(size);
    if (!r.Uint8(charset)) return false;
    font.SetCharset(charset);
    if (!r.Int32(color)) return false;
    font.SetColor(color);
    const TFontStyle styles[4] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
    for (const TFontStyle style : styles) {
        bool on{};
        if (!r.Bool(on)) return false;
        font.SetStyle(on ? (font.GetStyle() | style) : (font.GetStyle() & ~style));
    }
    return true;
}

// The print settings of the grid being loaded, while its scratch grid reads
// the stream: the scratch grid has none of its own, so it checks each
// "PrnD" record against these and puts them back as they were.
thread_local TKivPrintSettings* tCheckedPrintSettings = nullptr;

// Loads one "PrnD" record at the stream's version; the settings' own version
// is restored also after an error.
void loadPrintSettings(TKivPrintSettings& Settings, TMemoryStream& Record, int Version) {
    Record.SetPosition(0);
    Settings.SetVersion(Version);
    try {
        Settings.LoadFromStream(&Record);
    } catch (...) {
        Settings.SetVersion(kCurrentVersion);
        throw;
    }
    Settings.SetVersion(kCurrentVersion);
}

// The plain grid stream as a save builds it: chunks of about kSaveChunk
// bytes, each given its room once, so that no byte is copied as the stream
// grows.  A chunk handed to the deflaters is emptied for the next; the chunks
// of a plain save are kept and written to the target at the end.
constexpr std::size_t kSaveChunk = std::size_t{1} << 20;

class TPlainChunks {
public:
    TPlainChunks() { begin(); }
    std::vector<Byte>& Current() { return FChunks.back(); }
    // The chunk to go on with: a fresh one after the current (Keep), or the
    // current one emptied.
    std::vector<Byte>& Next(bool Keep) {
        if (!Keep) {
            FChunks.back().clear();
        } else {
            FKept += static_cast<Int64>(FChunks.back().size());
            begin();
        }
        return FChunks.back();
    }
    Int64 Size() const { return FKept + static_cast<Int64>(FChunks.back().size()); }
    // Writes the chunks in order, each let go once written.
    void WriteTo(TStream& Stream) {
        for (std::vector<Byte>& chunk : FChunks) {
            Stream.WriteBuffer(chunk.data(), static_cast<Int64>(chunk.size()));
            std::vector<Byte>().swap(chunk);
        }
    }

private:
    // Room for a chunk and the record that passes its end.  The first chunk
    // starts small and grows, so that saving a small grid does not take a
    // megabyte (a large sheet copies only that one chunk a few times).
    void begin() {
        const bool first = FChunks.empty();
        FChunks.emplace_back().reserve(first ? kSaveChunk / 16 : kSaveChunk + kSaveChunk / 8);
    }

    std::deque<std::vector<Byte>> FChunks;  // a deque: references stay valid as it grows
    Int64 FKept = 0;
};

// Restores StreamVersion and clears the loading flag on every path.
class TStreamVersionScope {
public:
    explicit TStreamVersionScope(int version) : FSaved(StreamVersion) { StreamVersion = version; }
    ~TStreamVersionScope() { StreamVersion = FSaved; }
    TStreamVersionScope(const TStreamVersionScope&) = delete;
    TStreamVersionScope& operator=(const TStreamVersionScope&) = delete;

private:
    int FSaved;
};

}  // namespace

// ---- Saving ----

void TCustomKivGrid::SaveToStream(TStream* Stream, bool Compress, bool WithBody) {
    FTitleRows = std::clamp(FTitleRows, 0, FRows);
    FFooterRows = std::clamp(FFooterRows, 0, FRows);
    if (FTitleRows + FFooterRows > FRows) FFooterRows = FRows - FTitleRows;
    const int titleRows = FTitleRows, footerRows = FFooterRows;

    TMemoryStream block;
    TRecordWriter b(block);
    b.Int32(WithBody ? FRows : titleRows + footerRows);
    b.Int32(FCols);
    auto writeRow = [&](int row, int storedIndex) {
        const TRowInfo& info = FRowInfos[static_cast<std::size_t>(row)];
        if (FUnitType == utPixel && info.Height == FDefaultRowHeight && info.RowType == 0) return;
        b.Int32(storedIndex);
        b.Tag("RowD");
        writeRowInfo(b, info);
    };
    for (int row = 0; row < titleRows; ++row) writeRow(row, row);
    if (WithBody)
        for (int row = titleRows; row < FRows - footerRows; ++row) writeRow(row, row);
    for (int row = FRows - footerRows; row < FRows; ++row)
        writeRow(row, WithBody ? row : row - FRows + titleRows + footerRows);
    for (int col = 0; col < FCols; ++col) GetColumns(col)->SaveToStream(&block);

    b.Uint8(static_cast<Byte>(FGridType));
    b.Int32(GetColor());
    b.Bool(FCtl3D);
    b.Int32(FFixRowCount);
    b.Int32(FFixColCount);
    b.Int32(FLeftMargin);
    b.Int32(FTopMargin);
    b.Int32(FRightMargin);
    b.Int32(FBottomMargin);
    b.Int32(FBackColor);
    b.Int32(FLineColor);
    b.Uint8(static_cast<Byte>(FBorderStyle));
    b.Int32(FLeftSpace);
    b.Int32(FTopSpace);
    b.Int32(FRightSpace);
    b.Int32(FBottomSpace);
    b.Int32(FShadowColor);
    b.Int32(FResizeColOnRow);
    b.Int32(FResizeRowOnCol);
    b.Int32(4);
    b.Int32(static_cast<std::int32_t>(FOptions.GetBits()));
    b.Text(GetColumnTitles()->GetText());
    b.Uint8(static_cast<Byte>(FColumnTitleAlign));
    writeBlockFont(b, *FColumnTitleFont);
    b.Int32(FSortBeginRow);
    b.Int32(FSortEndRow);
    b.Bool(GetShowHint());
    writeBlockFont(b, *GetFont());
    b.Int32(FFooterRows);
    b.Int32(FTitleRows);
    b.Int32(FSortingColIndex);
    b.Bool(FSortingColASC);
    b.Text(WideString());
    b.Text(WideString());
    b.Uint8(0);
    b.Int32(FDefaultRowHeight);
    b.Int32(FDefaultColWidth);
    b.F64(FRTFLineSpace);
    b.Bool(FShowGroupFooter);
    b.Bool(FShowPagesLine);
    b.Bool(FAutoShowBlobField);
    b.Picture(FBackGround.get());
    b.Text(WideString());
    b.Text(WideString());
    b.Uint8(0);
    b.Bool(FDataLayoutSet);
    b.Bool(FIncludeHiddenData);
    b.Bool(FGrouped);
    b.Int32(FGroupBeginRow);
    b.Int32(FGroupEndRow);
    b.Text(FCurrencySymbol);
    b.Int32(FCurrencyCellWidth);
    b.Int32(FCurrencyDigits);
    b.Int32(FCurrencyDecimalSeparatorColor);
    b.Int32(FCurrencyThousandSeparatorColor);
    b.Int32(FTitleColor);
    b.Int32(FTitleHeight);
    b.Int32(FTitleWidth);
    b.Int32(FCurrencySeparatorColor);
    b.Bool(FTileBackGround);
    b.Int32(FFocusColor);
    b.Bool(FLockBackGround);
    b.Bool(FHorzScrollTracking);
    b.Bool(FVertScrollTracking);
    b.Uint8(static_cast<Byte>(FMoveDirEnter));
    b.Int32(FTitleLineColor);
    b.Uint8(static_cast<Byte>(FUnitType));
    b.F64(FPhyLeftMargin);
    b.F64(FPhyRightMargin);
    b.F64(FPhyTopMargin);
    b.F64(FPhyBottomMargin);

    // The whole stream is built in memory, so that a failure (a raising
    // OnGetText) leaves the target as it was.  It is built in chunks of
    // about kSaveChunk bytes, each record written in place, so that a large
    // sheet is never copied as it grows.  Plain, the chunks reach the target
    // at the end.  Compressed, each chunk goes to deflaters on several
    // threads as soon as it is full, and the plain count N is put in front at
    // the end; more than N can say is refused as soon as it is passed.
    TPlainChunks plain;
    TMemoryStream packed;
    std::unique_ptr<TParallelCompressionStream> packer;
    if (Compress) {
        packed.WriteValue(std::int32_t{0});
        packer = std::make_unique<TParallelCompressionStream>(packed, TCompressionLevel::clMax,
                                                              PackedLengthLimit());
    }
    std::vector<Byte>* bytes = &plain.Current();
    // Ends a record: a full chunk is handed on and the next one begun.
    auto endRecord = [&] {
        if (bytes->size() < kSaveChunk) return;
        if (packer) packer->WriteBuffer(bytes->data(), static_cast<Int64>(bytes->size()));
        bytes = &plain.Next(packer == nullptr);
    };
    {
        TRecordWriter w(*bytes);
        w.Int32(kCurrentVersion);
        w.Tag("KGRD");
        w.Blob(block.Memory(), block.GetSize());
    }

    TMemoryStream record;
    auto writeRecord = [&](std::int32_t index) {
        TRecordWriter w(*bytes);
        w.Int32(index);
        w.Blob(record.Memory(), record.GetSize());
        endRecord();
    };
    if (auto* settings = dynamic_cast<TKivPrintSettings*>(FPrintLink)) {
        record.Clear();
        settings->SaveToStream(&record);
        if (record.GetSize() > 0) writeRecord(0);
    }
    const Int64 positions = static_cast<Int64>(FRows) * FCols;
    const int count = static_cast<int>(positions) - 1;
    // A plain cell takes most of its record from the first plain cell of its
    // column (the bytes are those it would write itself).
    std::vector<TPlainCellParts> plainParts(static_cast<std::size_t>(FCols));
    auto writeCell = [&](int index, int storedIndex) {
        if (OnSaveProgress) OnSaveProgress(this, count, index);
        const int row = index / FCols, col = index % FCols;
        TCellInfo* cell = FCellList->Get(index);
        if (!CellChanged(cell, row, col)) return;
        if (cell == nullptr) {
            SaveCellToStream(row, col, &record);
            writeRecord(storedIndex);
            return;
        }
        TRecordWriter w(*bytes);
        w.Int32(storedIndex);
        const std::size_t at = bytes->size();
        w.Int32(0);
        AppendCellRecord(*cell, *bytes, &plainParts[static_cast<std::size_t>(col)]);
        const std::size_t size = bytes->size() - at - 4;
        if (size > INT32_MAX) throw EWriteError("Stream write error");
        for (int i = 0; i < 4; ++i)
            (*bytes)[at + static_cast<std::size_t>(i)] = static_cast<Byte>(size >> (8 * i));
        endRecord();
    };
    if (FCols > 0) {
        const int titleEnd = titleRows * FCols;
        const int footerStart = static_cast<int>(positions) - footerRows * FCols;
        for (int i = 0; i < titleEnd; ++i) writeCell(i, i);
        if (WithBody)
            for (int i = titleEnd; i < footerStart; ++i) writeCell(i, i);
        for (int i = footerStart; i < static_cast<int>(positions); ++i)
            writeCell(i, WithBody ? i : i - footerStart + titleEnd);
    }

    // OLE objects, then charts, each numbered within its own list: the
    // payload, then the tail (fixed flag, offsets, name, size, anchor).
    TMemoryStream payload;
    auto writeObject = [&](const char(&tag)[5], std::int32_t index, bool fixed, int offsetX, int offsetY,
                           const WideString& name, const TControl& control, int row, int col) {
        record.Clear();
        TRecordWriter w(record);
        w.Tag(tag);
        w.Blob(payload.Memory(), payload.GetSize());
        w.Bool(fixed);
        w.Int32(offsetX);
        w.Int32(offsetY);
        const AnsiString ansiName = WideToAnsi(name);
        w.Blob(ansiName.data(), static_cast<Int64>(ansiName.size()));
        w.Int32(control.GetWidth());
        w.Int32(control.GetHeight());
        w.Int32(row);
        w.Int32(col);
        writeRecord(index);
    };
    for (int i = 0; i < GetOleObjectCount(); ++i) {
        TKivOleContainer* ole = GetOleObject(i);
        // Mended: an empty container has no payload and writes no record,
        // where its save used to raise and abort the whole grid save.
        if (ole->GetState() == osEmpty) continue;
        payload.Clear();
        ole->SaveToStream(&payload);
        writeObject("OleD", i, ole->Fixed, ole->OffsetX, ole->OffsetY, ole->GetName(), *ole, ole->Row,
                    ole->Col);
    }
    for (int i = 0; i < GetKivChartCount(); ++i) {
        const TInnerControl* anchor = GetChartAnchor(i);
        TKivChart* chart = GetChart(i);
        if (!anchor || !chart) continue;
        payload.Clear();
        chart->SaveToStream(&payload);
        writeObject("ChtD", i, anchor->Fixed, anchor->OffsetX, anchor->OffsetY, anchor->Control->GetName(),
                    *anchor->Control, anchor->Row, anchor->Col);
    }

    if (packer != nullptr) {
        if (!bytes->empty()) packer->WriteBuffer(bytes->data(), static_cast<Int64>(bytes->size()));
        const Int64 plainSize = packer->GetPosition();
        packer->Finish();
        packer.reset();
        const auto n = static_cast<std::uint32_t>(plainSize);
        const Byte head[4] = {static_cast<Byte>(n), static_cast<Byte>(n >> 8), static_cast<Byte>(n >> 16),
                              static_cast<Byte>(n >> 24)};
        std::memcpy(packed.Memory(), head, 4);
        packed.SetPosition(packed.GetSize());
        packed.WriteBuffer("Encrypt", 7);
        Stream->SetSize(0);
        Stream->SetPosition(0);
        Stream->WriteBuffer(packed.Memory(), packed.GetSize());
        return;
    }
    bytes->insert(bytes->end(), {'D', 'e', 'c', 'r', 'y', 'p', 't'});
    Stream->SetSize(0);
    Stream->SetPosition(0);
    // A memory target is sized once; each chunk is let go once written.
    if (auto* memory = dynamic_cast<TMemoryStream*>(Stream)) memory->SetCapacity(plain.Size());
    plain.WriteTo(*Stream);
}

// ---- Loading: entry ----

void TCustomKivGrid::LoadFromStream(TStream* Stream) {
    if (DataSetRecordCount() > 0) {
        kiv::MessageBox(HandleAllocated() ? GetHandle() : nullptr, LoadResString(SLinkDataError),
                        LoadResString(SErrorCaption), 0x40);
        return;
    }
    // The trailer says whether the bytes before it are compressed; without
    // one, a first int32 above 10 is a plain length (compressed), unless the
    // magic stands right after it.
    const Int64 size = Stream->GetSize();
    char trailer[8] = {};
    bool compressed = false;
    Int64 body = size;
    if (size >= 7) {
        Stream->SetPosition(size - 7);
        Stream->ReadBuffer(trailer, 7);
        const std::string t(trailer, 7);
        if (t == "Encrypt" || t == "Decrypt") {
            body = size - 7;
            compressed = t == "Encrypt";
        }
    }
    if (body == size) {
        Byte head[8] = {};
        Stream->SetPosition(0);
        const Int64 got = Stream->Read(head, 8);
        std::int32_t first = 0;
        std::memcpy(&first, head, 4);
        // Mended: a plain stream is recognised by its magic, whatever its version.
        compressed = first > 10 && !(got == 8 && std::memcmp(head + 4, "KGRD", 4) == 0);
    }
    // Each pass below (the head, the check on the scratch grid, the load)
    // reads the body afresh, so a large sheet is never held whole in memory:
    // a plain body is read from the input a block at a time; a compressed one
    // is taken into memory packed and inflated as it is read.
    TMemoryStream packed;
    if (compressed) {
        Stream->SetPosition(0);
        // The body's size is what the input holds, not what a header claims.
        packed.SetCapacity(body);
        if (body > 0) packed.CopyFrom(*Stream, body);
    }
    std::unique_ptr<TStreamWindow> window;
    std::unique_ptr<TPackedStreamReader> inflater;
    const auto openPlain = [&]() -> TStream& {
        if (compressed) {
            inflater.reset();
            packed.SetPosition(0);
            inflater = std::make_unique<TPackedStreamReader>(packed);
            return *inflater;
        }
        Stream->SetPosition(0);
        window = std::make_unique<TStreamWindow>(*Stream, body);
        return *window;
    };

    std::int32_t version{};
    char magic[5];
    {
        TRecordReader r(openPlain());
        need(r.Int32(version) && r.Tag(magic));
    }
    if (std::string(magic, 4) != "KGRD") {
        // Damaged packed data is refused as such, not as a foreign format.
        if (compressed) inflater->CheckEnd();
        kiv::MessageBox(HandleAllocated() ? GetHandle() : nullptr, LoadResString(SInvalidDataType),
                        LoadResString(SErrorCaption), 0x40);
        return;
    }
    if (version < 0 || version > kCurrentVersion) damaged();

    // Any damage raises here, on a grid nobody sees.
    {
        TKivGrid scratch(nullptr);
        scratch.FChangeGuard = true;
        scratch.FQuietObjectNames = true;
        tCheckedPrintSettings = dynamic_cast<TKivPrintSettings*>(FPrintLink);
        struct Reset {
            ~Reset() { tCheckedPrintSettings = nullptr; }
        } reset;
        // The scratch grid is thrown away unshown: its records are read inside
        // one batch that is never closed, so reading a cell recalculates no
        // formula (outside a batch each cell's record would recalculate the
        // whole sheet, and the check would cost cells x formulas).
        scratch.IncUpdateCount();
        TStream& plain = openPlain();
        plain.SetPosition(8);
        scratch.readGridStream(plain, version);
        if (compressed) inflater->CheckEnd();
    }

    if (FEditorMode) HideEditor();
    TStreamVersionScope versionScope(version);
    const bool savedGuard = FChangeGuard;
    FChangeGuard = true;
    FStreamLoading = true;
    BeginUpdate();
    try {
        SetPosition(0, 0);
        FOriginX = FLeftSpace;
        FOriginY = FTopSpace;
        TStream& plain = openPlain();
        plain.SetPosition(8);
        readGridStream(plain, version);
    } catch (...) {
        FStreamLoading = false;
        FChangeGuard = savedGuard;
        EndUpdate();
        throw;
    }
    FStreamLoading = false;
    FChangeGuard = savedGuard;
    EndUpdate();
    UpdatePanel(1);
    UpdatePanel(2);
    if (OnLeftTopChange) OnLeftTopChange(this);
}

// ---- Loading: block 1 ----

void TCustomKivGrid::readGridStream(TStream& Data, int Version) {
    TStreamVersionScope versionScope(Version);
    TScopedValue loading(FStreamLoading, true);

    TRecordReader outer(Data);
    TMemoryStream blockCopy;
    TStream* block = &Data;
    if (Version >= 4) {
        std::int32_t blockSize{};
        need(outer.Int32(blockSize));
        need(blockSize >= 0 && outer.Has(blockSize));
        if (blockSize > 0) blockCopy.CopyFrom(Data, blockSize);
        blockCopy.SetPosition(0);
        block = &blockCopy;
    }
    TRecordReader r(*block);
    std::int32_t rows{}, cols{};
    need(r.Int32(rows) && r.Int32(cols));
    need(rows >= 0 && rows <= kMaxRows && cols >= 0 && cols <= kMaxCols &&
         static_cast<Int64>(rows) * cols <= kMaxPositions);
    // What each row and column takes at least, checked before anything is made.
    if (Version <= 4)
        need(r.Has((static_cast<Int64>(rows) + cols) * 16));
    else
        need(r.Has(static_cast<Int64>(cols) * 4));
    checkSheetFits(rows, cols);

    Clear();
    InternalSetRows(rows);
    InternalSetCols(cols);
    std::vector<Byte> rowMarks(static_cast<std::size_t>(rows), 0);
    ClearItem();
    FCellList->SetCount(rows * cols);

    if (Version <= 4) {
        for (int row = 0; row < rows; ++row) readRowInfo(r, 5, FRowInfos[static_cast<std::size_t>(row)]);
    } else {
        for (;;) {
            std::int32_t index{};
            char tag[5];
            if (!r.Has(8)) break;
            r.Int32(index);
            r.Tag(tag);
            if (std::string(tag, 4) != "RowD") {
                block->Seek(-8, soCurrent);
                break;
            }
            TRowInfo info;
            readRowInfo(r, Version, info);
            // Mended: a record for a row the sheet does not have is skipped.
            if (index < 0 || index >= rows) continue;
            rowMarks[static_cast<std::size_t>(index)] = 1;
            FRowInfos[static_cast<std::size_t>(index)] = info;
        }
    }
    Int64 heights = 0;
    for (const TRowInfo& info : FRowInfos) heights += std::max(info.Height, 0);
    need(heights <= kMaxSheetPixels);
    CalTotalWH(1, 0);

    if (Version <= 4) {
        for (int col = 0; col < cols; ++col) {
            std::int32_t width{}, ignored{}, saved{};
            Byte visible{};
            need(r.Int32(width) && r.Int32(ignored) && r.Int32(saved) && r.Uint8(visible) && r.Skip(3));
            need(SanePixels(width) && SanePixels(saved));
            TKivColumn* column = GetColumns(col);
            column->StoreWidth(std::max(width, 0));
            column->SetSavedWidth(std::max(saved, 0));
            column->StoreVisible(visible != 0);
        }
    } else {
        for (int col = 0; col < cols; ++col) GetColumns(col)->LoadFromStream(block);
    }
    Int64 widths = 0;
    for (int col = 0; col < cols; ++col) widths += std::max(GetColumns(col)->GetWidth(), 0);
    need(widths <= kMaxSheetPixels);
    CalTotalWH(2, 0);

    if (Version >= 4) readGridProperties(*block, Version, rowMarks);
    readStreamRecords(Data, Version);
    finishStreamLoad();
}

// ---- Loading: properties ----

// The properties in stream order.  From item 22 on, a block that has ended
// leaves every later property as it is; the steps after the properties run
// only when the block reached CurrencySymbol.
void TCustomKivGrid::readGridProperties(TStream& Block, int Version, std::vector<Byte>& RowMarks) {
    TRecordReader r(Block);
    Byte b{};
    bool f{};
    std::int32_t i{};
    double d{};
    WideString t;
    bool layoutRead = false;
    bool reachedCurrency = false;
    auto body = [&]() {
        if (!r.Uint8(b)) return;
        SetGridType(EnumFrom(b, gtGrid));
        if (!r.Int32(i)) return;
        SetColor(i);
        if (!r.Bool(f)) return;
        FCtl3D = f;
        if (!r.Int32(i)) return;
        SetFixRowCount(i);
        if (!r.Int32(i)) return;
        SetFixColCount(i);
        if (!r.Int32(i)) return;
        need(SanePixels(i));
        SetLeftMargin(i);
        if (!r.Int32(i)) return;
        need(SanePixels(i));
        SetTopMargin(i);
        if (!r.Int32(i)) return;
        need(SanePixels(i));
        SetRightMargin(i);
        if (!r.Int32(i)) return;
        need(SanePixels(i));
        SetBottomMargin(i);
        if (!r.Int32(i)) return;
        SetBackColor(i);
        if (!r.Int32(i)) return;
        SetLineColor(i);
        if (!r.Uint8(b)) return;
        SetBorderStyle(EnumFrom(b, bsSingle));
        if (!r.Int32(i)) return;
        need(SanePixels(i));
        SetLeftSpace(i);
        if (!r.Int32(i)) return;
        need(SanePixels(i));
        SetTopSpace(i);
        if (!r.Int32(i)) return;
        need(SanePixels(i));
        SetRightSpace(i);
        if (!r.Int32(i)) return;
        need(SanePixels(i));
        SetBottomSpace(i);
        if (!r.Int32(i)) return;
        SetShadowColor(i);
        if (!r.Int32(i)) return;
        SetResizeColOnRow(i);
        if (!r.Int32(i)) return;
        SetResizeRowOnCol(i);

        // Options: 2 bytes before version 7, else a byte count and the bytes.
        std::uint32_t bits = 0;
        bool optionsRead = false;
        if (Version < 7) {
            std::int16_t low{};
            if (!r.Int16(low)) return;
            bits = static_cast<std::uint16_t>(low);
            optionsRead = true;
        } else {
            std::int32_t count{};
            if (!r.Int32(count)) return;
            if (count < 0 || !r.Has(count)) return;
            // Mended: more bytes than the 32-bit set holds are skipped.
            if (count <= 4) {
                Byte raw[4] = {};
                Block.ReadBuffer(raw, count);
                bits = raw[0] | (raw[1] << 8) | (raw[2] << 16) | (static_cast<std::uint32_t>(raw[3]) << 24);
                optionsRead = true;
            } else {
                r.Skip(count);
            }
        }
        if (optionsRead) {
            TKivGridOptions options(bits);
            if (Version < 8) options.Include(kgoAutoCalFormula);
            if (Version < 10) options.Include(kgoAutoSelectRow).Include(kgoAutoSelectCol);
            if (Version < 11) options.Include(kgoShowHintSymbol);
            if (Version < 12) options.Include(kgoShowSizeInfo);
            if (Version < 13) options.Include(kgoAutoNextRowCol);
            try {
                SetOptions(options);
            } catch (const Exception&) {
                // Options that cannot be applied are left as they were.
            }
        }

        if (!r.Text(t)) return;
        FColumnTitles->Clear();
        if (!t.empty()) FColumnTitles->SetText(t);
        if (!r.Uint8(b)) return;
        SetColumnTitleAlign(EnumFrom(b, taCenter));
        const bool titleFontRead = readBlockFont(r, *FColumnTitleFont);
        if (Version == 4) {
            for (int col = 0; col < FCols; ++col) {
                TKivColumnTitle* title = GetColumns(col)->GetTitle();
                title->SetFont(FColumnTitleFont.get());
                title->SetCaption(col < FColumnTitles->GetCount() ? FColumnTitles->Get(col) : WideString());
                title->SetAlignment(FColumnTitleAlign);
            }
            if (FColumnTitles->GetCount() > 0) SetGridType(gtGrid);
        }
        if (!titleFontRead) return;
        if (!r.Int32(i)) return;
        FSortBeginRow = i;
        if (!r.Int32(i)) return;
        FSortEndRow = i;
        if (!r.Bool(f)) return;
        SetShowHint(f);
        const bool fontRead = readBlockFont(r, *GetFont());
        if (GetFont()->GetName() == u"MS Sans Serif") GetFont()->SetName(u"Arial");
        if (!fontRead) return;
        if (!r.Int32(i)) return;
        SetFooterRows(i);
        if (!r.Int32(i)) return;
        SetTitleRows(i);
        if (!r.Int32(i)) return;
        FSortingColIndex = i;
        if (!r.Bool(f)) return;
        FSortingColASC = f;
        // Item 32, reserved.
        if (!r.Text(t)) return;
        if (!r.Text(t) || !r.Skip(1)) return;
        // Items 33 and 34: rows without a "RowD" record that still have the
        // old default height take the stored one.
        std::int32_t rowHeight{}, colWidth{};
        if (!r.Int32(rowHeight)) return;
        need(SanePixels(rowHeight));
        if (rowHeight >= 1 && rowHeight != FDefaultRowHeight) {
            // The sum of the heights the rows will have, checked first.
            const int old = FDefaultRowHeight;
            Int64 total = 0;
            for (std::size_t row = 0; row < FRowInfos.size(); ++row) {
                const TRowInfo& info = FRowInfos[row];
                total += RowMarks[row] == 0 && info.Height == old ? rowHeight : std::max(info.Height, 0);
            }
            need(total <= kMaxSheetPixels);
            FLoadRowMarks = &RowMarks;
            struct Reset {
                const std::vector<Byte>*& marks;
                ~Reset() { marks = nullptr; }
            } reset{FLoadRowMarks};
            SetDefaultRowHeight(rowHeight);
        }
        if (!r.Int32(colWidth)) return;
        need(SanePixels(colWidth));
        FDefaultColWidth = colWidth;
        if (!r.F64(d)) return;
        need(SaneUnits(d));
        SetRTFLineSpace(d);
        if (!r.Bool(f)) return;
        FShowGroupFooter = f;
        if (!r.Bool(f)) return;
        FShowPagesLine = f;
        if (!r.Bool(f)) return;
        FAutoShowBlobField = f;
        std::int32_t pictureSize{};
        if (!r.Int32(pictureSize)) return;
        if (pictureSize > 0) {
            need(r.Has(pictureSize));
            TMemoryStream bytes;
            bytes.CopyFrom(Block, pictureSize);
            LoadPictureBytes(*FBackGround, bytes);
        }
        // Item 40, reserved.
        if (!r.Text(t)) return;
        if (!r.Text(t) || !r.Skip(1)) return;
        if (!r.Bool(f)) return;
        FDataLayoutSet = f;
        layoutRead = true;
        if (!r.Bool(f)) return;
        FIncludeHiddenData = f;
        if (!r.Bool(f)) return;
        FGrouped = f;
        if (!r.Int32(i)) return;
        FGroupBeginRow = i;
        if (!r.Int32(i)) return;
        FGroupEndRow = i;
        if (!r.Text(t)) return;
        reachedCurrency = true;
        FCurrencySymbol = t;
        if (!r.Int32(i)) return;
        need(SanePixels(i));
        FCurrencyCellWidth = i;
        if (!r.Int32(i)) return;
        FCurrencyDigits = i;
        if (!r.Int32(i)) return;
        FCurrencyDecimalSeparatorColor = i;
        if (!r.Int32(i)) return;
        FCurrencyThousandSeparatorColor = i;
        if (!r.Int32(i)) return;
        FTitleColor = i;
        if (!r.Int32(i)) return;
        need(SanePixels(i));
        FTitleHeight = i;
        if (!r.Int32(i)) return;
        need(SanePixels(i));
        FTitleWidth = i;
        ChangeTitleWH();
        if (!r.Int32(i)) return;
        FCurrencySeparatorColor = i;
        if (!r.Bool(f)) return;
        FTileBackGround = f;
        if (!r.Int32(i)) return;
        TColor focus = i;
        if (Version <= 13 && focus == kOldFocusColor) focus = clHighlight;
        FFocusColor = focus;
        const TColor rgb = ColorToRGB(focus);
        FFocusRed = static_cast<Byte>(GetRValue(rgb));
        FFocusGreen = static_cast<Byte>(GetGValue(rgb));
        FFocusBlue = static_cast<Byte>(GetBValue(rgb));
        if (!r.Bool(f)) return;
        FLockBackGround = f;
        if (!r.Bool(f)) return;
        FHorzScrollTracking = f;
        if (!r.Bool(f)) return;
        FVertScrollTracking = f;
        if (!r.Uint8(b)) return;
        FMoveDirEnter = EnumFrom(b, mdBottom);
        if (!r.Int32(i)) return;
        FTitleLineColor = i;
        if (!r.Uint8(b)) return;
        FUnitType = EnumFrom(b, utInch);
        if (!r.F64(d)) return;
        need(SaneUnits(d));
        FPhyLeftMargin = d;
        if (!r.F64(d)) return;
        need(SaneUnits(d));
        FPhyRightMargin = d;
        if (!r.F64(d)) return;
        need(SaneUnits(d));
        FPhyTopMargin = d;
        if (!r.F64(d)) return;
        need(SaneUnits(d));
        FPhyBottomMargin = d;
    };
    body();
    if (!layoutRead) FDataLayoutSet = true;
    std::vector<Byte>().swap(RowMarks);
    if (!reachedCurrency) return;
    if (Version <= 11) {
        switch (FUnitType) {
            case utPixel:
                FPhyLeftMargin = FLeftMargin;
                FPhyRightMargin = FRightMargin;
                FPhyTopMargin = FTopMargin;
                FPhyBottomMargin = FBottomMargin;
                break;
            case utMillimeter:
                FPhyLeftMargin = PixelToXmm(FLeftMargin);
                FPhyRightMargin = PixelToXmm(FRightMargin);
                FPhyTopMargin = PixelToYmm(FTopMargin);
                FPhyBottomMargin = PixelToYmm(FBottomMargin);
                break;
            case utInch:
                FPhyLeftMargin = PixelToXInch(FLeftMargin);
                FPhyRightMargin = PixelToXInch(FRightMargin);
                FPhyTopMargin = PixelToYInch(FTopMargin);
                FPhyBottomMargin = PixelToYInch(FBottomMargin);
                break;
        }
    }
    if (FUnitType != utPixel) {
        SetPhyLeftMargin(FPhyLeftMargin);
        SetPhyTopMargin(FPhyTopMargin);
        SetPhyRightMargin(FPhyRightMargin);
        SetPhyBottomMargin(FPhyBottomMargin);
        for (int col = 0; col < FCols; ++col) GetColumns(col)->SetPhyWidth(GetColumns(col)->GetPhyWidth());
    }
    BackGroundChange(nullptr);
    if (Version == 4)
        for (int col = 0; col < FCols; ++col) GetColumns(col)->SetDefault();
}

// ---- Loading: records ----

void TCustomKivGrid::readStreamRecords(TStream& Data, int Version) {
    TRecordReader r(Data);
    const Int64 positions = static_cast<Int64>(FRows) * FCols;
    TMemoryStream record;
    for (;;) {
        std::int32_t index{}, size{};
        if (!r.Int32(index)) break;
        if (!r.Int32(size)) break;
        need(size >= 0 && r.Has(size));
        record.Clear();
        if (size > 0) record.CopyFrom(Data, size);
        record.SetPosition(0);
        char tag[5] = {};
        if (!TRecordReader(record).Tag(tag)) continue;
        const std::string kind(tag, 4);
        if (kind == "Cell" || kind == "Cel_") {
            need(index >= 0 && index < positions);
            const int row = index / FCols, col = index % FCols;
            record.SetPosition(0);
            Cells(row, col)->InternalLoadFromStream2(&record, false);
        } else if (kind == "PrnD") {
            if (auto* settings = dynamic_cast<TKivPrintSettings*>(FPrintLink)) {
                loadPrintSettings(*settings, record, Version);
            } else if (TKivPrintSettings* checked = tCheckedPrintSettings) {
                // Mended: a damaged print record raises here, before the
                // grid is touched, instead of halfway through its load.
                // The settings load a record whole or not at all; a good
                // one is undone by loading what they held before.
                TMemoryStream before;
                checked->SaveToStream(&before);
                loadPrintSettings(*checked, record, Version);
                if (before.GetSize() > 0) loadPrintSettings(*checked, before, kCurrentVersion);
            }
        } else if (kind == "OleD" || kind == "ChtD") {
            readObjectRecord(record, kind == "ChtD");
        }
        // Other tags are skipped.
    }
}

// An "OleD" or "ChtD" record (after its tag): the payload, then the fixed
// flag, the offsets and the name, then width, height, row and column, each
// applied when present.  A name taken on the grid skips the record.
void TCustomKivGrid::readObjectRecord(TMemoryStream& Record, bool Chart) {
    TRecordReader r(Record);
    std::int32_t payloadSize{};
    need(r.Int32(payloadSize) && payloadSize >= 0 && r.Has(payloadSize));
    TMemoryStream payload;
    if (payloadSize > 0) payload.CopyFrom(Record, payloadSize);
    payload.SetPosition(0);
    bool fixed{};
    std::int32_t offsetX{}, offsetY{}, nameLength{};
    need(r.Bool(fixed) && r.Int32(offsetX) && r.Int32(offsetY) && r.Int32(nameLength));
    need(nameLength >= 0 && nameLength <= 255 && r.Has(nameLength));
    // Offsets far beyond any sheet would overflow the positions made from them.
    constexpr std::int32_t kMaxOffset = 1 << 28;
    need(offsetX >= -kMaxOffset && offsetX <= kMaxOffset && offsetY >= -kMaxOffset && offsetY <= kMaxOffset);
    std::string ansiName(static_cast<std::size_t>(nameLength), '\0');
    if (nameLength > 0) Record.ReadBuffer(ansiName.data(), nameLength);
    const WideString name = AnsiToWide(ansiName);
    need(name.empty() || IsValidIdent(name));
    std::int32_t width{}, height{}, row{}, col{};
    const bool hasWidth = r.Int32(width), hasHeight = hasWidth && r.Int32(height);
    const bool hasRow = hasHeight && r.Int32(row), hasCol = hasRow && r.Int32(col);
    // A window is made at the stored size: a lying size must not exhaust memory.
    constexpr std::int32_t kMaxSide = 1 << 14;
    need((!hasWidth || (width >= 0 && width <= kMaxSide)) &&
         (!hasHeight || (height >= 0 && height <= kMaxSide)));

    if (!Chart) {
        TKivOleContainer* ole = InsertOleObjectByPos(offsetX, offsetY, name, false);
        if (!ole) return;
        ole->Fixed = fixed;
        ole->LoadFromStream(&payload);
        if (hasWidth) ole->SetWidth(width);
        if (hasHeight) ole->SetHeight(height);
        if (hasRow) ole->Row = row;
        if (hasCol) ole->Col = col;
        ole->OffsetX = offsetX;
        ole->OffsetY = offsetY;
        ole->SetPosition();
        return;
    }
    TKivChart* chart = InsertChartByPos(name, offsetX, offsetY, fixed);
    if (!chart) return;
    chart->LoadFromStream(&payload);
    if (hasWidth) chart->GetChart()->SetWidth(width);
    if (hasHeight) chart->GetChart()->SetHeight(height);
    TInnerControl* anchor = GetChartAnchor(GetKivChartCount() - 1);
    if (hasRow) anchor->Row = row;
    if (hasCol) anchor->Col = col;
    anchor->OffsetX = offsetX;
    anchor->OffsetY = offsetY;
    anchor->SetPosition();
}

// ---- Loading: finish ----

void TCustomKivGrid::finishStreamLoad() {
    FTotalWidth = GetColsW(FCols - 1) + FLeftMargin + FRightMargin + ShadowWidth();
    FTotalHeight = GetRowsH(FRows - 1) + FTopMargin + FBottomMargin + ShadowWidth();
    FOriginX = FLeftSpace;
    FOriginY = FTopSpace;
    CalMergeCell();
    UpdateTitlePanelSize();
    UpdateScrollRange();
    CalViewRegion();
    if (FShowPagesLine) GetPages();
}

}  // namespace kiv
