// Saving and opening a large order sheet (bench/OrderSheet.h; 300,000
// records unless the first argument says otherwise) in the grid's own file,
// each measured side by side with what it cannot beat, in one run, in wall
// time (the compressed save runs on several threads):
//   the plain save (SaveToStream uncompressed, to a file) against writing
//   the same bytes to a file;
//   opening the plain file against opening the compressed one;
//   the compressed save (SaveToFile) against zlib level 9 alone compressing
//   the same plain bytes in memory.
// Checks that both files load with the right total, and prints the three
// ratios, last the compressed save's.  A sheet too large for the compressed
// file (about 870,000 records) is refused: then the time of the refusal
// against the plain save is printed last instead.
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/OrderSheet.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "persistence/ZStreams.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"

using namespace kiv;

namespace {

double wallSeconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One open of a grid file into a fresh grid, in seconds; a wrong total is
// reported.
double openSeconds(const WideString& file, int records) {
    TKivGrid target(nullptr);
    const double seconds = wallSeconds([&] { target.LoadFromFile(file); });
    const Variant shown = target.Cells(records + 1, 6)->GetFormulaValue();
    if (std::abs(StrToFloatDef(VarToStr(shown), -1) - bench::orderSheetTotal(records)) > 0.01)
        std::printf("wrong total after opening %s: %s\n", Utf16ToUtf8(file).c_str(),
                    Utf16ToUtf8(VarToStr(shown)).c_str());
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const int records = argc > 1 ? std::atoi(argv[1]) : 300000;
    const WideString dir = GetTempDir();
    const WideString rawFile = dir + u"bench_sheet_raw.kld", plainFile = dir + u"bench_sheet_plain.kld",
                     packedFile = dir + u"bench_sheet_packed.kld";

    double plainSave = 0, rawWrite = 0, packedSave = 0, zlibAlone = 0;
    Int64 plainBytes = 0;
    {
        TKivGrid grid(nullptr);
        bench::buildOrderSheet(grid, records);

        TMemoryStream plain;
        const double memorySave = wallSeconds([&] { grid.SaveToStream(&plain, false, true); });
        plainBytes = plain.GetSize();
        std::printf("plain save to memory: %.2f s\n", memorySave);

        rawWrite = wallSeconds([&] {
            TFileStream file(rawFile, fmCreate);
            file.WriteBuffer(plain.Memory(), plain.GetSize());
        });
        // zlib alone only where the compressed file can hold the sheet; the
        // plain bytes are let go before the saves.
        if (plainBytes - 7 <= PackedLengthLimit())
            zlibAlone = wallSeconds([&] {
                uLongf length = compressBound(static_cast<uLong>(plain.GetSize()));
                std::vector<Byte> out(length);
                compress2(out.data(), &length, plain.Memory(), static_cast<uLong>(plain.GetSize()), 9);
            });
        plain.Clear();
        plainSave = wallSeconds([&] {
            TFileStream file(plainFile, fmCreate);
            grid.SaveToStream(&file, false, true);
        });
        std::string refusal;
        packedSave = wallSeconds([&] {
            try {
                grid.SaveToFile(packedFile, true);
            } catch (const ECompressionError& e) {
                refusal = e.what();
            }
        });
        if (!refusal.empty()) {
            DeleteFile(rawFile);
            DeleteFile(plainFile);
            std::printf("%d records, plain data %.1f MB\n", records, static_cast<double>(plainBytes) / 1e6);
            std::printf("plain save to a file: %.2f s; compressed save refused after %.2f s: %s\n", plainSave,
                        packedSave, refusal.c_str());
            std::printf("refusal / plain save: %.2f\n", packedSave / plainSave);
            return 0;
        }
    }
    const double plainOpen = openSeconds(plainFile, records);
    const double packedOpen = openSeconds(packedFile, records);
    DeleteFile(rawFile);
    DeleteFile(plainFile);
    DeleteFile(packedFile);

    std::printf("%d records, plain data %.1f MB\n", records, static_cast<double>(plainBytes) / 1e6);
    std::printf("plain save to a file: %.2f s, writing its bytes: %.2f s\n", plainSave, rawWrite);
    std::printf("open plain file: %.2f s, open compressed file: %.2f s\n", plainOpen, packedOpen);
    std::printf("compressed save: %.2f s, zlib level 9 alone: %.2f s\n", packedSave, zlibAlone);
    std::printf("plain save / raw write: %.2f\n", plainSave / rawWrite);
    std::printf("plain open / compressed open: %.2f\n", plainOpen / packedOpen);
    std::printf("compressed save / zlib 9 alone: %.2f\n", packedSave / zlibAlone);
    return 0;
}
